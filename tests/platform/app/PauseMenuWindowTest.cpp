// The pause menu in the real window, under a virtual display: opened, used and quit as a player
// does, with SDL's own keyboard and mouse events on the window's queue; then the game started
// again on the same settings.

#include <cmath>
#include <sstream>

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/App.h"
#include "platform/app/PauseMenu.h"
#include "platform/audio/Audio.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/WindowedRun.h"
#include "world/GameHooks.h"

namespace bh {
namespace {

using testing::Bridgehead;
using testing::HaveXvfb;
using testing::kXvfb;

using testing::PushKey;

void Press(std::initializer_list<SDL_Keycode> keys) {
    for (SDL_Keycode k : keys) PushKey(k, true), PushKey(k, false);
}

// A gamepad's button, as SDL reports it for an opened controller.
void Pad(SDL_GameControllerButton button) {
    for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = static_cast<Uint8>(button);
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
}

// A click at a point of the game's screen (pixels from the bottom-left, as the menu lays out);
// SDL counts window points from the top, one point a pixel under Xvfb.
void Click(Vec2 at) {
    const int x = static_cast<int>(std::lround(at.x));
    const int y = Camera::ScreenHeight() - static_cast<int>(std::lround(at.y));
    testing::PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    testing::PushMouse(SDL_MOUSEBUTTONUP, x, y);
}

// Where a row of the menu is on the window's screen, as the game lays it out.
PauseMenu Layout(bool settingsPage) {
    PauseMenu m;
    m.SetScreen(Camera::ScreenWidth(), Camera::ScreenHeight());
    m.Open();
    if (settingsPage) m.Key("Down"), m.Key("Return");
    return m;
}

Vec3 PlayerAt(Scene& scene) {
    GameObject* p = GameHooks().findPlayer(scene);
    return p ? p->transform().position() : Vec3{};
}

struct FirstRun {
    int lastFrame = -1;
    double timeAtOpen = -1, timeAtQuit = -2;
    int framesPaused = 0;
    float effectsBeforeQuit = -1;
};

struct SecondRun {
    float effects = -1, music = -1;
    float walkedByI = 0, walkedByW = 1e9f;
    bool done = false;
};

// Runs inside the virtual display that PauseMenuKeepsWhatThePlayerChoseAcrossStarts starts.
TEST(WindowedChild, SettingsChosenInTheMenuHoldAfterARestart) {
    if (!testing::InWindowedChild())
        GTEST_SKIP() << "runs as the child of PauseMenuKeepsWhatThePlayerChoseAcrossStarts";
    testing::TempDir dir;
    testing::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str());
    Options o;
    o.save = dir.File("save.db");
    o.frames = 60 * 30;  // the fixed frame step; the menu's Quit ends the run long before
    std::ostringstream out, err;

    // ---- first start: Escape, Settings, effects down three steps, walk up on I, walk left on
    // J; the music down a step by the gamepad; back, and Quit by a click ----
    FirstRun first;
    AppHooks hooks = GameHooks();
    int frame = 0;
    hooks.onWindowFrame = [&](Scene& scene) {
        first.lastFrame = ++frame;
        if (frame == 30) {
            Press({SDLK_ESCAPE});
        } else if (frame == 31) {
            first.timeAtOpen = scene.time().Now();
            Press({SDLK_DOWN, SDLK_RETURN});                      // Settings
            Press({SDLK_DOWN, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT});  // effects 1 -> 0.7
            Press({SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});           // walk up: waits for a key
        } else if (frame == 32) {
            Press({SDLK_i});
        } else if (frame == 33) {
            Press({SDLK_DOWN, SDLK_RETURN, SDLK_j});  // walk left on J
        } else if (frame == 34) {
            // From the walk-left row up to the music, one step down, and back to the main page.
            for (int i = 0; i < 4; ++i) Pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
            Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            Pad(SDL_CONTROLLER_BUTTON_B);
        } else if (frame > 34 && frame < 90) {
            ++first.framesPaused;  // the menu stays open: game time must not move
        } else if (frame == 90) {
            first.effectsBeforeQuit = scene.RequireService<AudioService>().Volume(SoundBus::Effects);
            first.timeAtQuit = scene.time().Now();
        } else if (frame == 91) {
            PauseMenu main = Layout(false);
            Click(main.Rows()[static_cast<size_t>(main.Find("Quit"))].Rect.Center());
        }
    };
    ASSERT_EQ(RunWindowed(o, hooks, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "") << "nothing on stderr in a normal run";
    EXPECT_LT(first.lastFrame, 100) << "the menu's Quit ended the run";
    EXPECT_GT(first.timeAtOpen, 0);
    EXPECT_EQ(first.timeAtQuit, first.timeAtOpen)
        << "game time stood still for " << first.framesPaused << " frames";
    EXPECT_FLOAT_EQ(first.effectsBeforeQuit, 0.7f) << "applied at once";

    const std::string text = testing::ReadFile((dir / "config/bridgehead/settings.json").string());
    auto file = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(file.is_object()) << text;
    EXPECT_EQ(file.value("effects_volume", -1.0), 0.7) << text;
    EXPECT_EQ(file.value("walk_up", ""), "I") << text;
    EXPECT_EQ(file.value("walk_left", ""), "J") << text;
    EXPECT_EQ(file.value("music_volume", -1.0), 0.7) << text;

    // ---- second start: the volume and the keys as chosen; I walks, W no longer does ----
    SecondRun second;
    hooks = GameHooks();
    frame = 0;
    Vec3 from;
    hooks.onWindowFrame = [&](Scene& scene) {
        ++frame;
        if (frame == 20) {
            AudioService& audio = scene.RequireService<AudioService>();
            second.effects = audio.Volume(SoundBus::Effects);
            second.music = audio.Volume(SoundBus::Music);
            from = PlayerAt(scene);
            PushKey(SDLK_i, true);
        } else if (frame == 50) {
            PushKey(SDLK_i, false);
        } else if (frame == 80) {
            second.walkedByI = PlanarDistance(PlayerAt(scene), from);
            from = PlayerAt(scene);
            PushKey(SDLK_w, true);
        } else if (frame == 110) {
            PushKey(SDLK_w, false);
        } else if (frame == 140) {
            second.walkedByW = PlanarDistance(PlayerAt(scene), from);
            second.done = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    ASSERT_EQ(RunWindowed(o, hooks, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    ASSERT_TRUE(second.done);
    EXPECT_FLOAT_EQ(second.effects, 0.7f);
    EXPECT_FLOAT_EQ(second.music, 0.7f) << "as the gamepad set it";
    EXPECT_GT(second.walkedByI, 0.5f) << "I walks";
    EXPECT_LT(second.walkedByW, 1e-3f) << "W walks no more";
}

TEST(WindowedMenu, PauseMenuKeepsWhatThePlayerChoseAcrossStarts) {
    if (!HaveXvfb()) GTEST_SKIP() << "no Xvfb (tools/install-deps.sh installs it)";
    testing::TempDir dir;
    bool passed = false;
    const std::string child =
        testing::RunChildUnderXvfb("WindowedChild.SettingsChosenInTheMenuHoldAfterARestart", dir, passed);
    EXPECT_TRUE(passed) << child;
}

TEST(WindowedMenu, ABrokenSettingsFileIsToldInOneLineAndTheGamePlaysOnTheDefaults) {
    if (!HaveXvfb()) GTEST_SKIP() << "no Xvfb (tools/install-deps.sh installs it)";
    testing::TempDir dir;
    const std::string broken = "{\"effects_volume\": 0.5, \"walk_up\": ";
    const auto file = dir.Write("config/bridgehead/settings.json", broken);
    testing::RunResult r = Bridgehead(kXvfb, "--frames 5", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << "names the file: " << r.err;
    EXPECT_NE(r.err.find("not JSON"), std::string::npos) << "and the problem: " << r.err;
    EXPECT_EQ(testing::ReadFile(file.string() + ".broken"), broken) << "kept for the player";
    std::vector<std::string> problems;
    auto now = ParseSettings(testing::ReadFile(file.string()), problems);
    ASSERT_TRUE(now) << problems.front();
    EXPECT_TRUE(now->SameAs(Settings{})) << "the defaults in its place";

    // The next start finds a good file and says nothing.
    r = Bridgehead(kXvfb, "--frames 5", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace bh
