// The windowed game, run for real under a virtual X display (Xvfb) with Mesa's software OpenGL.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/app/App.h"
#include "platform/core/Scene.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Texture.h"
#include "platform/store/Store.h"

#include "economy/Character.h"
#include "support/TempDir.h"
#include "support/WindowedRun.h"
#include "world/GameHooks.h"

namespace bh {
namespace {

using testing::Bridgehead;
using testing::HaveXvfb;
using testing::kXvfb;
using testing::RunResult;

// Without Xvfb, SDL's off-screen driver (EGL on Mesa) still draws the real frames.
const char* kOffscreen = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen";

struct Hsv {
    float h, s, v;
};
Hsv ToHsv(Rgba8 p) {
    float r = p.r / 255.0f, g = p.g / 255.0f, b = p.b / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    float h = 0;
    if (d > 1e-6f) {
        if (mx == r)
            h = 60 * std::fmod((g - b) / d, 6.0f);
        else if (mx == g)
            h = 60 * ((b - r) / d + 2);
        else
            h = 60 * ((r - g) / d + 4);
    }
    if (h < 0) h += 360;
    return {h, mx > 0 ? d / mx : 0, mx};
}

TEST(WindowedGame, ScreenshotShowsTheLevelAndTheHud) {
    testing::TempDir dir;
    const std::string shot = (dir / "shot.png").string();
    const std::string args = "--window 540x960 --frames 20 --screenshot " + shot;
    RunResult r;
    if (HaveXvfb()) {
        r = Bridgehead(kXvfb, args, dir);
    } else {
        r = Bridgehead(kOffscreen, args, dir);
        if (r.status == 2)
            GTEST_SKIP() << "neither Xvfb (tools/install-deps.sh installs it) nor an off-screen OpenGL: "
                         << r.err;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    std::string why;
    auto picture = LoadPicture(shot, &why);
    ASSERT_TRUE(picture) << why;
    ASSERT_EQ(picture->Width(), 540);
    ASSERT_EQ(picture->Height(), 960);

    const int w = picture->Width(), h = picture->Height();
    // Colours in twelve hue sectors, counting saturated pixels only; water is a large blue share.
    int sectors[12] = {};
    std::set<int> distinct;
    double brightness = 0;
    int water = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba8 p = picture->GetPixel32(x, y);
            brightness += (p.r + p.g + p.b) / 3.0;
            distinct.insert((p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4));
            Hsv c = ToHsv(p);
            if (c.s > 0.45f && c.v > 0.35f) ++sectors[static_cast<int>(c.h / 30) % 12];
            if (c.h > 180 && c.h < 235 && c.s > 0.5f && c.v > 0.5f) ++water;
        }
    const double pixels = static_cast<double>(w) * h;
    EXPECT_GT(brightness / pixels, 50) << "not a black frame";
    EXPECT_GT(distinct.size(), 60u) << "not a blank frame";
    int hues = 0;
    for (int s : sectors) hues += s > pixels * 0.002;
    EXPECT_GE(hues, 4) << "several owner colours, grass, sand and water";
    EXPECT_GT(water, pixels * 0.05) << "water around the islands";

    // The HUD's counters: light words along the top of the screen (rows are bottom-up).
    int bright = 0;
    for (int y = h - h / 8; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba8 p = picture->GetPixel32(x, y);
            bright += p.r > 235 && p.g > 235 && p.b > 235;
        }
    EXPECT_GT(bright, 300) << "HUD text at the top";
}

// A broken or missing model never stops the game: each is reported once, in one line naming
// its file and what is wrong, and its renderers draw their primitive shape instead.
TEST(WindowedGame, BrokenModelsAreReportedOnceByFileAndTheGamePlaysOn) {
    if (!HaveXvfb()) GTEST_SKIP() << "needs Xvfb (tools/install-deps.sh installs it)";
    testing::TempDir dir;
    namespace fs = std::filesystem;
    const fs::path content = dir / "content";
    fs::copy(BRIDGEHEAD_CONTENT_DIR, content, fs::copy_options::recursive);
    struct Broken {
        const char* file;
        std::string text;
        const char* says;
    };
    const Broken broken[] = {
        {"models/Commander_Torso.obj", std::string("\x7f\x45\x4c\x46\x02\x01\x00\xff", 8), "holds no faces"},
        {"models/Market_Stall.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 7\n", "name no vertex"},
        {"models/Tile.obj", "v 1e999 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "not a finite number"},
        {"models/Stone.obj", "", "holds no faces"},
    };
    for (const Broken& b : broken)
        std::ofstream(content / b.file, std::ios::binary | std::ios::trunc) << b.text;
    fs::remove(content / "models/Coin.obj");
    const std::string shot = (dir / "shot.png").string();
    RunResult r = Bridgehead(std::string(kXvfb) + " env BRIDGEHEAD_CONTENT_DIR=" + content.string(),
                             "--window 540x960 --frames 20 --screenshot " + shot, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(shot));
    auto linesWith = [&](const fs::path& file, const std::string& why) {
        int n = 0;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            n += line.find(file.string() + " ") != std::string::npos && line.find(why) != std::string::npos;
        return n;
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.file);
        EXPECT_EQ(linesWith(content / b.file, b.says), 1) << r.err;
    }
    EXPECT_EQ(linesWith(content / "models/Coin.obj", "cannot be read"), 1) << r.err;
}

TEST(WindowedGame, ClearErrorsWithoutADisplayOrAWritableScreenshot) {
    testing::TempDir dir;
    // No display at all: one line that suggests --headless, status 2.
    RunResult none = Bridgehead("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 1", dir);
    EXPECT_EQ(none.status, 2) << none.err;
    EXPECT_NE(none.err.find("--headless"), std::string::npos) << none.err;
    EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1) << none.err;

    // A screenshot with nowhere to go is refused before the game runs: with no display at all,
    // it is the screenshot that is named, not the missing display.
    RunResult bad = Bridgehead("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                               "--frames 2 --screenshot " + (dir / "no/such/folder/shot.png").string(), dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--screenshot cannot write"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("does not exist"), std::string::npos) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_FALSE(testing::Exists((dir / "save.db").string())) << "the game ran";
}

// ---- the commander under the window's own input ----

// Plays the player from inside the windowed game: each frame it puts SDL keyboard and mouse events
// on SDL's queue, which the front-end's event loop reads at the start of the next frame as it
// reads the real ones, and it watches the commander.
struct StandStillWatch {
    int bricks = 0;
    bool smashed = false;        // the stone was smashed and the craft is over
    int stillFrames = 0;         // frames watched with no input, after the smash and after the drag
    float driftAfterSmash = -1;  // farthest from where he stood, with no input after the smash
    float driftAfterDrag = -1;   // the same after the drag
    float dragWalk = 0;          // how far the drag took him
    float fastest = 0;           // largest speed his body read while nobody steered him
    float offLand = 0;           // farthest from the walkable area, over the whole run
    bool done = false;
};

class InputPlayer : public Behaviour<InputPlayer> {
  public:
    explicit InputPlayer(StandStillWatch* watch) : watch_(watch) {}

    void Start() override { player_ = scene().FindObjectOfType<Character>(); }

    void Update() override {
        Character* c = player_.Get();
        auto* nav = scene().FindService<Navigation>();
        if (!c || !nav || watch_->done) return;
        const Vec3 p = c->transform().position();
        auto onMesh = nav->NearestPoint(p, 2.0f);
        watch_->offLand = std::max(watch_->offLand, onMesh ? PlanarDistance(*onMesh, p) : 1e9f);
        ++frame_;
        // The keys: a step down, then left into the stones of the next plot, held until the craft.
        if (frame_ == 1) Key(SDLK_DOWN, true);
        if (frame_ == 13) Key(SDLK_DOWN, false), Key(SDLK_LEFT, true);
        if (frame_ == 13 + 96) Key(SDLK_LEFT, false);
        if (frame_ <= 13 + 96) return;
        watch_->bricks = c->LengthBricks;
        if (!watch_->smashed) {
            if (c->LengthBricks < 10 || c->IsCraft || c->StopMove) return;
            watch_->smashed = true;
            stoodAt_ = p;
            phaseStart_ = frame_;
        }
        const int t = frame_ - phaseStart_;
        auto still = [&](float& drift) {
            drift = std::max(drift, PlanarDistance(p, stoodAt_));
            watch_->fastest = std::max(watch_->fastest, c->Body()->velocity().Length());
            ++watch_->stillFrames;
        };
        // Three seconds untouched after the smash; then a drag of the pointer up the screen, let go;
        // then two seconds untouched again.
        if (t < 180) return still(watch_->driftAfterSmash);
        if (t == 180) {
            dragFrom_ = p;
            Mouse(SDL_MOUSEBUTTONDOWN, 270, 640);
        } else if (t == 181) {
            Mouse(SDL_MOUSEMOTION, 270, 520);
        } else if (t == 200) {
            Mouse(SDL_MOUSEBUTTONUP, 270, 520);
        } else if (t == 210) {
            watch_->dragWalk = PlanarDistance(p, dragFrom_);
            stoodAt_ = p;
        } else if (t > 210 && t < 330) {
            still(watch_->driftAfterDrag);
        } else if (t >= 330) {
            watch_->done = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }

  private:
    static void Key(SDL_Keycode key, bool down) { testing::PushKey(key, down); }
    static void Mouse(Uint32 type, int x, int y) { testing::PushMouse(type, x, y); }
    StandStillWatch* watch_;
    Handle<Character> player_;
    int frame_ = 0, phaseStart_ = 0;
    Vec3 stoodAt_, dragFrom_;
};

// Runs inside the virtual display that CommanderStandsStillUnderTheWindowsKeysAndPointer starts.
TEST(WindowedChild, CommanderUnderTheWindowsInput) {
    if (!testing::InWindowedChild())
        GTEST_SKIP() << "runs as the child of CommanderStandsStillUnderTheWindowsKeysAndPointer";
    testing::TempDir dir;
    Options o;
    o.save = dir.File("save.db");
    // At the fixed frame step: the window's run, paced as a script is, and deaf to focus changes.
    o.frames = 60 * 20;
    o.switches["tutorial"] = false;  // as --tutorial off: the player is never stopped for a lesson
    StandStillWatch watch;
    AppHooks hooks = GameHooks();
    auto setUp = hooks.setUpLevel;
    hooks.setUpLevel = [&](Scene& scene, const Options& opt, std::ostream& err) {
        int status = setUp(scene, opt, err);
        if (status == 0) scene.CreateObject("Input player").AddComponent<InputPlayer>(&watch);
        return status;
    };
    std::ostringstream out, err;
    ASSERT_EQ(RunWindowed(o, hooks, out, err), 0) << err.str();
    ASSERT_TRUE(watch.done) << "the run ended before the watch did";
    EXPECT_GE(watch.bricks, 10) << "the keys walked him into a stone and he smashed it";
    EXPECT_LT(watch.driftAfterSmash, 1e-3f) << "he moved with nobody steering, after the smash";
    EXPECT_GT(watch.dragWalk, 0.5f) << "the drag walked him";
    EXPECT_LT(watch.driftAfterDrag, 1e-3f) << "he moved with nobody steering, after the drag";
    EXPECT_EQ(watch.fastest, 0.0f);
    EXPECT_LT(watch.offLand, 0.05f) << "he left the walkable area";
}

TEST(WindowedGame, CommanderStandsStillUnderTheWindowsKeysAndPointer) {
    if (!HaveXvfb()) GTEST_SKIP() << "no Xvfb (tools/install-deps.sh installs it)";
    testing::TempDir dir;
    bool passed = false;
    const std::string child =
        testing::RunChildUnderXvfb("WindowedChild.CommanderUnderTheWindowsInput", dir, passed);
    EXPECT_TRUE(passed) << child;
}

}  // namespace
}  // namespace bh
