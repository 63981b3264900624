// Headless runs are deterministic: the same level, save, seed and script end with the same save
// and with everything standing where it stood the first time.
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/SaveCommand.h"
#include "platform/core/SceneHash.h"
#include "platform/store/Store.h"

#include "support/DefaultLevel.h"
#include "support/TempDir.h"

namespace bh {
namespace {

// QA's first-stone script (a stone smashed, the bricks sold, a restart and a crash, each checked
// by the script itself), then a walk and half a minute of play, so that regrowing stones, flying
// coins and the camera all settle.
std::string Script() {
    auto file = std::filesystem::path(BRIDGEHEAD_TEST_DATA).parent_path() / "scenarios" / "first_stone.txt";
    std::string script = testing::ReadFile(file.string());
    EXPECT_FALSE(script.empty()) << file;
    return script + "stick -1 0.5 2\nwait 30\n";
}

struct Outcome {
    std::string save;  // as `bridgehead save dump` prints it
    uint64_t scene = 0;
};

Outcome Replay(uint64_t seed, const std::string& script) {
    testing::DefaultLevel level({.seed = seed});
    level.Start();
    level.Script(script, "first_stone.txt and a walk");
    return {DumpText(level.store()), SceneHash(level.scene())};
}

TEST(Replay, TheSameScriptAndSeedGiveTheSameSaveAndScene) {
    // Seed 0, the one QA's scripts run with: the script's first stone lies where it walks.
    const std::string script = Script();
    Outcome first = Replay(0, script);
    Outcome second = Replay(0, script);
    EXPECT_EQ(first.save, second.save);
    EXPECT_EQ(first.scene, second.scene);
}

TEST(Replay, AnotherSeedSetsTheLevelUpOtherwise) {
    // The level draws from the game's random source as it sets itself up: how each plain plot's
    // floor is turned, and which places of a stone field hold a stone.
    auto started = [](uint64_t seed) {
        testing::DefaultLevel level({.seed = seed});
        level.Start();
        return SceneHash(level.scene());
    };
    const uint64_t zero = started(0);
    EXPECT_EQ(started(0), zero);
    EXPECT_NE(started(1), zero);
    EXPECT_NE(started(1000), zero);
}

}  // namespace
}  // namespace bh
