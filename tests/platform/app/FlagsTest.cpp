// The command line's conventions, the same for every command: --flag=value as --flag value, a
// flag given once, one line and status 2 for bad usage, --help on stdout with status 0.

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/app/App.h"
#include "platform/app/Flags.h"

#include "support/TempDir.h"
#include "world/GameHooks.h"

namespace bh {
namespace {

struct Result {
    int status;
    std::string out, err;
};

Result Cli(const std::vector<std::string>& args, const AppHooks& hooks) {
    std::ostringstream out, err;
    int status = RunMain(args, hooks, out, err);
    return {status, out.str(), err.str()};
}

TEST(Flags, AValueAfterAnEqualsSignIsTheSameAsTheNextWord) {
    const std::vector<std::vector<std::string>> pairs[] = {
        {{"--seed", "7"}, {"--seed=7"}},
        {{"--window", "640x480"}, {"--window=640x480"}},
        {{"--save", "a=b.db"}, {"--save=a=b.db"}},  // only the first '=' splits
        {{"--level", "-odd"}, {"--level=-odd"}},    // a value may start with '-'
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[1][0]);
        Options spaced, joined;
        std::ostringstream out, err;
        EXPECT_EQ(ParseOptions(pair[0], spaced, out, err), std::nullopt) << err.str();
        EXPECT_EQ(ParseOptions(pair[1], joined, out, err), std::nullopt) << err.str();
        EXPECT_EQ(spaced.seed, joined.seed);
        EXPECT_EQ(spaced.windowWidth, joined.windowWidth);
        EXPECT_EQ(spaced.windowHeight, joined.windowHeight);
        EXPECT_EQ(spaced.save, joined.save);
        EXPECT_EQ(spaced.level, joined.level);
    }
    Options o;
    std::ostringstream out, err;
    ASSERT_EQ(ParseOptions({"--seed=7", "--save=a=b.db", "--headless", "--seconds=2.5"}, o, out, err),
              std::nullopt);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.save, "a=b.db");
    EXPECT_EQ(o.seconds, 2.5);
}

// Every refusal: its status, one line on stderr that says what to do, nothing on stdout, and
// nothing run (no save made).
TEST(Flags, EachRefusalSaysWhyInOneLine) {
    testing::TempDir dir;
    testing::WriteFile(dir.File("file.txt"), "x");
    const std::string save = dir.File("save.db");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        // the game run
        {{"--headless"}, 2, "--headless runs no game time by itself: add --seconds S or --script FILE"},
        {{"--headless", "--seed", "3"}, 2, "add --seconds S or --script FILE"},
        {{"--seed", "1", "--headless", "--seconds", "1", "--seed", "2"},
         2,
         "--seed is given twice; give it once"},
        {{"--headless", "--headless", "--seconds", "1"}, 2, "--headless is given twice"},
        {{"--seconds=1", "--headless", "--seconds", "1"}, 2, "--seconds is given twice"},
        {{"--headless=yes", "--seconds", "1"}, 2, "--headless takes no value (see --help)"},
        {{"--headless", "--seconds="}, 2, "--seconds wants a number of seconds"},
        {{"--headless", "--seconds", "1", "--save="}, 2, "--save wants a file name, not an empty one"},
        {{"--headless", "--seconds", "1", "--save"}, 2, "--save needs a file name (see --help)"},
        {{"--headless", "--script="}, 2, "--script wants a file name, not an empty one"},
        {{"--headless", "--seconds", "1", "--level="}, 2, "--level wants a folder, not an empty one"},
        {{"--frames=0"}, 2, "--frames wants a whole number of at least 1, not '0'"},
        {{"--headless", "--seconds", "1", "-x"}, 2, "unknown option '-x' (see --help)"},
        {{"--headless", "--seconds", "1", "--sed=3"}, 2, "unknown option '--sed' (see --help)"},
        {{"--headless", "--seconds", "1", "stray"}, 2, "unexpected word 'stray' (see --help)"},
        {{"--seconds", "1"}, 2, "--script and --seconds are for headless runs; add --headless"},
        {{"--screenshot", dir.File("no/such/shot.png")},
         2,
         "--screenshot cannot write " + dir.File("no/such/shot.png") + ": its folder " + dir.File("no/such") +
             " does not exist"},
        {{"--screenshot", dir.File("file.txt/shot.png")}, 2, dir.File("file.txt") + " is not a folder"},
        {{"--screenshot=" + dir.path()}, 2, dir.path() + " is a folder"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate' (see --help)"},
        // save
        {{"save", "dump", "--save", save, "--save", save}, 2, "bridgehead save: --save is given twice"},
        {{"save", "dump", "--json=yes", "--save", save},
         2,
         "--json takes no value (see bridgehead save --help)"},
        {{"save", "dump", "--save="}, 2, "--save wants a file name, not an empty one"},
        {{"save", "get", "Money", "--create", "--save", save}, 2, "--create goes with set only"},
        {{"save", "set", "Money", "int", "5", "--save", save},
         1,
         "no save at " + save + "; add --create to start a new one there"},
        // level
        {{"level", "check"}, 2, "usage: bridgehead level check DIR"},
        {{"level", "check", "--deep", dir.path()},
         2,
         "unknown option '--deep' (see bridgehead level --help)"},
    };
    const AppHooks hooks = GameHooks();
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        Result r = Cli(c.args, hooks);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(testing::Exists(save)) << "a refused run made the save";
    }
}

// The program and each of its commands, however many the game adds: help goes to stdout with
// status 0, and says what the exit statuses mean and where the content comes from.
TEST(Flags, EveryCommandsHelpIsOnStdoutWithExitStatusesAndTheContentFolder) {
    const AppHooks hooks = GameHooks();
    std::vector<std::vector<std::string>> asks = {
        {"--help"}, {"-h"}, {"--headless", "--help"}, {"--bogus", "--help"}};
    for (const Subcommand& sc : hooks.subcommands) {
        asks.push_back({sc.name, "--help"});
        asks.push_back({sc.name, "-h"});
        asks.push_back({sc.name, "check", "--help"});  // after other words too
    }
    for (const auto& args : asks) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        Result r = Cli(args, hooks);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.rfind("usage: bridgehead", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("\nExit status:\n  0  "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  2  bad usage"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("BRIDGEHEAD_CONTENT_DIR"), std::string::npos) << r.out;
    }
    // The program's help lists every flag of its table and every command.
    Result help = Cli({"--help"}, hooks);
    for (const char* flag : {"--headless", "--seconds S", "--script FILE", "--save FILE", "--screenshot FILE",
                             "--verbose", "--version"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    for (const Subcommand& sc : hooks.subcommands)
        EXPECT_NE(help.out.find("  " + sc.name + " "), std::string::npos);
}

// After `--` a word is a word: "--help" is a value to store, not a request for help.
TEST(Flags, AfterTheDoubleDashHelpIsAValue) {
    testing::TempDir dir;
    const std::string save = dir.File("save.db");
    const AppHooks hooks = GameHooks();
    Result set =
        Cli({"save", "set", "--create", "--force", "--save", save, "--", "Money", "text", "--help"}, hooks);
    EXPECT_EQ(set.out, "");
    // Money holds an int in the game, but this save is new and the text forced: it is taken.
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(Cli({"save", "get", "--save=" + save, "Money"}, hooks).out, "--help\n");
}

// The advertising service's event lines are the log's, on stderr only when asked for; the same
// run without --verbose is silent (CommandLine.NormalHeadlessRunIsSilentOnStderr).
TEST(Flags, VerboseShowsTheLogsInformation) {
    testing::TempDir dir;
    const std::string err = dir.File("stderr.txt");
    std::string cmd = std::string(BRIDGEHEAD_BINARY) + " --headless --seconds 2 --verbose --save " +
                      dir.File("save.db") + " >/dev/null 2>" + err;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = testing::ReadFile(err);
    EXPECT_NE(text.find("bridgehead: info: HandleAdLoaded event received\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bridgehead: info: content from "), std::string::npos) << text;
}

TEST(Flags, TheTableParserOnItsOwn) {
    bool on = false;
    std::string name;
    const FlagTable table = {{"--on", "", "a switch", TakeSwitch(on)},
                             {"--name", "N", "a value", TakeText(name, "a name"), "a name"}};
    std::vector<std::string> words;
    EXPECT_EQ(ParseFlags({"a", "--on", "-2", "--name=x", "--", "--on", "--name"}, table, words),
              std::nullopt);
    EXPECT_TRUE(on);
    EXPECT_EQ(name, "x");
    EXPECT_EQ(words, (std::vector<std::string>{"a", "-2", "--on", "--name"}));
    EXPECT_EQ(FlagHelp(table), "  --on      a switch\n  --name N  a value\n");
}

}  // namespace
}  // namespace bh
