/*
 * Exercises the command line two ways: in process, by calling RunMain with string streams in place
 * of the console, and as the built binary, run through the shell. The in-process tests compare
 * status and text and can plug hooks into the run. The shell tests see only the exit status and,
 * in one case, a file that stderr was sent to.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "platform/app/App.h"
#include "platform/core/Scene.h"

#include "support/TempDir.h"

namespace bh {
namespace {

struct Result {
    int status;
    std::string out, err;
};

// The arguments are the words after the program name. Both streams are local to the call, so no
// output carries over from one run to the next.
Result RunCli(std::vector<std::string> args, const AppHooks& hooks = {}) {
    std::ostringstream out, err;
    int status = RunMain(args, hooks, out, err);
    return {status, out.str(), err.str()};
}

TEST(CommandLine, HelpVersionAndBadFlags) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* inOut;
        const char* inErr;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--headless", ""},
        {{"--version"}, 0, "bridgehead ", ""},
        {{"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
        {{"--headless", "--seconds"}, 2, "", "--seconds needs a value"},
        {{"--headless", "--seconds", "soon"}, 2, "", "not 'soon'"},
        {{"--headless", "--seconds", "-1"}, 2, "", "at least 0"},
        {{"--headless", "--seed", "1.5"}, 2, "", "whole number"},
        {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
        {{"--window", "540"}, 2, "", "such as 540x960"},
        {{"--window", "10x10"}, 2, "", "64 to 16384"},
        {{"--window", "540x960x2"}, 2, "", "not '540x960x2'"},
        {{"--frames", "0"}, 2, "", "at least 1"},
        {{"--frames"}, 2, "", "--frames needs a value"},
        {{"--headless", "--screenshot", "a.png"}, 2, "", "need a window"},
        {{"--script", "walk.txt"}, 2, "", "add --headless"},
    };
    for (const auto& c : cases) {
        // Names the failing case by its last word, so each case needs at least one argument.
        SCOPED_TRACE(c.args.back());
        Result r = RunCli(c.args);
        EXPECT_EQ(r.status, c.status);
        // An empty expected text is found at position 0 of any string, so a blank column in the
        // table checks nothing.
        EXPECT_NE(r.out.find(c.inOut), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "a one-line error";
        }
    }
}

TEST(CommandLine, HeadlessRunsTheRequestedGameTime) {
    // The scene is handed to the test only inside the hook, so the component reports through
    // pointers to locals that outlive the run. Each Update overwrites them, leaving the last
    // frame's values.
    struct Clocked : Behaviour<Clocked> {
        int64_t* frames;
        double* time;
        explicit Clocked(int64_t* f, double* t) : frames(f), time(t) {}
        void Update() override {
            *frames = Time().frameCount();
            *time = Time().Now();
        }
    };
    int64_t frames = 0;
    double time = 0;
    // Starts at a value other than the 7 passed below, so a hook that never ran would show.
    uint64_t seenSeed = 99;
    AppHooks hooks;
    hooks.setUpLevel = [&](Scene& scene, const Options& o, std::ostream&) {
        seenSeed = o.seed;
        scene.CreateObject("Clock").AddComponent<Clocked>(&frames, &time);
        return 0;
    };
    testing::TempDir dir;
    Result r = RunCli({"--headless", "--seconds", "2", "--seed", "7", "--save", dir.File("save.db")}, hooks);
    EXPECT_EQ(r.status, 0) << r.err;
    // 2 seconds at 60 frames a second make 120 frames; the time is compared with a tolerance
    // because 1/60 has no exact binary form.
    EXPECT_EQ(frames, 120);
    EXPECT_NEAR(time, 2.0, 1e-9);
    EXPECT_EQ(seenSeed, 7u);
}

TEST(CommandLine, BinaryExitsCleanlyHeadless) {
    // Never the player's own save: tests run in parallel and must not share one.
    testing::TempDir dir;
    std::string cmd = std::string(BRIDGEHEAD_BINARY) + " --headless --seconds 1 --seed 3 --save " +
                      dir.File("save.db") + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code; WEXITSTATUS means something only once
    // WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    cmd = std::string(BRIDGEHEAD_BINARY) + " --bogus >/dev/null 2>&1";
    rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 2);
}

// A normal run of the default level writes nothing on stderr: no informational chatter from the
// game or the services it starts (advertising, analytics, sound).
TEST(CommandLine, NormalHeadlessRunIsSilentOnStderr) {
    testing::TempDir dir;
    std::string err = dir.File("stderr.txt");
    std::string cmd = std::string(BRIDGEHEAD_BINARY) + " --headless --seconds 5 --save " +
                      dir.File("save.db") + " >/dev/null 2>" + err;
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    // The shell command has finished by now, so the file holds all the run wrote to stderr.
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "");
}

}  // namespace
}  // namespace bh
