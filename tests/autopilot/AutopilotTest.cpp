// The autopilot on the default level and on a level it cannot finish, and its report's forms.

#include <numeric>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "autopilot/Autopilot.h"
#include "autopilot/Report.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "support/TempDir.h"
#include "world/Level.h"
#include "world/LevelCopy.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// Plays the default level from a fresh save until island 1 is taken, then reads the save.
class AutopilotOnTheDefaultLevel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new testing::TempDir;
        AutopilotSettings s;
        s.save = dir_->File("save.db");
        s.untilIsland = 1;
        std::ostringstream err;
        run_ = new RunReport(RunAutopilot(s, err));
        errors_ = new std::string(err.str());
    }
    static void TearDownTestSuite() {
        delete run_;
        delete errors_;
        delete dir_;
    }
    static Store OpenSave() {
        StoreError e;
        auto store = Store::Open(dir_->File("save.db"), e);
        if (!store) throw std::runtime_error("the save does not open");
        return std::move(*store);
    }
    // The names of the plots of each island of the default level.
    static std::vector<std::vector<std::string>> PlotNames() {
        Scene scene;
        LevelLoad load = LoadLevel(scene, DefaultContentDir(), DefaultLevelDir());
        if (!load.ok()) throw std::runtime_error(load.error);
        std::vector<std::vector<std::string>> names;
        for (const Handle<GameObject>& h : load.game->Level().Islands) {
            names.emplace_back();
            if (auto* island = h ? h->GetComponent<Island>() : nullptr)
                for (size_t k = 0; k < island->PlotCount(); ++k)
                    if (auto plot = island->PlotAt(k)) names.back().push_back(*plot->Name);
        }
        return names;
    }
    static testing::TempDir* dir_;
    static RunReport* run_;
    static std::string* errors_;
};
testing::TempDir* AutopilotOnTheDefaultLevel::dir_ = nullptr;
RunReport* AutopilotOnTheDefaultLevel::run_ = nullptr;
std::string* AutopilotOnTheDefaultLevel::errors_ = nullptr;

TEST_F(AutopilotOnTheDefaultLevel, TakesIslandOneFromAFreshSave) {
    const RunReport& run = *run_;
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(*errors_, "");
    ASSERT_FALSE(run.islands.empty());
    const IslandReport& first = run.islands.front();
    EXPECT_EQ(first.island, 1);
    ASSERT_TRUE(first.wonAt);
    // Each target met, the bridge unlocked once all three were, the war after it, the win last.
    for (const std::optional<double>& met : {first.towersMetAt, first.plotsMetAt, first.soldiersMetAt}) {
        ASSERT_TRUE(met);
        EXPECT_LE(*met, *first.bridgeUnlockedAt);
    }
    ASSERT_TRUE(first.warStartedAt);
    EXPECT_LE(*first.bridgeUnlockedAt, *first.warStartedAt);
    EXPECT_LE(*first.warStartedAt, *first.wonAt);
    EXPECT_GE(first.soldiersAtWar, first.soldiersTarget);
    EXPECT_GT(first.soldiersAtWar, first.rivalSoldiersAtWar);
}

TEST_F(AutopilotOnTheDefaultLevel, ItsFiguresAgreeWithTheSave) {
    const RunReport& run = *run_;
    Store store = OpenSave();
    EXPECT_EQ(run.money, store.GetInt(SaveKeys::Money));
    EXPECT_EQ(run.soldiers, store.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)));
    EXPECT_EQ(run.bricks, store.GetInt(SaveKeys::LengthBrick(SaveKeys::Principal)));
    // What it counted as earned and spent, bought and lost, is what the save moved by.
    int64_t money = run.startMoney, soldiers = run.startSoldiers, bricks = 0;
    for (const IslandReport& r : run.islands) {
        money += r.moneyEarned - r.moneySpent;
        soldiers += r.soldiersBought - r.soldiersLost;
        bricks += r.bricksGathered - r.bricksSold - r.bricksLaid;
        // One money a brick at the market, and 100 a reward model knocked down.
        EXPECT_EQ(r.bricksSold + 100 * r.rewardModels, r.moneyEarned);
    }
    EXPECT_EQ(money, store.GetInt(SaveKeys::Money));
    EXPECT_EQ(soldiers, store.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)));
    EXPECT_EQ(bricks, store.GetInt(SaveKeys::LengthBrick(SaveKeys::Principal)));

    // The owners: island 1 taken from its rival, every plot counted under the owner the save holds.
    ASSERT_GE(run.owners.size(), 2u);
    EXPECT_EQ(run.owners[1].state, store.GetString(SaveKeys::IslandState("Island2World01")));
    EXPECT_EQ(run.owners[1].state, SaveFlags::WasColonized);
    EXPECT_EQ(run.owners[1].commander, SaveFlags::Death);
    const auto names = PlotNames();
    ASSERT_EQ(run.owners.size(), names.size());
    for (const IslandOwners& o : run.owners) {
        int mine = 0, others = 0;
        for (const std::string& plot : names[static_cast<size_t>(o.island)])
            if (store.HasKey(SaveKeys::GroundOwner(plot)))
                (store.GetString(SaveKeys::GroundOwner(plot)) == SaveKeys::Principal ? mine : others)++;
        EXPECT_EQ(o.playerPlots, mine) << "island " << o.island;
        EXPECT_EQ(o.otherPlots, others) << "island " << o.island;
    }
}

// Walking onto a plot for sale pays for it: every plot of the home island that is the player's
// and was not his from the start is one the autopilot meant to buy.
TEST_F(AutopilotOnTheDefaultLevel, BuysOnlyThePlotsItMeansTo) {
    const RunReport& run = *run_;
    Store store = OpenSave();
    int bought = 0;
    const auto names = PlotNames();
    for (const std::string& plot : names.front())
        // A bought plot leaves its price, paid down to 0, behind; a free one never had one.
        if (store.GetString(SaveKeys::GroundOwner(plot)) == SaveKeys::Principal &&
            store.HasKey(SaveKeys::GroundPrice(plot)))
            ++bought;
    ASSERT_FALSE(run.islands.empty());
    EXPECT_EQ(bought, run.islands.front().plotsBought);
    EXPECT_GE(bought, run.islands.front().plotsTarget);
}

// The rival holds soldiers of its own: the autopilot buys more than it has (room for them too:
// five soldiers beyond one tower's ten call for a second tower), then wins.
TEST(AutopilotAgainstARivalWithSoldiers, OutnumbersItAndWins) {
    testing::TempDir dir;
    AutopilotSettings s;
    s.save = dir.File("save.db");
    s.seedLines =
        "set LengthSoldiersCompetitorsWorld011 int 12\nset FreeSoldiersCompetitorsWorld011 text Done\n";
    std::ostringstream err;
    const RunReport run = RunAutopilot(s, err);
    EXPECT_EQ(run.status, 0) << run.message;
    ASSERT_FALSE(run.islands.empty());
    const IslandReport& r = run.islands.front();
    EXPECT_TRUE(r.wonAt);
    EXPECT_EQ(r.rivalSoldiersAtWar, 12);
    EXPECT_GT(r.soldiersAtWar, 12);
    EXPECT_EQ(r.warsLost, 0);
}

// The whole chain: the rivals' islands and the boss's, whose war is fought against its health.
TEST(AutopilotUntilAll, TakesEveryIslandTheBossIncluded) {
    testing::TempDir dir;
    AutopilotSettings s;
    s.save = dir.File("save.db");
    s.untilIsland = -1;
    std::ostringstream err;
    const RunReport run = RunAutopilot(s, err);
    EXPECT_EQ(run.status, 0) << run.message;
    ASSERT_GE(run.islands.size(), 4u);
    for (size_t i = 0; i < run.islands.size(); ++i) EXPECT_TRUE(run.islands[i].wonAt) << "island " << i + 1;
    // The boss's island (3) was fought against the boss's whole health.
    EXPECT_EQ(run.islands[2].rivalSoldiersAtWar, 30);
    ASSERT_EQ(run.owners.size(), run.islands.size() + 1);
    for (size_t i = 1; i < run.owners.size(); ++i)
        EXPECT_EQ(run.owners[i].state, SaveFlags::WasColonized) << i;
}

// A level whose first bridge asks for more towers than its island has tower plots: the autopilot
// builds what it can, then stops with status 1 and names the target.
TEST(AutopilotOnAnUnwinnableLevel, StopsAndNamesTheTargetItCannotMeet) {
    testing::LevelCopy copy;
    copy.Edit("level.json", R"("UnlockTowers": \[\s*1,)", "\"UnlockTowers\": [ 4,");
    const std::string out = copy.SaveFile() + ".out", err = copy.SaveFile() + ".err";
    const int status =
        testing::Shell("BRIDGEHEAD_CONTENT_DIR=" + copy.content().string() +
                       " " BRIDGEHEAD_BINARY " autopilot --stall 30 --level " + copy.level().string() +
                       " --save " + copy.SaveFile() + " >" + out + " 2>" + err);
    EXPECT_EQ(status, 1);
    const std::string message = testing::ReadFile(err);
    EXPECT_NE(message.find("no progress for 30 s of game time"), std::string::npos) << message;
    EXPECT_NE(message.find("towers target of 4"), std::string::npos) << message;
    EXPECT_NE(message.find("only 3 tower plots"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(testing::ReadFile(out).find("stopped: "), std::string::npos);
}

// ---- the report's forms ----

TEST(AutopilotSpread, MedianQuartilesMinimumAndMaximum) {
    struct Case {
        std::vector<double> values;
        double median, min, max, q1, q3;
    };
    const Case cases[] = {
        {{5}, 5, 5, 5, 5, 5},
        {{300, 100, 200}, 200, 100, 300, 150, 250},
        {{4, 1, 3, 2}, 2.5, 1, 4, 1.75, 3.25},
        {{7, 7, 1, 9, 7}, 7, 1, 9, 7, 7},
    };
    for (const Case& c : cases) {
        auto s = SpreadOf(c.values);
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->median, c.median);
        EXPECT_DOUBLE_EQ(s->min, c.min);
        EXPECT_DOUBLE_EQ(s->max, c.max);
        EXPECT_DOUBLE_EQ(s->q1, c.q1);
        EXPECT_DOUBLE_EQ(s->q3, c.q3);
        EXPECT_EQ(s->count, static_cast<int>(c.values.size()));
    }
    EXPECT_FALSE(SpreadOf({}));
}

// A run handed from a child process to its parent keeps every figure, and the ones it never had.
TEST(AutopilotRunText, KeepsEveryFigureAcrossProcesses) {
    RunReport run;
    run.seed = 7;
    run.status = 1;
    run.message = "no progress for 120 s of game time while trying to build Bridge Island 1";
    run.gameSeconds = 421.25;
    run.wallSeconds = 0.5;
    run.money = 12, run.bricks = 3, run.soldiers = 4, run.startMoney = 500, run.startSoldiers = 1;
    IslandReport a;
    a.island = 1, a.bridge = "Bridge Island 0", a.towersTarget = 1, a.plotsTarget = 3, a.soldiersTarget = 2;
    a.towersMetAt = 59.5, a.plotsMetAt = 45, a.wonAt = 126.75, a.moneyEarned = 296, a.bricksLaid = 40;
    a.soldiersBought = 2, a.rivalSoldiersAtWar = 1, a.warsLost = 1, a.stoneWaitSeconds = 19.25;
    IslandReport b;
    b.island = 2, b.startedAt = 126.75, b.moneySpent = 44;
    run.islands = {a, b};
    run.owners = {{0, "", "", 6, 0}, {1, "Was Colonized", "Death", 9, 2}};
    run.samples = {{0, 0, 0, 0}, {1, 10, 20, 0}};

    std::optional<RunReport> back = ParseRun(SerializeRun(run));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seed, 7u);
    EXPECT_EQ(back->status, 1);
    EXPECT_EQ(back->message, run.message);
    EXPECT_DOUBLE_EQ(back->gameSeconds, 421.25);
    EXPECT_EQ(back->startMoney, 500);
    ASSERT_EQ(back->islands.size(), 2u);
    EXPECT_EQ(back->islands[0].bridge, "Bridge Island 0");
    for (size_t i = 0; i < 2; ++i)
        for (const IslandMeasure& m : IslandMeasures())
            EXPECT_EQ(m.get(back->islands[i]), m.get(run.islands[i])) << m.name << " of island " << i + 1;
    ASSERT_EQ(back->owners.size(), 2u);
    EXPECT_EQ(back->owners[1].state, "Was Colonized");
    EXPECT_EQ(back->owners[1].commander, "Death");
    EXPECT_EQ(back->owners[1].otherPlots, 2);
    ASSERT_EQ(back->samples.size(), 2u);
    EXPECT_EQ(back->samples[1].bricks, 20);
    EXPECT_FALSE(ParseRun("not a run\n"));
}

// Several seeds in processes of their own: every seed's run comes back and the island's spread
// is over all of them.
TEST(AutopilotRuns, PlaysEachSeedAndGathersTheirRuns) {
    testing::TempDir dir;
    const std::string report = dir.File("runs.json");
    const int status =
        testing::Shell(std::string(BRIDGEHEAD_BINARY) + " autopilot --runs 3 --jobs 2 --seed 4 --report " +
                       report + " >" + dir.File("out.txt") + " 2>" + dir.File("err.txt"));
    EXPECT_EQ(status, 0) << testing::ReadFile(dir.File("err.txt"));
    const std::string json = testing::ReadFile(report);
    EXPECT_NE(json.find("\"seeds\": [4, 5, 6]"), std::string::npos) << json.substr(0, 200);
    EXPECT_NE(json.find("{\"island\": 1, \"duration\": {\"median\": "), std::string::npos);
    EXPECT_NE(json.find("\"runs\": 3}"), std::string::npos);
    EXPECT_TRUE(testing::Exists(dir.File("runs.png")));
    EXPECT_NE(testing::ReadFile(dir.File("out.txt")).find("3 seeds (0 stopped early)"), std::string::npos);
}

}  // namespace
}  // namespace bh
