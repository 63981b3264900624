#include <algorithm>

#include <gtest/gtest.h>

#include "platform/app/PauseMenu.h"
#include "platform/ui/Widgets.h"

namespace bh {
namespace {

using Outcome = PauseMenu::Outcome;
using Page = PauseMenu::Page;

Outcome Keys(PauseMenu& menu, std::initializer_list<const char*> keys) {
    Outcome last = Outcome::None;
    for (const char* k : keys) last = menu.Key(k);
    return last;
}

const PauseMenu::Row& RowOf(const std::vector<PauseMenu::Row>& rows, const PauseMenu& menu,
                            const char* label) {
    const int i = menu.Find(label);
    EXPECT_GE(i, 0) << label;
    return rows[static_cast<size_t>(std::max(0, i))];
}

TEST(PauseMenu, KeysWalkThePagesAndStepTheValues) {
    PauseMenu menu;
    menu.Open();
    EXPECT_EQ(menu.page(), Page::Main);
    EXPECT_EQ(menu.Key("Return"), Outcome::Resume) << "Resume is chosen at first";
    EXPECT_EQ(Keys(menu, {"Up", "Return"}), Outcome::Quit) << "Up from the top wraps to Quit";
    EXPECT_EQ(menu.Key("Escape"), Outcome::Resume) << "Escape on the main page plays on";

    menu.Open();
    EXPECT_EQ(Keys(menu, {"Down", "Return"}), Outcome::None);
    ASSERT_EQ(menu.page(), Page::Settings);
    EXPECT_FALSE(menu.TakeChange());

    // Effects: steps of a tenth, held within 0..1; a step against the end changes nothing.
    Keys(menu, {"Down", "Left", "Left", "Left"});
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 0.7f);
    EXPECT_FLOAT_EQ(menu.settings().MusicVolume, 0.8f) << "only the chosen row steps";
    EXPECT_TRUE(menu.TakeChange());
    EXPECT_FALSE(menu.TakeChange()) << "told once";
    Keys(menu, {"Right", "Right", "Right", "Right"});
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 1.0f);
    EXPECT_TRUE(menu.TakeChange());
    menu.Key("Right");
    EXPECT_FALSE(menu.TakeChange()) << "already at the top";
    for (int i = 0; i < 12; ++i) menu.Key("Left");
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 0.0f);

    // Window: the sizes, then the full screen, round again; Return steps forward as Right does.
    menu.Key("Down");
    std::vector<std::string> seen;
    for (int i = 0; i < PauseMenu::kWindowChoices; ++i) {
        const Settings& s = menu.settings();
        seen.push_back(s.Fullscreen ? "full"
                                    : std::to_string(s.WindowWidth) + "x" + std::to_string(s.WindowHeight));
        menu.Key(i % 2 ? "Return" : "Right");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"540x960", "720x1280", "1280x720", "1920x1080", "full"}));
    EXPECT_FALSE(menu.settings().Fullscreen) << "round to the first size";
    menu.Key("Left");
    EXPECT_TRUE(menu.settings().Fullscreen) << "Left goes the other way";

    // A size of the player's own (from the file) steps to the list's ends.
    Settings odd;
    odd.WindowWidth = 1000;
    odd.WindowHeight = 700;
    PauseMenu other(odd);
    other.Open();
    Keys(other, {"Down", "Return", "Down", "Down", "Right"});
    EXPECT_EQ(other.settings().WindowWidth, 540);

    // Escape goes back a page, to the row it came from.
    EXPECT_EQ(menu.Key("Escape"), Outcome::None);
    EXPECT_EQ(menu.page(), Page::Main);
    EXPECT_EQ(menu.focus(), 1);
    Keys(menu, {"Return"});
    EXPECT_EQ(menu.page(), Page::Settings);
    EXPECT_EQ(Keys(menu, {"Up", "Return"}), Outcome::None) << "Back is the last row";
    EXPECT_EQ(menu.page(), Page::Main);
    menu.Open();
    EXPECT_EQ(menu.focus(), 0) << "opening again starts on Resume";
}

// Smoothing steps off, 2x, 4x round; the default shows as what it means on this renderer.
TEST(PauseMenu, SmoothingStepsThroughItsChoicesFromTheDefault) {
    for (const bool software : {true, false}) {
        PauseMenu menu;
        menu.SetSoftwareRenderer(software);
        menu.Open();
        Keys(menu, {"Down", "Return"});
        const int row = menu.Find("Smoothing");
        ASSERT_GT(row, 0);
        EXPECT_EQ(menu.Rows()[static_cast<size_t>(row)].Value, software ? "Off" : "4\xc3\x97");
        EXPECT_EQ(menu.Rows()[static_cast<size_t>(menu.Find("Back"))].Label, "Back") << "still the last row";
        for (int i = 0; i < row; ++i) menu.Key("Down");
        std::vector<int> seen;
        for (int i = 0; i < 3; ++i) {
            menu.Key(i == 1 ? "Return" : "Right");
            seen.push_back(menu.settings().Multisampling);
        }
        EXPECT_EQ(seen, software ? (std::vector<int>{2, 4, 0}) : (std::vector<int>{0, 2, 4}));
        EXPECT_TRUE(menu.TakeChange());
        menu.Key("Left");
        EXPECT_EQ(menu.settings().Multisampling, software ? 4 : 2) << "Left goes the other way";
    }
}

TEST(PauseMenu, WalkKeysAreRebound) {
    PauseMenu menu;
    menu.Open();
    Keys(menu, {"Down", "Return"});
    const int up = menu.Find("Walk up"), left = menu.Find("Walk left");
    for (int i = 0; i < up; ++i) menu.Key("Down");
    menu.Key("Return");
    ASSERT_EQ(menu.page(), Page::KeyWait);
    EXPECT_EQ(menu.Rows()[static_cast<size_t>(up)].Value, "press a key");

    // Keys the game keeps are refused, and the menu waits on.
    for (const char* kept : {"Return", "Up", "Left"}) {
        menu.Key(kept);
        EXPECT_EQ(menu.page(), Page::KeyWait) << kept;
    }
    EXPECT_FALSE(menu.TakeChange());
    menu.Key("I");
    EXPECT_EQ(menu.page(), Page::Settings);
    EXPECT_EQ(menu.settings().WalkKey(WalkDirection::Up), "I");
    EXPECT_TRUE(menu.TakeChange());
    EXPECT_EQ(menu.Rows()[static_cast<size_t>(up)].Value, "I");

    // A key that walks another way swaps with this one: no key walks two ways, none is lost.
    menu.Key("Down");
    ASSERT_EQ(menu.focus(), left);
    Keys(menu, {"Return", "I"});
    EXPECT_EQ(menu.settings().WalkKeys, (std::array<std::string, kWalkDirections>{"A", "I", "S", "D"}));

    // Escape while waiting keeps the key and stays in the settings.
    Keys(menu, {"Return", "Escape"});
    EXPECT_EQ(menu.page(), Page::Settings);
    EXPECT_EQ(menu.settings().WalkKey(WalkDirection::Left), "I");
}

TEST(PauseMenu, TapsChooseRowsStepValuesAndOffThePanelResume) {
    PauseMenu menu;
    menu.SetScreen(540, 960);
    menu.Open();
    EXPECT_EQ(menu.Tap({5, 5}), Outcome::Resume) << "off the panel";
    std::vector<PauseMenu::Row> rows = menu.Rows();
    EXPECT_EQ(menu.Tap(RowOf(rows, menu, "Quit").Rect.Center()), Outcome::Quit);
    menu.Tap(RowOf(rows, menu, "Settings").Rect.Center());
    ASSERT_EQ(menu.page(), Page::Settings);

    rows = menu.Rows();
    const PauseMenu::Row& effects = RowOf(rows, menu, "Effects");
    menu.Tap(effects.Less.Center());
    menu.Tap(effects.Less.Center());
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 0.8f);
    menu.Tap(effects.More.Center());
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 0.9f);
    EXPECT_EQ(menu.focus(), menu.Find("Effects"));
    menu.Tap({effects.Rect.x + 10, effects.Rect.Center().y});
    EXPECT_FLOAT_EQ(menu.settings().EffectsVolume, 0.9f) << "a volume's label does nothing";

    menu.Tap(RowOf(rows, menu, "Window").More.Center());
    EXPECT_EQ(menu.settings().WindowWidth, 720);

    // A tap on a key row waits for a key; a tap elsewhere on the panel gives up waiting.
    menu.Tap(RowOf(rows, menu, "Walk down").Rect.Center());
    EXPECT_EQ(menu.page(), Page::KeyWait);
    menu.Tap(menu.Panel().Center() + Vec2{0, menu.Panel().height * 0.49f});  // the title
    EXPECT_EQ(menu.page(), Page::Settings);

    // The pointer going over a row chooses it.
    menu.Hover(RowOf(rows, menu, "Music").Rect.Center());
    EXPECT_EQ(menu.focus(), menu.Find("Music"));
    menu.Tap(RowOf(rows, menu, "Back").Rect.Center());
    EXPECT_EQ(menu.page(), Page::Main);
}

// The Window row shows the window as it is, not the size the settings file asks for (a run's
// --window, a resized window), and steps on from there.
TEST(PauseMenu, TheWindowRowShowsTheWindowsRealSize) {
    PauseMenu menu;  // the file's 540 x 960
    menu.SetScreen(1280, 720);
    menu.SetWindowSize(1280, 720);
    menu.Open();
    menu.Tap(RowOf(menu.Rows(), menu, "Settings").Rect.Center());
    ASSERT_EQ(menu.page(), Page::Settings);
    std::vector<PauseMenu::Row> rows = menu.Rows();
    EXPECT_EQ(RowOf(rows, menu, "Window").Value, "1280 \xc3\x97 720");
    menu.Tap(RowOf(rows, menu, "Window").More.Center());
    EXPECT_EQ(menu.settings().WindowWidth, 1920) << "the size after the real one";
    EXPECT_EQ(menu.settings().WindowHeight, 1080);
}

// At a phone's size and a desktop window's, both pages fit the screen, rows stand apart with
// room for their words, and the words are large enough to read.
TEST(PauseMenu, ReadableLayoutAtPhoneAndDesktopSizes) {
    for (auto [w, h] :
         {std::pair{540, 960}, std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{720, 1280}}) {
        PauseMenu menu;
        menu.SetScreen(w, h);
        menu.Open();
        for (int page = 0; page < 2; ++page) {
            const ScreenRect panel = menu.Panel();
            const std::string at =
                std::to_string(w) + "x" + std::to_string(h) + " page " + std::to_string(page);
            EXPECT_GE(panel.x, 0) << at;
            EXPECT_GE(panel.y, 0) << at;
            EXPECT_LE(panel.x + panel.width, static_cast<float>(w)) << at;
            EXPECT_LE(panel.y + panel.height, static_cast<float>(h)) << at;
            const std::vector<PauseMenu::Row> rows = menu.Rows();
            for (size_t i = 0; i < rows.size(); ++i) {
                const PauseMenu::Row& r = rows[i];
                EXPECT_TRUE(panel.Contains({r.Rect.x, r.Rect.y}) &&
                            panel.Contains({r.Rect.x + r.Rect.width, r.Rect.y + r.Rect.height}))
                    << at << " " << r.Label;
                EXPECT_GE(r.Rect.height, 40) << at << ": a row is a finger's height";
                if (i > 0) {
                    EXPECT_LT(r.Rect.y + r.Rect.height, rows[i - 1].Rect.y) << at << ": rows apart";
                }
                if (r.Less.width > 0) {
                    EXPECT_GT(r.Less.x, r.Rect.x + r.Rect.width * 0.3f) << at << ": room for the label";
                    EXPECT_GT(r.More.x - (r.Less.x + r.Less.width), r.Rect.width * 0.3f)
                        << at << ": room for the value";
                    EXPECT_LE(r.More.x + r.More.width, r.Rect.x + r.Rect.width) << at;
                }
            }
            std::vector<HudShape> shapes;
            menu.Build(shapes);
            int words = 0;
            for (const HudShape& s : shapes)
                if (s.Type == HudShape::Kind::Text) {
                    ++words;
                    EXPECT_GE(s.PixelSize, 16) << at << ": \"" << s.Value << "\"";
                }
            EXPECT_GT(words, static_cast<int>(rows.size())) << at << ": a title and every row's words";
            menu.Key("Down");
            menu.Key("Return");  // to the settings
        }
        // The pause button sits in the screen's top right, below the HUD's counters.
        const ScreenRect b = PauseMenu::PauseButton(w, h);
        EXPECT_GE(b.width, 44) << "a finger's width";
        EXPECT_LE(b.x + b.width, static_cast<float>(w));
        EXPECT_GT(b.x, static_cast<float>(w) * 0.75f);
        EXPECT_GT(b.y, static_cast<float>(h) * 2 / 3);
        // The counters' bar ends about 150 reference units below the top (the HUD's scale).
        const float hud = UiScaleFor(w, h);
        EXPECT_LE(b.y + b.height, static_cast<float>(h) - 150 * hud);
    }
}

}  // namespace
}  // namespace bh
