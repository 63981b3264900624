#pragma once
// The default level on a fresh save, started the way `bridgehead --headless` starts it: the game's
// own hooks (world/GameHooks.h) load the level, the headless session (platform/app/Session.h)
// opens the save, and Start() sets the level up and runs its first frames.
//
// Between construction and Start() the level is loaded and the save is open, but nothing of the
// world is awake and nothing is stored: a test seeds the save or changes the level record there.
//
//   testing::DefaultLevel level;                    // loaded, save open, not started
//   level.store().SetInt(SaveKeys::Money, 50);      // the progress the test starts from
//   level.Start();                                  // the controller on, the first frame run
//   level.Script("goto \"Island 0/Plot Stone Free\" 0.5");
//   EXPECT_EQ(level.store().GetInt(SaveKeys::Money), 50);
//
// A level that does not load or start throws, naming what the game printed.

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/app/App.h"

#include "support/TempDir.h"

namespace bh {
class HeadlessSession;
class MainGame;
class Scene;
class SessionHost;
class Store;
}  // namespace bh

namespace bh::testing {

class DefaultLevel {
  public:
    struct Setup {
        uint64_t seed = 0;  // the game's random source, as --seed
        std::string save;   // the save file; empty: save.db in a folder of its own, removed afterwards
        // The first island's tutorial, as --tutorial on|off. Without it the tutorial plays only when
        // the test seeds "ActiveTutorial" as "True" before Start() (a test of the tutorial's gates).
        std::optional<bool> tutorial;
    };

    DefaultLevel();
    explicit DefaultLevel(Setup setup);
    // Pause and quit reach the game and the save is closed, as when a run ends.
    ~DefaultLevel();
    DefaultLevel(const DefaultLevel&) = delete;
    DefaultLevel& operator=(const DefaultLevel&) = delete;

    // Switches the level on and runs its first `frames` frames. The program runs one (in which the
    // world sets itself up) before a script starts. Once only.
    void Start(int frames = 1);
    // Frames at the headless frame step (1/60 s).
    void Frames(int n);
    // Runs scenario script lines (docs/scenario-scripts.md) from where the game stands; a line
    // that does not parse or hold fails the test with the runner's message, naming `source`.
    // A `restart` or `crash` line makes a new scene: look the scene, the store and the controller
    // up again afterwards.
    void Script(const std::string& text, const std::string& source = "test");

    Scene& scene();
    Store& store();
    MainGame& game();     // the game controller, found again in each call (a restart replaces it)
    SessionHost& host();  // what scripts drive: the stick, goto, buttons, restart
    const std::string& savePath() const { return options_.save; }

  private:
    TempDir dir_;
    std::optional<bool> tutorial_;
    Options options_;
    AppHooks hooks_;
    decltype(AppHooks::setUpLevel) gameSetUp_;  // the game's own, held back until Start()
    bool started_ = false;
    std::ostringstream err_;
    std::unique_ptr<HeadlessSession> session_;
    std::unique_ptr<SessionHost> host_;
};

// Seeds a save as if islands 1 and 2 of the default level were won (the first two rivals dead,
// both bridges open for good): island 2, the prison's, is the player's.
void SeedIslandsOneAndTwoWon(Store& store);

}  // namespace bh::testing
