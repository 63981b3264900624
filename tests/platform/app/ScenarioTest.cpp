/*
 * Checks scenario scripts from text to exit status. ParseScenario turns text into commands, plus
 * seeds for the save, or into an error with a line number; ReadScenarioFile decides beforehand
 * whether a path may be read. RunScenario then drives parsed commands against FakeHost, a game
 * counted in frames, whose money, coin count and restarts serve as the evidence for each run.
 * Status 0 means the script held, 1 that a check or action in it failed, and 2 that it could not
 * be read, parsed or restarted. Messages are mostly compared whole, so a change of wording in the
 * parser or runner shows up here.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/app/App.h"
#include "platform/app/Scenario.h"

#include "support/TempDir.h"

namespace bh {
namespace {

TEST(ScenarioParse, CommandsCommentsAndQuotedNames) {
    auto p = ParseScenario(
        "# buy the first plot\n"
        "\n"
        "wait 1.5\n"
        "stick 0 -1 2   # walk south\n"
        "goto \"Island 2/Market\" 2\n"
        "goto Stone\n"
        "press \"Button Sell\"\n"
        "tap 0.5 0.25\n"
        "until key Money >= 10 timeout 12\n"
        "until label TextMoney == \"1.5k\"\n"
        "expect object \"Island 1\" inactive\n"
        "expect near Market 3\n"
        "restart\n"
        "crash\n");
    ASSERT_EQ(p.errorLine, 0) << p.error;
    // Fatal on purpose: the checks below index up to commands[11] and would read past the end of a
    // shorter list.
    ASSERT_EQ(p.commands.size(), 12u);
    using K = ScenarioCommand::Kind;
    EXPECT_EQ(p.commands[0].kind, K::Wait);
    EXPECT_EQ(p.commands[0].line, 3);
    EXPECT_DOUBLE_EQ(p.commands[0].seconds, 1.5);
    // Index 1 is the stick line. Its trailing comment must not be taken for further arguments.
    EXPECT_FLOAT_EQ(p.commands[1].y, -1.0f);
    EXPECT_EQ(p.commands[2].name, "Island 2/Market");
    EXPECT_FLOAT_EQ(p.commands[2].distance, 2.0f);
    EXPECT_FLOAT_EQ(p.commands[3].distance, 1.0f) << "goto's default distance";
    EXPECT_EQ(p.commands[4].name, "Button Sell");
    // An until keeps its timeout in the same seconds field that holds the length of a wait.
    EXPECT_DOUBLE_EQ(p.commands[6].seconds, 12.0);
    EXPECT_EQ(p.commands[6].expr.op, CompareOp::Ge);
    EXPECT_EQ(p.commands[7].expr.value, "1.5k");
    // The word `inactive` is stored as active = false, the state the check asks for, so one field
    // serves both words.
    EXPECT_FALSE(p.commands[8].expr.active);
    EXPECT_FLOAT_EQ(p.commands[9].expr.distance, 3.0f);
    EXPECT_EQ(p.commands[11].kind, K::Crash);
}

TEST(ScenarioParse, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
        // Matched as a substring, so the rest of the message may change without breaking the case.
        const char* says;
    };
    const Case cases[] = {
        {"wiat 1", 1, "unknown command 'wiat'"},
        {"wait\n", 1, "wait SECONDS"},
        {"# ok\nwait -1", 2, "wait SECONDS"},
        {"stick 2 0 1", 1, "-1..1"},
        {"tap 0.5", 1, "tap X Y"},
        {"press \"Button", 1, "not closed"},
        {"until key Money => 3", 1, "unknown comparison '=>'"},
        {"expect label A != \"x\"", 1, "label NAME =="},
        {"expect object A visible", 1, "active|inactive"},
        {"until near A far", 1, "near NAME DISTANCE"},
        {"wait 1\n\nexpect color A", 3, "unknown expression 'color'"},
        {"until key A == 1 timeout never", 1, "timeout SECONDS"},
        {"restart now", 1, "takes nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = ParseScenario(c.text);
        EXPECT_EQ(p.errorLine, c.line);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
        EXPECT_TRUE(p.commands.empty());
        EXPECT_TRUE(p.seeds.empty());
    }
}

TEST(ScenarioParse, DurationsAndDistancesOutOfRangeAreParseErrors) {
    struct Case {
        const char* text;
        int line;  // 0: parses
        const char* says;
    };
    const Case cases[] = {
        {"wait 2e17", 1, "wait SECONDS ('2e17' is out of range: 0 to 86400 s of game time)"},
        {"wait 86400.5", 1, "out of range"},
        {"wait 1e400", 1, "out of range"},  // beyond a double: not mistaken for a word
        {"wait inf", 1, "out of range"},
        {"wait nan", 1, "out of range"},
        {"wait -0.001", 1, "out of range"},
        {"# long\nuntil key A == 1 timeout 1e300", 2, "timeout SECONDS ('1e300' is out of range"},
        {"until key A == 1 timeout -inf", 1, "timeout SECONDS"},
        {"stick 0 1 1e9", 1, "stick X Y SECONDS"},
        {"goto A 1e300", 1, "goto [nearest] NAME [DISTANCE] ('1e300' is out of range: 0 to 100000)"},
        {"expect near A 1e39", 1, "near NAME DISTANCE"},
        {"expect near 1e39 0 1", 1, "near NAME DISTANCE"},
        {"expect near (0, -1e300) 1", 1, "near NAME DISTANCE"},
        {"expect object Market#99999999999 active", 1, "to 2147483647"},
        {"wait 86400\nstick 1 -1 0\nuntil key A == 1 timeout 86400\ngoto A 100000\nexpect near -100000 "
         "100000 0",
         0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = ParseScenario(c.text);
        EXPECT_EQ(p.errorLine, c.line);
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    }
}

// Script files made in the test: what is not a small regular file is refused by its kind before
// anything is read from it, so a directory, a pipe or a device neither throws, hangs nor fills
// the memory.
TEST(ScenarioFile, WhatIsNotASmallRegularFileIsRefusedByItsKind) {
    testing::TempDir tmp;
    // "wait 1" and its newline make the 7 bytes that the first two cases expect, read directly and
    // through the link.
    const std::string ok = tmp.Write("ok.txt", "wait 1\n").string();
    std::filesystem::create_directory(tmp.File("folder"));
    // A plain open of a pipe for reading blocks until someone writes to it, and nobody does here,
    // so the kind has to be settled before the file is opened or this test would hang.
    ASSERT_EQ(::mkfifo(tmp.File("pipe").c_str(), 0600), 0);
    // Links are judged by what they point to: this one is read like its target, and the next is
    // refused as a directory.
    std::filesystem::create_symlink(ok, tmp.File("link.txt"));
    std::filesystem::create_symlink(tmp.File("folder"), tmp.File("link-to-folder"));
    // At the limit a script is read; one byte more and it is not.
    std::string full(kMaxScenarioBytes, '#');
    // Overwrites the last '#' instead of appending, so the size stays exactly kMaxScenarioBytes.
    // The content is one huge comment line.
    full.back() = '\n';
    testing::WriteFile(tmp.File("full.txt"), full);
    testing::WriteFile(tmp.File("over.txt"), full + "x");
    struct Case {
        std::string path;
        const char* refused;  // nullptr: read
        size_t bytes = 0;
    };
    const Case cases[] = {
        {ok, nullptr, 7},
        {tmp.File("link.txt"), nullptr, 7},
        {tmp.File("full.txt"), nullptr, kMaxScenarioBytes},
        {tmp.File("folder"), "is a directory"},
        {tmp.File("link-to-folder"), "is a directory"},
        {tmp.File("pipe"), "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {"/dev/null", "is not a regular file"},
        {tmp.File("over.txt"), "is larger than 1 MiB, the most a script may hold"},
        {tmp.File("nowhere.txt"), "cannot read the script (No such file or directory)"},
        {"", "is an empty file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts out filled so that the emptiness check below proves a refusal clears the caller's
        // string, rather than finding it untouched.
        std::string text = "left over";
        auto refused = ReadScenarioFile(c.path, text);
        if (!c.refused) {
            // The dereference is evaluated only if the comparison fails, and then there is a value
            // to show.
            EXPECT_EQ(refused, std::nullopt) << *refused;
            EXPECT_EQ(text.size(), c.bytes);
            continue;
        }
        // Fatal, because the next line dereferences the result.
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, c.refused);
        EXPECT_TRUE(text.empty());
        // The program says so in one line naming the file, with status 2, before any level.
        if (c.path.empty()) continue;  // an empty --script is refused with the options, below
        std::ostringstream out, err;
        // The same refusal through the program's entry point: the reason returned above must come
        // out on the error stream behind the program name and the path.
        int status = RunMain({"--headless", "--save", tmp.File("save.db"), "--script", c.path}, {}, out, err);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err.str(), "bridgehead: " + c.path + ": " + c.refused + "\n");
        EXPECT_FALSE(testing::Exists(tmp.File("save.db"))) << "refused before the save is opened";
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunMain({"--headless", "--script", ""}, {}, out, err), 2);
    EXPECT_EQ(err.str(), "bridgehead: --script wants a file name, not an empty one\n");
}

// Control bytes are written as \xNN so that a script cannot break a message into several lines or
// send escape sequences to a terminal. The bytes of ü and ï lie above that range and pass through
// as they are.
TEST(ScenarioFile, MessagesStayOneLineWhateverTheBytes) {
    EXPECT_EQ(PrintableLine("plain: text, tabs\tand ünïcode"), "plain: text, tabs\\x09and ünïcode");
    // The length is given because the text holds a NUL: built from the bare literal, the string
    // would end after "a". Recount the 11 bytes when editing it.
    EXPECT_EQ(PrintableLine(std::string("a\0b\nc\x1b[2Jd\x7f", 11)), "a\\x00b\\x0ac\\x1b[2Jd\\x7f");
    testing::TempDir tmp;
    // Again an explicit length, 7 bytes for the first line and 9 for the second. The NUL sits
    // inside the command word, and the message must quote the word past it rather than stop at
    // "wa".
    testing::WriteFile(tmp.File("nul.txt"), std::string("wait 1\nwa\0it\x1b 1\n", 16));
    std::ostringstream out, err;
    EXPECT_EQ(RunMain({"--headless", "--script", tmp.File("nul.txt")}, {}, out, err), 2);
    EXPECT_EQ(err.str(), "bridgehead: " + tmp.File("nul.txt") + ":2: unknown command 'wa\\x00it\\x1b'\n");
}

TEST(ScenarioParse, NewExpressionsReadBackAsWritten) {
    // Each line as the failure message shows it: names quoted when they hold a space, match
    // numbers kept, colours in full, points in brackets.
    struct Case {
        const char* line;
        const char* shown;
    };
    // The shown text is a normal form, not an echo. Colours gain an alpha of ff and the tolerance
    // of 0.02 used when none is given, `blue` becomes its hex digits, and the three ways to write
    // the point (3, -4.5) come out the same. A timeout is left out because it belongs to the
    // command, not to the expression.
    const Case cases[] = {
        {"expect key Money present", "key Money present"},
        {"expect key Money absent", "key Money absent"},
        {"expect key Money == $m0", "key Money == $m0"},
        {"expect key Money >= $m0+10", "key Money >= $m0+10"},
        {"expect key Money unchanged since m0", "key Money unchanged since m0"},
        {"expect key Money changed since m0", "key Money changed since m0"},
        {"expect label Text_Money == $m0", "label Text_Money == $m0"},
        {"expect label Text_Money absent", "label Text_Money absent"},
        {"expect object \"Island 0/Plot Tower\"#2 active", "object \"Island 0/Plot Tower\"#2 active"},
        {"expect object Market#12 absent", "object Market#12 absent"},
        {"expect object ObjectWorld0154 inactive", "object ObjectWorld0154 inactive"},
        {"expect visible \"Island 0/Plot Tower\"#3", "visible \"Island 0/Plot Tower\"#3"},
        {"expect hidden Market", "hidden Market"},
        {"expect colour Border#2 == #ff0000", "colour Border#2 == #ff0000ff within 0.02"},
        {"expect colour Border != blue within 0.1", "colour Border != #0000ffff within 0.1"},
        {"expect colour Border == \"#10203040\"", "colour Border == #10203040 within 0.02"},
        {"expect near (3, -4.5) 2", "near (3, -4.5) 2"},
        {"expect near (3,-4.5) 2", "near (3, -4.5) 2"},
        {"expect near 3 -4.5 2", "near (3, -4.5) 2"},
        {"expect near \"Island 0/Market\"#1 2   # a comment", "near \"Island 0/Market\"#1 2"},
        {"expect sound Clip_Coins played", "sound Clip_Coins played"},
        {"expect sound Clip_Coins not played", "sound Clip_Coins not played"},
        {"expect camera follows \"Commander Player\"", "camera follows \"Commander Player\""},
        {"until object Boss#2 active timeout 5", "object Boss#2 active"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto p = ParseScenario(std::string("remember key Money as m0\n") + c.line);
        ASSERT_EQ(p.errorLine, 0) << p.error;
        ASSERT_EQ(p.commands.size(), 2u);
        EXPECT_EQ(p.commands[1].expr.Describe(), c.shown);
    }
    auto p = ParseScenario(
        "goto \"Island 0/Plot Tower\"#2 0.5\nexpect near 1 2 3\nrestart level content/levels/other");
    ASSERT_EQ(p.errorLine, 0) << p.error;
    EXPECT_EQ(p.commands[0].name, "Island 0/Plot Tower");
    // The match number is split from the quoted name and kept apart, so the name above carries no
    // "#2".
    EXPECT_EQ(p.commands[0].nth, 2);
    EXPECT_FLOAT_EQ(p.commands[0].distance, 0.5f);
    // Three bare numbers mean a point and a distance: in `near 1 2 3`, x is 1, z is 2 and the
    // distance is 3.
    EXPECT_TRUE(p.commands[1].expr.atPoint);
    EXPECT_FLOAT_EQ(p.commands[1].expr.z, 2.0f);
    EXPECT_EQ(p.commands[2].level, "content/levels/other");
}

TEST(ScenarioParse, SetLinesSeedTheSaveOnlyAtTheTop) {
    auto p = ParseScenario(
        "# seeds\nset Money int -5\n\nset Speed float 2.5\nset Owner text \"Big Boss\"\nwait 1\n");
    ASSERT_EQ(p.errorLine, 0) << p.error;
    ASSERT_EQ(p.seeds.size(), 3u);
    EXPECT_EQ(p.seeds[0].key, "Money");
    // The word after the key picks the stored type: int gives an int32_t, float a float and text a
    // string without its quotes.
    EXPECT_EQ(p.seeds[0].value, StoreValue(int32_t{-5}));
    EXPECT_EQ(p.seeds[1].value, StoreValue(2.5f));
    EXPECT_EQ(p.seeds[2].value, StoreValue(std::string("Big Boss")));
    EXPECT_EQ(p.seeds[2].line, 5);
    ASSERT_EQ(p.commands.size(), 1u) << "set lines are not commands";
}

TEST(ScenarioColour, HexAndNamedColours) {
    // Each pair of hex digits is divided by 255, so 80 becomes 128/255. With six digits the alpha
    // is 1; with eight the last pair sets it, as in the next check.
    EXPECT_EQ(ParseColour("#ff8000"), (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(ParseColour("#00000080"), (Color{0, 0, 0, 128 / 255.0f}));
    // The named grey is exactly 0.5, which no pair of hex digits gives: 7f is 127/255 and 80 is
    // 128/255.
    EXPECT_EQ(ParseColour("grey"), (Color{0.5f, 0.5f, 0.5f, 1}));
    // Wrong digit counts, digits that are not hex, a missing '#' and a capitalised name are all
    // refused rather than repaired.
    for (const char* bad : {"#ff80", "#gg0000", "ff0000", "#ff0000f", "Red", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ParseColour(bad), std::nullopt);
    }
    // 0.2 times 255 is 51, which is 33 in hex. Alpha is always written, even when it is 1.
    EXPECT_EQ(FormatColour({1, 0.2f, 0, 1}), "#ff3300ff");
    // Going from bytes to floats and back must return the same digits, so the formatting may not
    // lose a step to truncation.
    EXPECT_EQ(FormatColour(*ParseColour("#12345678")), "#12345678");
}

TEST(ScenarioCompare, ValuesCompareInTheKeysKind) {
    struct Case {
        const char* kind;
        const char* found;
        CompareOp op;
        const char* expected;
        // Nullopt means that no comparison was possible, which differs from false: "5.0" does not
        // read as an int, so asking whether 5 equals it has no answer. A float key does accept the
        // whole number "3".
        std::optional<bool> result;
    };
    const Case cases[] = {
        {"int", "10", CompareOp::Ge, "10", true},
        {"int", "9", CompareOp::Ge, "10", false},
        {"int", "100", CompareOp::Gt, "20", true},  // numbers, not text order
        {"int", "5", CompareOp::Eq, "5.0", std::nullopt},
        {"float", "0.1", CompareOp::Eq, "0.1", true},
        {"float", "2.5", CompareOp::Lt, "3", true},
        {"text", "Unlocked", CompareOp::Eq, "Unlocked", true},
        {"text", "Locked", CompareOp::Ne, "Unlocked", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.found + " vs " + c.expected);
        EXPECT_EQ(CompareValues(c.kind, c.found, c.op, c.expected), c.result);
    }
}

// A tiny game: money rises by one a second while the stick is held up; the coins ring on
// every whole coin; a boss shows up after a second.
class FakeHost : public ScenarioHost {
  public:
    // Counts from the creation of the host and is not reset by a restart. The tests reckon with 60
    // frames to a second.
    int frames = 0;
    float stickY = 0;
    double money = 0;
    int restarts = 0, crashes = 0;
    int coinsRung = 0;
    std::string level;
    std::vector<std::string> pressed;
    void StepFrame() override {
        ++frames;
        // Sixty additions of 1/60 can end a hair below 1, and truncation would then lose a whole
        // coin. The same small amount is added wherever money is read, so the ringing, Evaluate
        // and Read agree on the frame a coin is complete.
        int before = static_cast<int>(money + 1e-9);
        if (stickY > 0.5f) money += 1.0 / 60.0;
        // A frame adds 1/60 at most, so it can complete no more than one coin and a single
        // increment is enough.
        if (static_cast<int>(money + 1e-9) > before) ++coinsRung;
    }
    void SetStick(float, float y) override { stickY = y; }
    // A returned string is the reason for failure, which the runner puts behind the command in its
    // message; nullopt means the press worked.
    std::optional<std::string> Press(const std::string& name) override {
        if (name != "Button Sell") return "no active button of that name";
        pressed.push_back(name);
        return std::nullopt;
    }
    void Tap(float, float) override {}
    // Three stones; the third stands nearest.
    int NearestMatch(const std::string& name) override { return name == "Stone" ? 3 : 0; }
    // Keeps the match number the runner last passed, so a test can see which stone was chosen; -1
    // means no steering has happened yet.
    int steeredNth = -1;
    // The name picks the outcome: Nowhere is not found, Far is never reached, and anything else
    // arrives once the host has run 10 frames in total, not 10 frames since the goto began.
    GotoState SteerToward(const std::string& name, int nth, float) override {
        steeredNth = nth;
        if (name == "Nowhere") return GotoState::NotFound;
        if (name == "Far") return GotoState::Moving;
        return frames >= 10 ? GotoState::Arrived : GotoState::Moving;
    }
    Evaluation Evaluate(const ScenarioExpr& e) override {
        if (e.kind == ScenarioExpr::Kind::Object) {
            // The boss exists from frame 60. Until then the last field, true, marks the object as
            // missing for now, which lets an until go on waiting while an expect fails at once.
            if (e.name != "Boss" || frames < 60) return {false, "", "no object of that name", true};
            // Once there, the boss is always active, so a check for `inactive` does not hold and
            // reports "active" as what was found.
            return {e.active, "active", std::nullopt};
        }
        // Without the missing mark this error is final: an until stops on it instead of waiting
        // for its timeout.
        if (e.kind != ScenarioExpr::Kind::Key) return {false, "", "unsupported"};
        std::string found = std::to_string(static_cast<int>(money + 1e-9));
        auto r = CompareValues("int", found, e.op, e.value);
        if (!r) return {false, found, "the value is not an int"};
        return {*r, found, std::nullopt};
    }
    Reading Read(const ScenarioExpr&) override {
        return {"int", std::to_string(static_cast<int>(money + 1e-9)), {}};
    }
    std::optional<int> SoundPlays(const std::string& clip) override {
        // Nullopt stands for a level without sound, which is an error, unlike the 0 given for a
        // clip that merely has not played.
        if (clip == "Nothing") return std::nullopt;
        return clip == "Clip_Coins" ? coinsRung : 0;
    }
    std::optional<std::string> Restart(bool crash, const std::string& dir) override {
        // Returns before any counter changes, so a failed restart leaves the host as it was.
        if (dir == "broken") return "restart level broken: the level did not start again";
        (crash ? crashes : restarts)++;
        level = dir;
        // The play count starts again with the new level, while money is kept like a saved value.
        // The tests for remembered values and for sounds depend on this difference.
        coinsRung = 0;
        return std::nullopt;
    }
};

TEST(ScenarioRun, DrivesTheHostAndReportsFailuresWithLineAndValue) {
    {
        FakeHost host;
        auto p = ParseScenario(
            "wait 1\nstick 0 1 3\nexpect key Money == 3\nrestart\ncrash\npress \"Button Sell\"");
        auto r = RunScenario(p.commands, host, "buy.txt");
        EXPECT_EQ(r.status, 0) << r.message;
        // The wait takes 60 frames and the stick 180, which also earns the 3 coins checked in
        // between. The other commands add just two frames among them.
        EXPECT_EQ(host.frames, 60 + 180 + 1 + 1);
        EXPECT_EQ(host.restarts, 1);
        EXPECT_EQ(host.crashes, 1);
    }
    struct Case {
        const char* script;
        const char* message;
    };
    // In the timeout case the stick earns 1 coin in its one second, and the until still finds 1
    // after 2 more seconds. That shows the stick is let go when its time is up; held on, it would
    // have earned 3.
    const Case cases[] = {
        {"wait 1\nexpect key Money == 2", "buy.txt:2: expect key Money == 2: found 0"},
        {"stick 0 1 1\nuntil key Money >= 5 timeout 2",
         "buy.txt:2: until key Money >= 5: timed out after 2 s; found 1"},
        {"goto Nowhere", "buy.txt:1: goto Nowhere: no active object of that name"},
        {"goto Far", "buy.txt:1: goto Far: not reached within 60 s"},
        {"goto nearest Nowhere 2", "buy.txt:1: goto nearest Nowhere: no active object of that name"},
        {"press Other", "buy.txt:1: press Other: no active button of that name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost host;
        auto r = RunScenario(ParseScenario(c.script).commands, host, "buy.txt");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, c.message);
    }
    FakeHost host;
    // The stick earns 2 coins, so the until holds, and by then 120 frames have passed, well over
    // the 10 that the goto needs to arrive.
    auto r = RunScenario(ParseScenario("stick 0 1 2\nuntil key Money >= 1 timeout 5\ngoto Market").commands,
                         host, "f");
    EXPECT_EQ(r.status, 0) << r.message;
    // `goto nearest` keeps to the match the host found nearest.
    r = RunScenario(ParseScenario("goto nearest Stone 0.5").commands, host, "f");
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(host.steeredNth, 3);
}

TEST(ScenarioParse, GotoNearestAndNamesCalledNearest) {
    struct Case {
        const char* text;
        bool nearest;
        const char* name;
        float distance;
        const char* error;  // nullptr: parses
    };
    // `nearest` is a keyword only when unquoted and followed by a name; alone or in quotes it is
    // an object's name. Choosing the nearest and giving a match number exclude each other, so
    // `Stone#2` is refused. The distance is 1 when left out.
    const Case cases[] = {
        {"goto nearest \"Plot Stone Free/Unlocked/Stones/*\" 0.5", true, "Plot Stone Free/Unlocked/Stones/*",
         0.5f, nullptr},
        {"goto nearest Stone", true, "Stone", 1, nullptr},
        {"goto nearest", false, "nearest", 1, nullptr},  // an object called so
        {"goto \"nearest\" 2", false, "nearest", 2, nullptr},
        {"goto nearest Stone#2", false, "", 0, "NAME without #N"},
        {"goto nearest Stone 1 2", false, "", 0, "goto nearest NAME [DISTANCE]"},
        {"goto nearest Stone far", false, "", 0, "goto nearest NAME [DISTANCE]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto p = ParseScenario(c.text);
        // Error cases stop here; their name and distance are only placeholders.
        if (c.error) {
            EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
            continue;
        }
        ASSERT_EQ(p.errorLine, 0) << p.error;
        EXPECT_EQ(p.commands[0].nearest, c.nearest);
        EXPECT_EQ(p.commands[0].name, c.name);
        EXPECT_FLOAT_EQ(p.commands[0].distance, c.distance);
    }
}

TEST(ScenarioRun, UntilWaitsForWhatIsNotThereYetExpectDoesNot) {
    FakeHost host;
    auto r = RunScenario(ParseScenario("until object Boss active timeout 3").commands, host, "boss.txt");
    EXPECT_EQ(r.status, 0) << r.message;
    // The until ends on the very frame the boss appears, though its timeout would have allowed
    // 180.
    EXPECT_EQ(host.frames, 60);
    struct Case {
        const char* script;
        const char* message;
    };
    // Half a second is 30 frames, too few for the boss to appear, so that message reports a
    // missing object. Two seconds reach frame 60, but the boss is active and `inactive` never
    // holds. The label case fails at once, with no mention of a timeout.
    const Case cases[] = {
        {"expect object Boss active", "boss.txt:1: expect object Boss active: no object of that name"},
        {"until object Boss active timeout 0.5",
         "boss.txt:1: until object Boss active: timed out after 0.5 s; found no object of that name"},
        {"until object Boss inactive timeout 2",
         "boss.txt:1: until object Boss inactive: timed out after 2 s; found active"},
        {"until label Boss == \"x\"",
         "boss.txt:1: until label Boss == \"x\": unsupported"},  // not a missing thing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A new host for each case: a reused one would carry its frame count on, and the boss
        // could be there from the start.
        FakeHost fresh;
        auto failed = RunScenario(ParseScenario(c.script).commands, fresh, "boss.txt");
        EXPECT_EQ(failed.status, 1);
        EXPECT_EQ(failed.message, c.message);
    }
}

TEST(ScenarioRun, RememberedValuesOutliveRestartsAndShowInFailures) {
    FakeHost host;
    // Traced through: 2 seconds earn 2 coins and m0 becomes 2, the restart keeps both, and 3 more
    // seconds bring money to 5. So $m0+3 is 5, and the last check asks only for at least 1.
    auto p = ParseScenario(
        "stick 0 1 2\n"
        "remember key Money as m0\n"
        "restart level content/levels/other\n"
        "expect key Money unchanged since m0\n"
        "expect key Money == $m0\n"
        "stick 0 1 3\n"
        "expect key Money == $m0+3\n"
        "expect key Money > $m0\n"
        "expect key Money changed since m0\n"
        "expect key Money >= $m0-1\n");
    ASSERT_EQ(p.errorLine, 0) << p.error;
    auto r = RunScenario(p.commands, host, "m.txt");
    EXPECT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(host.level, "content/levels/other");
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    // A failed comparison adds the remembered value in brackets, since the script shows just its
    // name. A failed restart ends with status 2 because the run itself could not go on, while
    // failed checks and unusable offsets end with 1.
    const Case cases[] = {
        {"stick 0 1 2\nremember key Money as m0\nstick 0 1 1\nexpect key Money unchanged since m0", 1,
         "m.txt:4: expect key Money unchanged since m0: found 3 (m0 is 2)"},
        {"stick 0 1 2\nremember key Money as m0\nexpect key Money == $m0+2", 1,
         "m.txt:3: expect key Money == $m0+2: found 2 (m0 is 2)"},
        {"remember key Money as m0\nexpect key Money == $m0+0.5", 1,
         "m.txt:2: expect key Money == $m0+0.5: an int is offset by a whole number, not '0.5'"},
        {"restart level broken", 2, "m.txt:1: restart level broken: the level did not start again"},
        // An offset that leaves the int's range is a failure, not a wrapped-around value.
        {"stick 0 1 2\nremember key Money as m0\nexpect key Money < $m0+9223372036854775807", 1,
         "m.txt:3: expect key Money < $m0+9223372036854775807: '9223372036854775807' takes the value out of "
         "range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost fresh;
        auto failed = RunScenario(ParseScenario(c.script).commands, fresh, "m.txt");
        EXPECT_EQ(failed.status, c.status);
        EXPECT_EQ(failed.message, c.message);
    }
}

TEST(ScenarioRun, SoundsCountFromTheScriptsStartOrTheLastCheck) {
    struct Case {
        const char* script;
        const char* message;  // empty: the script holds
    };
    // Every check of a clip starts its count afresh, which is why a second `played` straight after
    // the first finds 0. In the case with two untils, money goes from 1 to 2.5 in the second
    // stretch and passes one whole coin, so the last until holds at once even with a timeout of 0.
    const Case cases[] = {
        {"stick 0 1 1\nexpect sound Clip_Coins played", ""},
        {"expect sound Clip_Coins not played\nstick 0 1 2\nexpect sound Clip_Coins played\nexpect sound "
         "Clip_Coins not played",
         ""},
        {"stick 0 1 1\nexpect sound Clip_Coins played\nexpect sound Clip_Coins played",
         "s.txt:3: expect sound Clip_Coins played: found played 0 times since the last check"},
        {"stick 0 1 2\nexpect sound Clip_Coins not played",
         "s.txt:2: expect sound Clip_Coins not played: found played 2 times since the last check"},
        {"stick 0 1 1\nrestart\nexpect sound Clip_Coins not played", ""},  // the new level has rung nothing
        {"stick 0 1 1\nuntil sound Clip_Coins played timeout 2\nstick 0 1 1.5\nuntil sound Clip_Coins played "
         "timeout 0",
         ""},
        {"until sound Clip_Other played timeout 1",
         "s.txt:1: until sound Clip_Other played: timed out after 1 s; found played 0 times since the last "
         "check"},
        {"expect sound Nothing played",
         "s.txt:1: expect sound Nothing played: this level has no sound service"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost host;
        // One second of play brings this to 5, and only the difference of 1 may count. The case
        // with a restart goes the other way: the count falls back to 0, below the 4 at the start,
        // and must still read as nothing played.
        host.coinsRung = 4;  // before the script: never heard
        auto r = RunScenario(ParseScenario(c.script).commands, host, "s.txt");
        EXPECT_EQ(r.status, c.message[0] ? 1 : 0) << r.message;
        EXPECT_EQ(r.message, c.message);
    }
}

}  // namespace
}  // namespace bh
