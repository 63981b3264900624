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

#include "game/SaveKeys.h"
#include "support/TempDir.h"

namespace bh {
namespace {

constexpr const char* kBridge = "ObjectWorld0155";
constexpr const char* kIsland = "Island2World01";
constexpr const char* kRival = "CompetitorsWorld011";

// The home island ready for the first bridge, three soldiers against one defender, bricks to lay:
// a win costs one soldier (the one that falls fighting the rival in person).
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
    store->SetInt(SaveKeys::LengthSoldiers(kRival), 1);
    store->SetInt(SaveKeys::LengthBrick(SaveKeys::Principal), 60);
    store->Checkpoint();
}

// Starts the game on the script and save; returns its process id.
pid_t StartGame(const std::string& script, const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stderr)) _exit(127);
        execl(BRIDGEHEAD_BINARY, BRIDGEHEAD_BINARY, "--headless", "--script", script.c_str(), "--save",
              path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

TEST(WarKill, EveryKillThroughAWarLeavesItWonWholeOrStillToWin) {
    testing::TempDir dir;
    // The player lays the bridge, then the war runs; once the site stands (the war under way or
    // replayed at the start) he only waits.
    const std::string script = dir.File("war.txt");
    const std::string replay = dir.File("replay.txt");
    std::ofstream(script) << "goto \"Bridge Island 0/Unlocked/Building/Mud\" 0.5\nwait 14\n";
    std::ofstream(replay) << "wait 14\n";
    bool siteStands = false;
    // The kills spread over three times what one whole war takes on this machine,
    // whatever its speed (a sanitizer build runs several times slower): many runs end
    // by themselves with the war won, and the next kills land in a new war.
    const std::string whole = dir.File("whole.db");
    Seed(whole);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t first = StartGame(script, whole);
    ASSERT_GE(first, 0);
    int firstStatus = 0;
    waitpid(first, &firstStatus, 0);
    ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << "the war did not run through";
    const auto wholeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", a whole war in " + std::to_string(wholeMs.count()) +
                 " ms");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> killAfterMs(0, static_cast<int>(wholeMs.count() * 3));

    int save = 0, kills = 0, won = 0, replayable = 0;
    std::string path = dir.File("save0.db");
    Seed(path);
    while (kills < 100) {
        SCOPED_TRACE("kill " + std::to_string(kills) + " on " + path);
        pid_t child = StartGame(siteStands ? replay : script, path);
        ASSERT_GE(child, 0);
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs(rng));
        int status = 0;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < killAt) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!ended) kill(child, SIGKILL);
        if (!ended) waitpid(child, &status, 0);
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
            ASSERT_TRUE(colonized && dead && forever)
                << "part of a win: colonized " << colonized << ", rival dead " << dead
                << ", bridge unlocked for good " << forever;
            ASSERT_EQ(store->GetInt(SaveKeys::StartWar), 0);
            ASSERT_EQ(store->GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)), 2);
            ++won;
            store.reset();
            path = dir.File("save" + std::to_string(++save) + ".db");
            Seed(path);
            siteStands = false;
            continue;
        }
        siteStands = store->GetString(SaveKeys::StatusBuilding(kBridge)) == SaveFlags::Complete;
        // Not won: the soldiers are all still there to take the island.
        ASSERT_EQ(store->GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)), 3);
        // A bridge stored "Locked" is only a first start cut between its default and its recount
        // (the targets are met: the next start's recount opens it); never a war or a laid site
        // behind a locked bridge.
        if (store->GetString(SaveKeys::BridgeState(kBridge)) == SaveFlags::Locked) {
            ASSERT_EQ(store->GetInt(SaveKeys::StartWar), 0);
            ASSERT_FALSE(siteStands);
            ASSERT_EQ(store->GetInt(SaveKeys::LengthBricksBuilding(kBridge)), 0);
        }
        if (store->GetInt(SaveKeys::StartWar) == 1) ++replayable;
    }
    // The kills must have landed inside wars, and some wars must have been won between them.
    EXPECT_GT(replayable, 0);
    EXPECT_GT(won, 0);
}

}  // namespace
}  // namespace bh
