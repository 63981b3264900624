#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/app/Settings.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace bh {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

using testing::ScopedEnv;

Settings Unusual() {
    Settings s;
    s.MusicVolume = 0.3f;
    s.EffectsVolume = 0.0f;
    s.WindowWidth = 1280;
    s.WindowHeight = 720;
    s.Fullscreen = true;
    s.WalkKeys = {"I", "J", "K", "Space"};
    s.Ads = "off";
    return s;
}

TEST(SettingsFile, RoundTripsThroughTextAndDiskKeepingKeysItDoesNotKnow) {
    Settings s = Unusual();
    s.Unknown = {{"colour_blind", "true"}, {"zoom", "{\"level\":2}"}};
    std::vector<std::string> problems;
    std::optional<Settings> back = ParseSettings(FormatSettings(s), problems);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->SameAs(s));
    EXPECT_EQ(back->Unknown, s.Unknown);
    EXPECT_EQ(problems.size(), 2u) << "each unknown key is told: " << Joined(problems);

    // Readable: one key a line, the names as the header documents them.
    const std::string text = FormatSettings(Unusual());
    EXPECT_NE(text.find("\n  \"effects_volume\": 0.0,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  \"walk_right\": \"Space\"\n"), std::string::npos) << text;
    EXPECT_NE(FormatSettings(Settings{}).find("\"music_volume\": 0.8,"), std::string::npos)
        << "a float's last digits are not written";

    testing::TempDir dir;
    const auto file = dir / "deep/folder/settings.json";
    std::string why;
    ASSERT_TRUE(SaveSettings(file, s, why)) << why;
    EXPECT_FALSE(testing::Exists(file.string() + ".new")) << "the temporary file is gone";
    SettingsLoad load = LoadSettings(file);
    EXPECT_TRUE(load.Value.SameAs(s));
    EXPECT_EQ(load.Value.Unknown, s.Unknown);
    EXPECT_TRUE(load.MovedTo.empty());
    EXPECT_NE(load.Report.find("colour_blind"), std::string::npos) << load.Report;

    // No file at all: the defaults, nothing said, nothing written.
    SettingsLoad none = LoadSettings(dir / "none/settings.json");
    EXPECT_TRUE(none.Value.SameAs(Settings{}));
    EXPECT_EQ(none.Report, "");
    EXPECT_FALSE(testing::Exists((dir / "none").string()));
}

TEST(SettingsFile, ABrokenFileIsToldInOneLineKeptAsideAndReplacedByTheDefaults) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\"music_volume\": 0.5,", "not JSON"},
        {"", "not JSON"},
        {"[0.5, 1]", "array"},
        {"\"loud\"", "string"},
        {"{\"music_volume\": 0.5} trailing", "not JSON"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const auto file = dir.Write("bridgehead/settings.json", c.text);
        SettingsLoad load = LoadSettings(file);
        EXPECT_TRUE(load.Value.SameAs(Settings{})) << c.text;
        EXPECT_EQ(load.Report.find('\n'), std::string::npos) << "one line: " << load.Report;
        EXPECT_NE(load.Report.find("settings.json"), std::string::npos) << load.Report;
        EXPECT_NE(load.Report.find("broken"), std::string::npos) << load.Report;
        EXPECT_NE(load.Report.find(c.says), std::string::npos) << load.Report;
        EXPECT_NE(load.Report.find("settings.json.broken"), std::string::npos)
            << "says where it went: " << load.Report;
        EXPECT_EQ(load.MovedTo, file.string() + ".broken");
        EXPECT_EQ(testing::ReadFile(file.string() + ".broken"), c.text) << "kept as it was";
        // The defaults stand in its place, and read back without a word.
        SettingsLoad again = LoadSettings(file);
        EXPECT_TRUE(again.Value.SameAs(Settings{}));
        EXPECT_EQ(again.Report, "") << again.Report;
    }
}

TEST(SettingsFile, ValuesOfTheWrongKindOrOutOfRangeTakeTheNearestGoodValue) {
    struct Case {
        const char* text;
        Settings want;
        const char* says;  // in the one problem told
    };
    auto with = [](auto change) {
        Settings s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {R"({"effects_volume": 7})", with([](Settings& s) { s.EffectsVolume = 1; }),
         "effects_volume 7 is not within 0..1"},
        {R"({"music_volume": -0.5})", with([](Settings& s) { s.MusicVolume = 0; }), "music_volume -0.5"},
        {R"({"music_volume": "loud"})", Settings{}, "music_volume is not a number"},
        {R"({"window_width": 10})", with([](Settings& s) { s.WindowWidth = 64; }), "window_width 10"},
        {R"({"window_height": 99999})", with([](Settings& s) { s.WindowHeight = 16384; }),
         "window_height 99999"},
        {R"({"window_width": 640.5})", Settings{}, "window_width is not a whole number"},
        {R"({"fullscreen": "yes"})", Settings{}, "fullscreen is not true or false"},
        {R"({"walk_up": "Escape"})", Settings{}, "walk_up \"Escape\" is no key that can walk"},
        {R"({"walk_left": "Left"})", Settings{}, "walk_left \"Left\""},
        {R"({"walk_left": "NoSuchKey"})", Settings{}, "NoSuchKey"},
        {R"({"walk_right": 5})", Settings{}, "walk_right 5"},
        // Two ways on one key: the later one goes back to its own key, or to none if that is taken.
        {R"({"walk_down": "w"})", Settings{}, "walk_down \"W\" walks another way already, \"S\" is used"},
        {R"({"walk_up": "S"})", with([](Settings& s) {
             s.WalkKeys = {"S", "A", "", "D"};
         }),
         "walk_down \"S\" walks another way already, it is left without a key"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        std::optional<Settings> s = ParseSettings(c.text, problems);
        ASSERT_TRUE(s) << c.text;
        EXPECT_TRUE(s->SameAs(c.want)) << c.text << " -> " << FormatSettings(*s);
        ASSERT_EQ(problems.size(), 1u) << c.text << ": " << Joined(problems);
        EXPECT_NE(problems[0].find(c.says), std::string::npos) << c.text << ": " << problems[0];
    }

    // Good values of every kind are taken as written, key names in the window's spelling.
    std::vector<std::string> problems;
    std::optional<Settings> s = ParseSettings(
        R"({"music_volume": 0, "effects_volume": 1, "window_width": 800, "window_height": 600,
            "fullscreen": true, "walk_up": "i", "walk_left": "space", "walk_down": "Keypad 5", "walk_right": "L"})",
        problems);
    ASSERT_TRUE(s);
    EXPECT_EQ(problems, std::vector<std::string>{});
    Settings want;
    want.MusicVolume = 0;
    want.WindowWidth = 800;
    want.WindowHeight = 600;
    want.Fullscreen = true;
    want.WalkKeys = {"I", "Space", "Keypad 5", "L"};
    EXPECT_TRUE(s->SameAs(want)) << FormatSettings(*s);

    // Out-of-range values in a file are told in one line with the file's name; the file stays.
    testing::TempDir dir;
    const std::string text = R"({"effects_volume": 7, "walk_up": "Escape", "shiny": 1})";
    const auto file = dir.Write("settings.json", text);
    SettingsLoad load = LoadSettings(file);
    EXPECT_EQ(load.Report.find('\n'), std::string::npos) << load.Report;
    EXPECT_NE(load.Report.find("settings.json: "), std::string::npos) << load.Report;
    for (const char* part : {"effects_volume", "walk_up", "shiny"})
        EXPECT_NE(load.Report.find(part), std::string::npos) << part << " in " << load.Report;
    EXPECT_EQ(testing::ReadFile(file.string()), text);
    EXPECT_TRUE(load.MovedTo.empty());
}

TEST(SettingsFile, LivesInTheUsersConfigFolder) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/somewhere/config");
        std::string why;
        EXPECT_EQ(DefaultSettingsPath(why),
                  std::filesystem::path("/somewhere/config/bridgehead/settings.json"));
    }
    {
        // A relative XDG_CONFIG_HOME does not count, as the XDG rules say.
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
        ScopedEnv home("HOME", "/home/player");
        std::string why;
        EXPECT_EQ(DefaultSettingsPath(why),
                  std::filesystem::path("/home/player/.config/bridgehead/settings.json"));
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv home("HOME", "/home/player");
        std::string why;
        EXPECT_EQ(DefaultSettingsPath(why),
                  std::filesystem::path("/home/player/.config/bridgehead/settings.json"));
    }
}

TEST(SettingsFile, WalkKeysMustBeKeysTheMenuDoesNotKeep) {
    for (const char* yes : {"W", "w", "Space", "Keypad 8", "F5", "Right Shift"})
        EXPECT_TRUE(UsableWalkKey(yes)) << yes;
    for (const char* no : {"Escape", "Return", "Keypad Enter", "Up", "left", "", "Nonsense"})
        EXPECT_FALSE(UsableWalkKey(no)) << no;
}

}  // namespace
}  // namespace bh
