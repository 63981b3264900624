// Workers on the default level: the prison of island 2 and its four prisoners. Each worker keeps
// its own load (a save from before takes the group's once, so a restart mints no bricks), shows
// min(load, shown) figures, and with no brick table on any island of the player's a loaded worker
// waits at its bunker; a prison with more prisoners than points stands the rest at its last point.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "game/Island.h"
#include "game/SaveKeys.h"
#include "rivals/Logger.h"
#include "support/DefaultLevel.h"
#include "war/Prison.h"
#include "world/MainGame.h"

namespace bh {
namespace {

constexpr const char* kGroup = "LoggerWorld012";

// Island 2, the prison's, is the player's; its workers are free.
void SeedFreeWorkers(Store& store) {
    testing::SeedIslandsOneAndTwoWon(store);
    store.SetString(SaveKeys::LoggerFree(kGroup), "Done");
    store.SetString("PrisonObjectWorld0193", "Empty");
}

Logger& Worker(testing::DefaultLevel& level, int n) {
    return *level.scene().Find("Worker " + std::to_string(n))->GetComponent<Logger>();
}

int ShownFigures(const Logger& w) {
    int n = 0;
    for (auto& h : w.ListBrick) n += h && h->activeSelf() ? 1 : 0;
    return n;
}

TEST(Workers, AnOlderSavesSharedLoadGoesToOneWorkerOnly) {
    testing::DefaultLevel level;
    SeedFreeWorkers(level.store());
    level.store().SetInt(SaveKeys::LoggerLengthBrick(kGroup), 30);
    level.Start(2);
    int total = 0;
    for (int n = 1; n <= 4; ++n) total += Worker(level, n).LengthBricks;
    EXPECT_EQ(total, 30) << "the group's load is taken once, not by each worker";
    EXPECT_EQ(level.store().GetInt(SaveKeys::LoggerLengthBrick(kGroup)), 0);
    EXPECT_EQ(level.store().GetInt(SaveKeys::LoggerLengthBrick(kGroup, 0)), 30);
    EXPECT_EQ(ShownFigures(Worker(level, 1)), Worker(level, 1).LengthBricksAppear);
    level.Script("restart");
    total = 0;
    for (int n = 1; n <= 4; ++n) total += Worker(level, n).LengthBricks;
    EXPECT_EQ(total, 30) << "a restart keeps the bricks where they were";
}

TEST(Workers, FiguresFollowTheLoadUpToWhatIsShown) {
    testing::DefaultLevel level;
    SeedFreeWorkers(level.store());
    level.Start(2);
    Logger& w = Worker(level, 1);
    const int shown = w.LengthBricksAppear;
    struct Step {
        int charge, expectShown;
    } steps[] = {{5, 5}, {shown + 15, shown}, {0, shown}};
    for (const Step& s : steps) {
        w.ChargeBrick(s.charge);
        EXPECT_EQ(ShownFigures(w), s.expectShown);
    }
    EXPECT_EQ(level.store().GetInt(SaveKeys::LoggerLengthBrick(kGroup, 0)), shown + 20);
}

TEST(Workers, WithNoBrickTableALoadedWorkerWaitsAtItsBunker) {
    testing::DefaultLevel level;
    SeedFreeWorkers(level.store());
    level.Start(2);
    for (auto& h : level.game().Level().Islands) h->GetComponent<Island>()->TableBrick = nullptr;
    Logger& w = Worker(level, 1);
    w.ChargeBrick(w.BrickCanCollect);
    w.RunMission();
    EXPECT_TRUE(w.WaitAtBunker);
    EXPECT_FALSE(w.GoToBricksWareHouse);
    level.Frames(600);  // 10 s: no crash, it stands there
    EXPECT_EQ(w.LengthBricks, w.BrickCanCollect);
}

TEST(Workers, APrisonerOrderedAboutDoesNothing) {
    testing::DefaultLevel level;
    level.Start(2);
    Logger& w = Worker(level, 1);
    const Vec3 at = w.transform().position();
    for (LoggerOrder o : {LoggerOrder::Escape, LoggerOrder::Mission, LoggerOrder::BricksWareHouseIsEmpty})
        w.Order(o);
    level.Frames(900);
    EXPECT_EQ(w.transform().position(), at);
    EXPECT_FALSE(w.GoEscape);
}

TEST(Workers, PrisonersBeyondThePointsShareTheLastOne) {
    testing::DefaultLevel level;
    // The level check refuses such a level; at run time the extra prisoners stand at the last point.
    level.game().Level().NumberPrisoners[2] = 7;
    level.Start(2);
    auto* prison = level.scene().Find("Island 2/Plot Prison/Unlocked/Prison")->GetComponent<Prison>();
    ASSERT_NE(prison, nullptr);
    const size_t points = prison->PrisonersPoint.size();
    ASSERT_LT(points, 7u);
    ASSERT_EQ(prison->ListPrisoners.size(), 7u);
    const Vec3 last = prison->PrisonersPoint.back()->transform().position();
    for (size_t i = points - 1; i < 7; ++i) EXPECT_EQ(prison->ListPrisoners[i]->transform().position(), last);
}

}  // namespace
}  // namespace bh
