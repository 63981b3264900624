// The windowed game, run for real under a virtual X display (Xvfb) with Mesa's software OpenGL.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/render/Texture.h"

#include "support/TempDir.h"

namespace bh {
namespace {

struct RunResult {
    int status = -1;
    std::string err;
};

// Sound goes to SDL's silent driver; leak checks are off in the child, whose libraries (X, the
// GL driver) keep what they allocate until exit.
RunResult Bridgehead(const std::string& prefix, const std::string& args, const testing::TempDir& dir) {
    std::string errFile = (dir / "stderr.txt").string();
    // Never the player's own save.
    std::string cmd = prefix + " env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                      std::string(BRIDGEHEAD_BINARY) + " " + args + " --save " + (dir / "save.db").string() +
                      " >/dev/null 2>" + errFile;
    int rc = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

bool HaveXvfb() {
    if (std::getenv("BH_TEST_NO_XVFB")) return false;  // to try the off-screen path by hand
    return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") == 0;
}

const char* kXvfb = "xvfb-run -a -s '-screen 0 1280x1024x24'";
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

TEST(WindowedGame, ClearErrorsWithoutADisplayOrAWritableScreenshot) {
    testing::TempDir dir;
    // No display at all: one line that suggests --headless, status 2.
    RunResult none = Bridgehead("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 1", dir);
    EXPECT_EQ(none.status, 2) << none.err;
    EXPECT_NE(none.err.find("--headless"), std::string::npos) << none.err;
    EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 1) << none.err;

    RunResult bad = Bridgehead(HaveXvfb() ? kXvfb : kOffscreen,
                               "--frames 2 --screenshot " + (dir / "no/such/folder/shot.png").string(), dir);
    if (bad.status == 2) GTEST_SKIP() << "no way to open a window here: " << bad.err;
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("could not write"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace bh
