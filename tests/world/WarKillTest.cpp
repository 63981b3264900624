// The game killed (SIGKILL) at random moments through a whole war on the default level: after
// every kill the save opens, and it holds either a war still to be won (the island not taken, its
// rival alive, the next start replays the war or the player lays the bridge again) or the whole
// win, never a part of it that would leave an island that can no longer be taken.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/Store.h"

#include "support/TempDir.h"
#include "world/common/SaveKeys.h"

namespace bh {
namespace {

constexpr const char* kBridge = "ObjectWorld0155";
constexpr const char* kIsland = "Island2World01";
constexpr const char* kRival = "CompetitorsWorld011";

// The home island ready for the first bridge, three soldiers against two defenders, bricks to lay.
void Seed(const std::string& path) {
    StoreError e;
    auto store = Store::Open(path, e);
    ASSERT_TRUE(store) << e.message;
    for (const char* plot : {"ObjectWorld0154", "ObjectWorld011", "ObjectWorld012"}) {
        store->SetString(SaveKeys::GroundState(plot), SaveFlags::Unlocked);
        store->SetString(SaveKeys::GroundOwner(plot), SaveKeys::Principal);
    }
    store->SetString(SaveKeys::StatusBuilding("ObjectWorld0154"), SaveFlags::Complete);
    store->SetInt(SaveKeys::Capacity("ObjectWorld0154"), 3);
    store->SetString(SaveKeys::FreeSoldiers(SaveKeys::Principal), SaveFlags::Done);
    store->SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), 3);
    store->SetString(SaveKeys::FreeSoldiers(kRival), SaveFlags::Done);
    store->SetInt(SaveKeys::LengthSoldiers(kRival), 2);
    store->SetInt(SaveKeys::LengthBrick(SaveKeys::Principal), 60);
    store->Checkpoint();
}

TEST(WarKill, EveryKillThroughAWarLeavesItWonWholeOrStillToWin) {
    testing::TempDir dir;
    const std::string script = dir.File("war.txt");
    // Lays the bridge when it still stands open to building, then lets the war run; a start that
    // finds the war won fails its goto at once, which is as good as a kill for this test.
    std::ofstream(script) << "goto \"Bridge Island 0/Unlocked/Building/Mud\" 0.5\nwait 30\n";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killAfterMs(0, 250);

    int save = 0, kills = 0, won = 0, replayable = 0;
    std::string path = dir.File("save0.db");
    Seed(path);
    while (kills < 100) {
        SCOPED_TRACE("kill " + std::to_string(kills) + " on " + path);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            freopen("/dev/null", "w", stderr);
            execl(BRIDGEHEAD_BINARY, BRIDGEHEAD_BINARY, "--headless", "--script", script.c_str(), "--save",
                  path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        kills += WIFSIGNALED(status) ? 1 : 0;

        StoreError e;
        StoreOptions look;
        look.readOnly = true;
        auto store = Store::Open(path, e, look);
        if (!store && e.kind == StoreErrorKind::Missing) continue;
        ASSERT_TRUE(store) << e.message;
        const bool colonized = store->GetString(SaveKeys::IslandState(kIsland)) == SaveFlags::WasColonized;
        const bool dead = store->GetString(SaveKeys::CommanderState(kRival)) == SaveFlags::Death;
        const bool forever = store->GetString(SaveKeys::BridgeUnlockedForever(kBridge)) == SaveFlags::True;
        if (colonized || dead || forever) {
            ASSERT_TRUE(colonized && dead && forever) << "part of a win: colonized " << colonized << ", rival dead "
                                                      << dead << ", bridge unlocked for good " << forever;
            ASSERT_EQ(store->GetInt(SaveKeys::StartWar), 0);
            ASSERT_EQ(store->GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)), 2);
            ++won;
            store.reset();
            path = dir.File("save" + std::to_string(++save) + ".db");
            Seed(path);
            continue;
        }
        // Not won: the soldiers are all still there to take the island.
        ASSERT_EQ(store->GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)), 3);
        ASSERT_NE(store->GetString(SaveKeys::BridgeState(kBridge)), SaveFlags::Locked);  // absent before the first start
        if (store->GetInt(SaveKeys::StartWar) == 1) ++replayable;
    }
    // The kills must have landed inside wars, and some wars must have been won between them.
    EXPECT_GT(replayable, 0);
    EXPECT_GT(won, 0);
}

}  // namespace
}  // namespace bh
