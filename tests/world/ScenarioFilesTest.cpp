// The scenario scripts in tests/scenarios run through the real program, as QA runs them.
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/TempDir.h"

namespace bh {
namespace {

int Shell(const std::string& cmd) {
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(ScenarioFiles, EveryScriptHoldsOnTheDefaultLevel) {
    std::filesystem::path dir = std::filesystem::path(BRIDGEHEAD_TEST_DATA).parent_path() / "scenarios";
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        ++scripts;
        SCOPED_TRACE(entry.path().filename().string());
        testing::TempDir tmp;
        std::string cmd = std::string(BRIDGEHEAD_BINARY) + " --headless --script " + entry.path().string() +
                          " --save " + tmp.File("save.db") + " 2>" + tmp.File("err.txt");
        EXPECT_EQ(Shell(cmd), 0) << testing::ReadFile(tmp.File("err.txt"));
    }
    EXPECT_GT(scripts, 0);
}

// Which stones stand, and where rivals walk, come from the random source: a script must not hold
// for one seed only. One test a seed, so that each stays within its time under a sanitizer build.
class ScenarioFilesSeeded : public ::testing::TestWithParam<int> {};

TEST_P(ScenarioFilesSeeded, EveryScriptHoldsWhateverTheSeed) {
    const int seed = GetParam();
    std::filesystem::path dir = std::filesystem::path(BRIDGEHEAD_TEST_DATA).parent_path() / "scenarios";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(entry.path().filename().string() + " --seed " + std::to_string(seed));
        testing::TempDir tmp;
        std::string cmd = std::string(BRIDGEHEAD_BINARY) + " --headless --seed " + std::to_string(seed) +
                          " --script " + entry.path().string() + " --save " + tmp.File("save.db") + " 2>" +
                          tmp.File("err.txt");
        EXPECT_EQ(Shell(cmd), 0) << testing::ReadFile(tmp.File("err.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(ScenarioFiles, ScenarioFilesSeeded, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& each) {
                             return "seed" + std::to_string(each.param);
                         });

TEST(ScenarioFiles, FailuresAndParseErrorsGiveTheirStatus) {
    testing::TempDir tmp;
    struct Case {
        const char* script;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"set Money int 0\nwait 0.5\nexpect key Money == 5\n", 1, "s.txt:3: expect key Money == 5: found 0"},
        // A key the save does not hold has no value: a misspelt name never passes.
        {"expect key NoSuchKey == 0\n", 1,
         "s.txt:1: expect key NoSuchKey == 0: no key of that name in the save"},
        {"until key NoSuchKey == 0 timeout 0.5\n", 1,
         "s.txt:1: until key NoSuchKey == 0: timed out after 0.5 s; found no key of that name in the save"},
        {"expect key NoSuchKey absent\n", 0, ""},
        {"wait 0.1\nuntil label Nothing == \"x\" timeout 1\n", 1, "s.txt:2: until label Nothing"},
        {"wait 1\nwalk 2\n", 2, "s.txt:2: unknown command 'walk'"},
        {"wait 0.1\nset Money int 5\n", 2, "s.txt:2: 'set' lines come before every other command"},
        {"until object Nowhere active timeout 0.5\n", 1,
         "s.txt:1: until object Nowhere active: timed out after 0.5 s; found no object of that name"},
        {"restart level /nonexistent/level\n", 2,
         "s.txt:1: restart level /nonexistent/level: the level did not start again"},
        // Another level folder (here the default one, named by its path) on the same, seeded save.
        {"set Money int 7\nrestart level " BRIDGEHEAD_CONTENT_DIR "/levels/default\nexpect key Money == 7\n",
         0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        testing::WriteFile(tmp.File("s.txt"), c.script);
        std::string cmd = std::string(BRIDGEHEAD_BINARY) + " --headless --script " + tmp.File("s.txt") +
                          " --save " + tmp.File("save.db") + " 2>" + tmp.File("err.txt");
        EXPECT_EQ(Shell(cmd), c.status);
        std::string err = testing::ReadFile(tmp.File("err.txt"));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace bh
