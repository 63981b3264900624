// Whether a run plays the tutorial: the level's switch, `--tutorial on|off` for a run, a script's
// `tutorial on|off` at its top, and a scripted run without a word plays without it.
#include <sstream>

#include <gtest/gtest.h>

#include "platform/app/App.h"
#include "platform/app/Scenario.h"

#include "support/TempDir.h"
#include "tutorial/TutorialSwitch.h"

namespace bh {
namespace {

TEST(TutorialSwitch, TheCommandLineTakesOnOrOffAndNothingElse) {
    const std::vector<AppSwitch> switches = {TutorialSwitch()};
    const struct {
        std::vector<std::string> args;
        std::optional<int> status;
        std::optional<bool> tutorial;
    } cases[] = {
        {{"--tutorial", "on"}, std::nullopt, true},
        {{"--tutorial", "off"}, std::nullopt, false},
        {{"--headless", "--seconds", "1"}, std::nullopt, std::nullopt},
        {{"--tutorial", "maybe"}, 2, std::nullopt},
        {{"--tutorial"}, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        Options o;
        std::ostringstream out, err;
        EXPECT_EQ(ParseOptions(c.args, o, out, err, switches), c.status) << c.args[0];
        auto it = o.switches.find("tutorial");
        EXPECT_EQ(it == o.switches.end() ? std::nullopt : std::optional<bool>(it->second), c.tutorial);
        EXPECT_EQ(err.str().empty(), !c.status.has_value()) << err.str();
    }
    // Without the game's switches the flag is unknown.
    Options o;
    std::ostringstream out, err;
    EXPECT_EQ(ParseOptions({"--tutorial", "on"}, o, out, err), 2);
}

TEST(TutorialSwitch, AScriptSaysItAtItsTopOnly) {
    ScenarioParse top = ParseScenario("# a comment\ntutorial off\nset Money int 5\nwait 1\n");
    ASSERT_EQ(top.errorLine, 0) << top.error;
    ASSERT_EQ(top.switches.size(), 1u);
    EXPECT_EQ(top.switches[0].name, "tutorial");
    EXPECT_FALSE(top.switches[0].on);
    EXPECT_EQ(top.switches[0].line, 2);
    ScenarioParse late = ParseScenario("wait 1\ntutorial on\n");
    EXPECT_EQ(late.errorLine, 2);
    EXPECT_TRUE(late.switches.empty());
    EXPECT_EQ(ParseScenario("tutorial sometimes\n").errorLine, 1);
}

// Through the real program: the level plays its tutorial for a plain run, and a script decides for
// its own run.
TEST(TutorialSwitch, TheProgramPlaysTheLevelsSwitchAndAScriptsOwn) {
    testing::TempDir dir;
    const struct {
        const char* flags;
        const char* script;  // empty: no script
        const char* stored;
    } cases[] = {
        {"--seconds 0.1", "", "True"},
        {"--seconds 0.1 --tutorial off", "", "False"},
        {"", "wait 0.1\n", "False"},
        {"", "tutorial on\nwait 0.1\n", "True"},
        {"--tutorial on", "tutorial off\nwait 0.1\n", "False"},
        {"--tutorial off", "wait 0.1\n", "False"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " / " + c.script);
        const std::string save = dir.File("save" + std::to_string(n) + ".db");
        const std::string script = dir.File("s" + std::to_string(n++) + ".txt");
        std::string cmd = std::string(BRIDGEHEAD_BINARY) + " --headless " + c.flags + " --save " + save;
        if (*c.script) {
            testing::WriteFile(script,
                               std::string(c.script) + "expect key ActiveTutorial == " + c.stored + "\n");
            cmd += " --script " + script;
        }
        ASSERT_EQ(std::system((cmd + " 2>" + dir.File("err.txt")).c_str()), 0)
            << testing::ReadFile(dir.File("err.txt"));
        std::string get = std::string(BRIDGEHEAD_BINARY) + " save get ActiveTutorial --save " + save + " >" +
                          dir.File("out.txt");
        ASSERT_EQ(std::system(get.c_str()), 0);
        EXPECT_NE(testing::ReadFile(dir.File("out.txt")).find(c.stored), std::string::npos);
    }
    // A switch the game does not offer is refused before the level starts.
    const std::string script = dir.File("unknown.txt");
    testing::WriteFile(script, "weather on\nwait 1\n");
    std::string cmd = std::string(BRIDGEHEAD_BINARY) + " --headless --script " + script + " --save " +
                      dir.File("u.db") + " 2>" + dir.File("err.txt");
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_NE(testing::ReadFile(dir.File("err.txt")).find("unknown.txt:1: unknown command 'weather'"),
              std::string::npos);
}

}  // namespace
}  // namespace bh
