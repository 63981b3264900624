#pragma once
// Runs of the windowed game for tests, under a virtual X display (Xvfb, which xvfb-run starts on
// a free display number) with Mesa's software OpenGL and SDL's silent sound driver. Every run
// gets the test's own folder for its save and its settings, never the player's.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace bh::testing {

struct RunResult {
    int status = -1;
    std::string err;
};

// xvfb-run's free-number search (-a) races when several tests start one at once: two can take
// the same number and one finds no display. Each test process starts its search at a number of
// its own (from its process id), so concurrent runs look in different places. -noreset: by default
// the server resets when its last client leaves, and a test that opens a second window in the
// same run could meet it in the middle of that and find no display.
inline const std::string kXvfb =
    "xvfb-run -a -n " + std::to_string(100 + (getpid() % 400) * 8) + " -s '-screen 0 1280x1024x24 -noreset'";

// The environment of a windowed run: leak checks are off in the child, whose libraries (X, the GL
// driver) keep what they allocate until exit; the settings live in <dir>/config.
inline std::string WindowedEnv(const TempDir& dir) {
    return " env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" +
           (dir / "config").string() + " ";
}

// The game's binary with `args` and the test's save, after `prefix` (a display to run on).
inline RunResult Bridgehead(const std::string& prefix, const std::string& args, const TempDir& dir) {
    const std::string errFile = (dir / "stderr.txt").string();
    const std::string cmd = prefix + WindowedEnv(dir) + std::string(BRIDGEHEAD_BINARY) + " " + args +
                            " --save " + (dir / "save.db").string() + " >/dev/null 2>" + errFile;
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(errFile)};
}

inline bool HaveXvfb() {
    if (std::getenv("BH_TEST_NO_XVFB")) return false;  // to try the off-screen path by hand
    return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") == 0;
}

// The bodies a windowed test runs in a child, under a display of its own, are tests of the
// suite WindowedChild: ctest never lists them (tests/CMakeLists.txt), and one only runs when the
// child's environment says it is the child, so a plain run of this program without a display
// skips them. `InWindowedChild` is that check, first thing in each such body.
inline constexpr const char* kWindowedChildEnv = "BH_WINDOWED_CHILD";
inline bool InWindowedChild() { return std::getenv(kWindowedChildEnv) != nullptr; }

// Runs one child test of this test program (`filter`, e.g. "WindowedChild.X") under its own
// virtual display. Returns the child's output; `passed` says whether it passed.
inline std::string RunChildUnderXvfb(const std::string& filter, const TempDir& dir, bool& passed) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string log = (dir / "child.txt").string();
    const std::string cmd = kXvfb + WindowedEnv(dir) + kWindowedChildEnv + "=1 " + self +
                            " --gtest_filter=" + filter + " >" + log + " 2>&1";
    const int rc = std::system(cmd.c_str());
    const std::string child = ReadFile(log);
    passed = WIFEXITED(rc) && WEXITSTATUS(rc) == 0 &&
             child.find("[  PASSED  ] 1 test") != std::string::npos &&
             child.find("[  SKIPPED ]") == std::string::npos;
    return child;
}

// Events on SDL's queue, which the window's event loop reads at the start of the next frame as it
// reads the devices' own. Mouse points are the window's: from the top-left corner.
inline void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

// SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP (the left button) or SDL_MOUSEMOTION (with it held).
inline void PushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x, e.button.y = y;
    }
    SDL_PushEvent(&e);
}

}  // namespace bh::testing
