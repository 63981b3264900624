/*
 * Checks how settings pass between a Settings value, JSON text and a file on disk. ParseSettings
 * and FormatSettings work on text and gather faults in a list of problems; LoadSettings and
 * SaveSettings work on files, and a load folds what went wrong into a one-line Report. Three
 * outcomes are told apart: bad values in a readable file are corrected in memory and the file
 * stays, a file that does not parse to an object is moved aside and replaced by defaults, and a
 * path that is no regular file or is too large is left alone.
 */
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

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

// Walk keys are listed in the order up, left, down, right. The effects volume of 0 also serves to
// check that a whole number is still written with its decimal point.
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
    // Unknown values are held as raw JSON text, so true is four letters without quotes of its own
    // and the nested object keeps its inner quotes. That is what lets them be written back
    // unchanged.
    s.Unknown = {{"colour_blind", "true"}, {"zoom", "{\"level\":2}"}};
    std::vector<std::string> problems;
    std::optional<Settings> back = ParseSettings(FormatSettings(s), problems);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->SameAs(s));
    EXPECT_EQ(back->Unknown, s.Unknown);
    ASSERT_EQ(problems.size(), 1u) << "the unknown keys are told together: " << Joined(problems);
    EXPECT_EQ(problems[0],
              "\"colour_blind\", \"zoom\" are no settings of this game, they are kept as they are");

    // Readable: one key a line, the names as the header documents them.
    const std::string text = FormatSettings(Unusual());
    // walk_right has no comma after it because it is the last key here, which holds while no
    // unknown keys are written. Hence the text comes from a fresh Unusual() and not from s.
    EXPECT_NE(text.find("\n  \"effects_volume\": 0.0,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  \"walk_right\": \"Space\"\n"), std::string::npos) << text;
    // The nearest float to 0.8 is about 0.800000012, so writing it as a plain double would show
    // digits nobody chose.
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

// A broken file gives defaults in memory, one line of report and the old text under the same name
// with `.broken` added. Valid JSON whose top value is an array or a string counts as broken too,
// and the report names the kind found.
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
        // A fresh folder for each case keeps the `.broken` name free; a second broken file in the
        // same folder would be kept under a numbered name.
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

// Two rules are at work. A number outside its range goes to the nearer bound, so a volume of 7
// becomes 1 and a width of 10 becomes 64, while a value of the wrong kind, such as "loud" for a
// volume or 640.5 for a width, gives way to the default.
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
        // Smoothing reads as the default (which the renderer makes out) unless it is one of three.
        {R"({"multisampling": "8x"})", Settings{}, "multisampling \"8x\" is not off, 2x or 4x"},
        {R"({"multisampling": 4})", Settings{}, "multisampling 4 is not off"},
        // Two ways on one key: the later one goes back to its own key, or to none if that is taken.
        {R"({"walk_down": "w"})", Settings{}, "walk_down \"W\" walks another way already, \"S\" is used"},
        {R"({"walk_up": "S"})", with([](Settings& s) {
             // Up comes first and takes S, the default key for down. Down has S as its own key to
             // go back to, finds it taken and ends with an empty name, although the file says
             // nothing about it.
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
            "fullscreen": true, "walk_up": "i", "walk_left": "space", "walk_down": "Keypad 5", "walk_right": "L",
            "multisampling": "2x"})",
        problems);
    ASSERT_TRUE(s);
    EXPECT_EQ(problems, std::vector<std::string>{});
    // effects_volume is 1 in the text but is not set here, so the comparison rests on 1 being its
    // default.
    Settings want;
    want.MusicVolume = 0;
    want.WindowWidth = 800;
    want.WindowHeight = 600;
    want.Fullscreen = true;
    want.WalkKeys = {"I", "Space", "Keypad 5", "L"};
    want.Multisampling = 2;
    EXPECT_TRUE(s->SameAs(want)) << FormatSettings(*s);
    EXPECT_NE(FormatSettings(*s).find("\"multisampling\": \"2x\""), std::string::npos) << FormatSettings(*s);
    // The default is off in software and 4 samples on a graphics card; it is not written down,
    // so a file carried to another machine takes that machine's default.
    EXPECT_EQ(Settings{}.Samples(/*softwareRenderer=*/true), 0);
    EXPECT_EQ(Settings{}.Samples(/*softwareRenderer=*/false), 4);
    EXPECT_EQ(want.Samples(false), 2);
    EXPECT_EQ(FormatSettings(Settings{}).find("multisampling"), std::string::npos);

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

TEST(SettingsFile, HostileValuesAreToldInOneLineAndNeverCrashOrHang) {
    // Each case reads to a settings value and one short problem, or to a broken file moved aside.
    struct Case {
        const char* name;
        std::string text;
        bool broken;
        const char* says;
    };
    // Without a depth limit, a parser that calls itself for each bracket could run out of stack
    // here. The text is used both under an unknown key and as the top value, because the limit has
    // to hold for keys that mean nothing to the game as well.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Builds {"k0":1,"k1":1,...} up to k4999. The report names keys in text order, so k10 comes
    // before k2, and 5000 - 3 = 4997 are left to count.
    std::string manyKeys = "{";
    for (int i = 0; i < 5000; ++i)
        manyKeys += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":1";
    manyKeys += "}";
    // The sizes sit at the edges of 64-bit integers. 9223372036854775808 is 2^63, one more than a
    // signed value holds, and 2^64 - 1 read as signed would be -1 and go to 64 instead of 16384. A
    // number such as 1e400 does not fit a double at all, and there the file counts as broken
    // instead of the value being clamped.
    const Case cases[] = {
        {"a number beyond a double", R"({"music_volume": 1e400})", true, "not JSON"},
        {"an unknown key nested 100,000 deep", "{\"deep\": " + deep + "}", true, "nested deeper than"},
        {"the top value nested too deep", deep, true, "line 1: values nested deeper than 32 levels"},
        {"a size beyond int64 is the upper bound", R"({"window_width": 9223372036854775808})", false,
         "window_width 9223372036854775808 is not within 64..16384, 16384 is used"},
        {"a size of 2^64 - 1", R"({"window_height": 18446744073709551615})", false, "16384 is used"},
        {"a hugely negative size", R"({"window_width": -9223372036854775808})", false, "64 is used"},
        {"a key given twice", R"({"music_volume": 0.1, "music_volume": 0.2})", false,
         "\"music_volume\" is given twice, the last is used"},
        {"5000 unknown keys: three named, the rest counted", manyKeys, false,
         "\"k0\", \"k1\", \"k10\" and 4997 more are no settings of this game"},
        {"an unknown key with control characters stays on one line", "{\"a\\nb\\u0000\": 1}", false,
         "\"a\\nb\\u0000\" is no setting"},
        {"invalid UTF-8", "{\"walk_up\": \"\xff\xfe\"}", true, "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const auto file = dir.Write("settings.json", c.text);
        SettingsLoad load = LoadSettings(file);
        EXPECT_EQ(load.Report.find('\n'), std::string::npos) << "one line";
        // Caps the report's length, which would fail if the 100,000 brackets or the 5000 key names
        // were echoed in full.
        EXPECT_LT(load.Report.size(), 400u) << load.Report.substr(0, 400);
        EXPECT_NE(load.Report.find(DisplayPath(file)), std::string::npos) << load.Report;
        EXPECT_NE(load.Report.find(c.says), std::string::npos) << load.Report;
        EXPECT_EQ(!load.MovedTo.empty(), c.broken) << load.Report;
        if (c.broken) {
            EXPECT_EQ(testing::ReadFile(load.MovedTo.string()), c.text);
        }
    }
    std::vector<std::string> problems;
    std::optional<Settings> twice = ParseSettings(R"({"music_volume": 0.1, "music_volume": 0.2})", problems);
    ASSERT_TRUE(twice);
    EXPECT_FLOAT_EQ(twice->MusicVolume, 0.2f);
}

TEST(SettingsFile, WhatIsNotARegularFileIsToldAndLeftAloneAndTheDefaultsAreUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* says;
    };
    namespace fs = std::filesystem;
    // The kind of file has to be known before reading. /dev/zero and /dev/urandom have no end, and
    // opening a FIFO for reading normally waits until someone opens it for writing. The looped
    // link points at its own name, so it cannot be resolved and is reported as unreadable, without
    // a kind.
    const Case cases[] = {
        {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
         "is not a regular file (a device)"},
        {"a link to /dev/urandom", [](const fs::path& f) { fs::create_symlink("/dev/urandom", f); },
         "is not a regular file (a device)"},
        {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
         "is not a regular file (a FIFO)"},
        {"a directory", [](const fs::path& f) { fs::create_directories(f); }, "is a directory"},
        {"a link loop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, "cannot be read"},
        {"larger than 1 MiB",
         [](const fs::path& f) {
             // 2 << 20 is 2 MiB of filler inside well-formed JSON, so the size is the one reason
             // to refuse it.
             testing::WriteFile(f.string(), "{\"k\": \"" + std::string(2 << 20, 'x') + "\"}");
         },
         "is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const fs::path file = dir / "settings.json";
        c.make(file);
        SettingsLoad load = LoadSettings(file);
        EXPECT_TRUE(load.Value.SameAs(Settings{}));
        EXPECT_EQ(load.Report.find('\n'), std::string::npos) << load.Report;
        EXPECT_NE(load.Report.find("settings.json " + std::string(c.says)), std::string::npos) << load.Report;
        EXPECT_NE(load.Report.find("the defaults are used"), std::string::npos) << load.Report;
        EXPECT_TRUE(load.MovedTo.empty());
        // symlink_status looks at the name itself, so a moved link would be noticed even if its
        // target could not be reached.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file.string() + ".broken")));
    }
}

TEST(SettingsFile, EveryBrokenFileIsKeptAndWritingNeverFollowsALink) {
    testing::TempDir dir;
    const auto file = dir / "settings.json";
    // Each load moves the broken text away and leaves defaults in its place, which the next round
    // overwrites with new broken text.
    for (const char* text : {"first {", "second {", "third {"}) {
        testing::WriteFile(file.string(), text);
        EXPECT_FALSE(LoadSettings(file).MovedTo.empty());
    }
    // The first free name is taken: `.broken`, then `.broken-2` and `.broken-3`, so the oldest
    // copy is not overwritten.
    EXPECT_EQ(testing::ReadFile(file.string() + ".broken"), "first {");
    EXPECT_EQ(testing::ReadFile(file.string() + ".broken-2"), "second {");
    EXPECT_EQ(testing::ReadFile(file.string() + ".broken-3"), "third {");

    // A link planted where the temporary goes is replaced, its target untouched.
    const auto target = dir.Write("elsewhere.txt", "mine");
    // Saving goes through this `.new` name. Opening it for writing in the ordinary way would
    // follow the link and overwrite elsewhere.txt.
    std::filesystem::create_symlink(target, file.string() + ".new");
    std::string why;
    ASSERT_TRUE(SaveSettings(file, Unusual(), why)) << why;
    EXPECT_EQ(testing::ReadFile(target.string()), "mine");
    EXPECT_TRUE(LoadSettings(file).Value.SameAs(Unusual()));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file.string() + ".new")));
}

TEST(SettingsFile, LivesInTheUsersConfigFolder) {
    {
        // Each case has a block of its own, so its variables go out of scope before the next one
        // sets them.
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
    // Keys such as Up and Escape belong to the menu, and "left" shows that case makes no
    // difference to that. An empty name is refused as well, although a direction left without a
    // key is stored as one.
    for (const char* no : {"Escape", "Return", "Keypad Enter", "Up", "left", "", "Nonsense"})
        EXPECT_FALSE(UsableWalkKey(no)) << no;
}

}  // namespace
}  // namespace bh
