// The autopilot's command line: what it refuses before anything runs, what it reports when an
// output cannot be written, and the scratch folders it leaves behind (none).

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "autopilot/Chart.h"
#include "support/TempDir.h"
#include "world/LevelCopy.h"

namespace bh {
namespace {

struct Outcome {
    int status;
    std::string err;
};

Outcome Autopilot(const testing::TempDir& dir, const std::string& args) {
    const int status = testing::Shell("cd " + dir.path() + " && " + BRIDGEHEAD_BINARY + " autopilot " + args +
                                      " >out.txt 2>err.txt");
    return {status, testing::ReadFile(dir.File("err.txt"))};
}

std::string Dump(const testing::TempDir& dir, const std::string& save) {
    testing::Shell("cd " + dir.path() + " && " + BRIDGEHEAD_BINARY + " save dump --save " + save +
                   " >dump.txt");
    return testing::ReadFile(dir.File("dump.txt"));
}

TEST(AutopilotCommandLine, RefusesOrReportsEachBadInputInOneLineAndNeverTouchesTheSave) {
    struct Case {
        const char* name;
        const char* args;  // run in a folder holding the save s.db
        int status;
        const char* says;
        const char* absent;  // a file that must not be made; "" for none
    };
    const Case cases[] = {
        {"the report is the save", "--save s.db --report s.db", 2, "--report s.db is the save (--save s.db)",
         ""},
        {"the chart is the save", "--save s.db --chart s.db", 2, "--chart s.db is the save", ""},
        {"the chart's derived name is the save", "--save s.png --report s.json", 2,
         "the chart s.png (the report's name with .png) is the save (--save s.png)", "s.json"},
        {"the save through another path", "--save s.db --report ./sub/../s.db", 2, "is the save", ""},
        {"a companion of the save", "--save s.db --chart s.db-wal", 2, "is a file of the save", "s.db-wal"},
        {"the change log of the save", "--save s.db --report s.db-changes", 2, "is a file of the save", ""},
        {"report and chart on one file", "--save s.db --report r.json --chart r.json", 2,
         "--chart r.json is the report's file as well", "r.json"},
        {"an island beyond the level's", "--save s.db --until 5", 2,
         "--until 5: the level has no island 5; it has islands 1 to 4 to take", ""},
        {"far beyond", "--save s.db --until 1000", 2, "no island 1000", ""},
        {"the report on a full device", "--save s.db --report /dev/full", 1,
         "cannot write the report /dev/full (No space left on device)", ""},
        {"the chart on a full device", "--save s.db --chart /dev/full", 1,
         "could not write /dev/full (No space left on device)", ""},
        {"a report in a folder that is not there", "--save s.db --report none/r.json --chart c.png", 1,
         "cannot write the report none/r.json (No such file or directory)", ""},
        {"a key the game reads not", "--save s.db --set NoSuchKey int 5", 0,
         "--set: warning: the game reads no key 'NoSuchKey' (no object of the default level stores it); "
         "written anyway",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        ASSERT_EQ(testing::Shell("cd " + dir.path() + " && " + BRIDGEHEAD_BINARY +
                                 " save set Money int 5 --create --save s.db 2>/dev/null && cp s.db s.png"),
                  0);
        const std::string before = Dump(dir, "s.db");
        const Outcome o = Autopilot(dir, c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        if (c.status == 2) {
            EXPECT_EQ(Dump(dir, "s.db"), before) << "refused before anything runs";
            EXPECT_EQ(Dump(dir, "s.png"), before);
        }
        if (c.absent[0]) {
            EXPECT_FALSE(testing::Exists(dir.File(c.absent)));
        }
    }
}

TEST(AutopilotCommandLine, HelpListsItsOwnFlagsAndExitStatuses) {
    testing::TempDir dir;
    ASSERT_EQ(testing::Shell(std::string(BRIDGEHEAD_BINARY) + " autopilot --help >" + dir.File("help.txt")),
              0);
    const std::string help = testing::ReadFile(dir.File("help.txt"));
    for (const char* part : {"--until ISLAND|all", "--report FILE", "--chart FILE", "--runs N", "--jobs N",
                             "--stall S", "--set KEY", "--trace", "Exit status:", "  1  a run stopped"})
        EXPECT_NE(help.find(part), std::string::npos) << part << " in\n" << help;
}

// Interrupted, a run takes its scratch folder (and its runs' processes) with it; the folders of
// runs whose process is gone are cleared at the next start.
TEST(AutopilotCommandLine, LeavesNoScratchFolderBehindWhenInterrupted) {
    namespace fs = std::filesystem;
    testing::TempDir tmp;
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const fs::path stale = fs::path(tmp.path()) / ("bh_autopilot_" + std::to_string(dead) + "_abcdef");
    fs::create_directories(stale);
    testing::WriteFile((stale / "save0.db").string(), "x");
    auto scratch = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(tmp.path()))
            if (e.path().filename().string().rfind("bh_autopilot_", 0) == 0) found.push_back(e.path());
        return found;
    };
    for (const char* args : {"--until all", "--runs 3 --jobs 2 --until all"}) {
        SCOPED_TRACE(args);
        for (int sig : {SIGINT, SIGTERM}) {
            const pid_t pid = fork();
            if (pid == 0) {
                setenv("TMPDIR", tmp.path().c_str(), 1);
                const std::string command =
                    std::string("exec ") + BRIDGEHEAD_BINARY + " autopilot " + args + " >/dev/null 2>&1";
                execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            auto own = [&] {
                for (const fs::path& p : scratch())
                    if (p.filename().string().rfind("bh_autopilot_" + std::to_string(pid) + "_", 0) == 0)
                        return true;
                return false;
            };
            while (!own() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_TRUE(own()) << "the run made its folder";
            EXPECT_FALSE(fs::exists(stale)) << "the dead run's folder is cleared at the start";
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(pid, sig);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            EXPECT_EQ(scratch(), std::vector<fs::path>{});
        }
    }
}

// Two islands taken close together: the second label goes a row lower instead of over the first
// ("ISLAND 1ISLAND 2"); one far enough on goes back to the first row.
TEST(AutopilotChart, IslandLabelsNeverRunOverEachOther) {
    EXPECT_EQ(LabelRows({{100, 196}, {150, 246}, {180, 276}, {400, 496}, {420, 516}}),
              (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(LabelRows({{100, 196}, {210, 306}}), (std::vector<int>{0, 0}));
    EXPECT_EQ(LabelRows({}), std::vector<int>{});
}

}  // namespace
}  // namespace bh
