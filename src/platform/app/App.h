#pragma once
// The program's entry: command-line parsing, the headless and windowed front-ends and their main
// loops.
// The game plugs its level set-up and its own subcommands in through AppHooks, so the engine
// layer never depends on game code.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bh {

class GameObject;
class Scene;

struct Options {
    bool headless = false;
    std::optional<double> seconds;  // headless: how much game time to run
    uint64_t seed = 0;
    std::string level;   // level directory; empty: the default level
    std::string save;    // save file; empty: the default under $XDG_DATA_HOME
    std::string script;  // scenario script (headless); empty: none (an empty --script is refused)
    double frameStep = 1.0 / 60.0;

    // Windowed runs.
    int windowWidth = 540;  // --window WxH: a phone-shaped window by default
    int windowHeight = 960;
    bool windowGiven = false;  // --window was given: it wins over the size in the settings
    bool fullscreen = false;
    std::string screenshot;         // --screenshot FILE: write the last frame as a PNG, then quit
    std::string loadingScreenshot;  // --loading-screenshot FILE: the loading screen's last frame as a PNG
    std::optional<int64_t> frames;  // --frames N: run N frames at the fixed frame step, then quit

    // Advertising (platform/services/Ads.h): the mode by name, "simulated", "house" or "off";
    // empty: simulated in headless runs, the settings' (house by default) in a window. The
    // simulated service's fill, watch-to-end and play time, when given.
    std::string ads;
    std::optional<bool> adFill, adWatch;
    std::optional<double> adShowSeconds;

    bool diagnostics = false;  // --diagnostics: the frame rate and the developers' labels over the game
    bool verbose = false;      // --verbose: informational log lines (advertising events, ...) on stderr too
    // The game's on/off switches this run sets (`--NAME on|off`, or a script's `NAME on|off` at
    // its top), by name; a switch not named here keeps the level's setting.
    std::map<std::string, bool, std::less<>> switches;
};

// An on/off switch of the game's content that a run may override (AppHooks::switches).
struct AppSwitch {
    std::string name;     // `--NAME on|off`; a script writes `NAME on|off`
    std::string summary;  // one line for --help
};

struct Subcommand {
    std::string name;     // first word after the program name, e.g. "save"
    std::string summary;  // one line for the program's --help
    // args: the words after the subcommand. Returns the exit status. Never sees --help or -h:
    // `bridgehead NAME --help` prints the usage below (or the summary) and the footer
    // (platform/app/Flags.h) to stdout and exits 0.
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)> run;
    std::string usage;       // "usage: bridgehead NAME ..." and what each word and flag does
    std::string exitStatus;  // "  0  done\n  1  ...\n"; empty: the usual 0 and 2
};

struct AppHooks {
    // Loads and checks the content (templates, level) into the scene, nothing awake yet. Runs
    // before the save is opened, so that broken content never touches the save. Returns 0, or an
    // exit status after printing the reason.
    std::function<int(Scene&, const Options&, std::ostream& err)> loadContent;
    // Builds the level into the scene. The saved-state store (platform/store/Store.h) is already a
    // service of the scene: scene.FindService<Store>(). Returns 0, or an exit status after
    // printing the reason.
    std::function<int(Scene&, const Options&, std::ostream& err)> setUpLevel;
    // The player's commander, or null while there is none. Each session's scene gets it as its
    // PlayerFinder (platform/core/PlayerFinder.h): scenario scripts steer it (`goto`) and measure
    // from it (`near`), follow cameras follow it. Callers hold the answer as a handle and ask
    // again only once it is gone, so a scene search is fine here.
    std::function<GameObject*(Scene&)> findPlayer;
    std::vector<Subcommand> subcommands;
    // Called by the windowed front-end at the start of every frame, paused or not, before the
    // window's events are read: tests put SDL events on the queue from here. Optional.
    std::function<void(Scene&)> onWindowFrame;
    // The switches the game offers (see Options::switches).
    std::vector<AppSwitch> switches;
    // Where the game's content lies (sounds/, sprites/, fonts/); the windowed front-end reads
    // its clips and HUD pictures from there.
    std::string contentDir;
};

// Parses the flags of a game run (one table, GameFlags in App.cpp) and checks that they make a
// run: --headless wants --seconds or --script, window flags want a window, --screenshot a folder
// it can write in. Returns an exit status when the run should stop here (help, version, a bad
// flag: 2 after one line on `err`), or nothing to go on.
// `switches`: the game's on/off switches, accepted as `--NAME on|off`.
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& options, std::ostream& out,
                                std::ostream& err, const std::vector<AppSwitch>& switches = {});

// Runs a headless game: a fixed frame step, no window, no sound. Order: load the content, open the
// save (--save or the default; a save that cannot be used stops the run with status 2 and is left
// as it was), set the level up, run the frames. Returns the exit status.
int RunHeadless(const Options& options, const AppHooks& hooks, std::ostream& out, std::ostream& err);

// Runs the game in a window: real time, mouse, keys, gamepad and sound. Without a level set-up
// hook it shows an empty scene. On a machine with no display it says so in one line and returns
// 2. Returns the exit status.
int RunWindowed(const Options& options, const AppHooks& hooks, std::ostream& out, std::ostream& err);

int RunMain(const std::vector<std::string>& args, const AppHooks& hooks, std::ostream& out,
            std::ostream& err);

}  // namespace bh
