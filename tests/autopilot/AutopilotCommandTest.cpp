// The autopilot's command line: what it refuses before anything runs, what it reports when an
// output cannot be written, and the scratch folders it leaves behind (none).

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/render/Texture.h"

#include "autopilot/Chart.h"
#include "support/TempDir.h"
#include "world/LevelCopy.h"

namespace bh {
namespace {

// What one call of the program left behind: its exit status and its error text.
struct Outcome {
    int status;
    std::string err;
};

// The command runs inside the test's folder, so names such as s.db in the arguments resolve there
// and appear in the messages just as they were typed.
Outcome Autopilot(const testing::TempDir& dir, const std::string& args) {
    const int status = testing::Shell("cd " + dir.path() + " && " + BRIDGEHEAD_BINARY + " autopilot " + args +
                                      " >out.txt 2>err.txt");
    return {status, testing::ReadFile(dir.File("err.txt"))};
}

// Gives the save's contents as text, so that two moments can be compared by what is stored and not
// by the file's bytes.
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
    // Status 2 is a refusal before the run, 1 an output that could not be written, 0 a warning
    // with the command carrying on. On Linux /dev/full opens normally but fails writes with "No
    // space left on device", which gives a full disk without filling one. In the last case a
    // letter O stands where the key has a zero, a distance of one letter, so the hint names the
    // real key.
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
        {"a slip in a key of the level played",
         "--save s.db --level " BRIDGEHEAD_CONTENT_DIR
         "/levels/isles --set OwnerObjectIsles01O text Principal",
         0,
         "the game reads no key 'OwnerObjectIsles01O' (did you mean 'OwnerObjectIsles010'?); written anyway",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps the files of one from deciding the next, above all
        // where a file must be absent.
        testing::TempDir dir;
        // The copy s.png is there for the case in which the chart's name, derived from s.json,
        // falls on the save.
        ASSERT_EQ(testing::Shell("cd " + dir.path() + " && " + BRIDGEHEAD_BINARY +
                                 " save set Money int 5 --create --save s.db 2>/dev/null && cp s.db s.png"),
                  0);
        const std::string before = Dump(dir, "s.db");
        const Outcome o = Autopilot(dir, c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        // Counting line ends proves that the message is one line and that no second error or
        // warning follows it.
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

// The texts are looked for anywhere in the help, so their order and layout may change without
// failing the test.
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
    // TMPDIR is pointed at this folder below, so the runs' scratch folders land here and can be
    // listed without meeting those of other programs.
    testing::TempDir tmp;
    // A child that exits at once yields the id of a process that is known to have ended.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    // Until it is waited for, the ended child stays as a zombie and its id would still look alive.
    waitpid(dead, nullptr, 0);
    // The name carries the dead id in the same place where `own` looks for the id of a live run.
    const fs::path stale = fs::path(tmp.path()) / ("bh_autopilot_" + std::to_string(dead) + "_abcdef");
    fs::create_directories(stale);
    testing::WriteFile((stale / "save0.db").string(), "x");
    // Lists what is there now. A prefix found by rfind at position 0 means the name starts with
    // it.
    auto scratch = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(tmp.path()))
            if (e.path().filename().string().rfind("bh_autopilot_", 0) == 0) found.push_back(e.path());
        return found;
    };
    for (const char* args : {"--until all", "--runs 3 --jobs 2 --until all"}) {
        SCOPED_TRACE(args);
        // The stale folder is made once, before the loops, so the first pass sees it cleared and
        // the later ones see that it stays away.
        for (int sig : {SIGINT, SIGTERM}) {
            const pid_t pid = fork();
            if (pid == 0) {
                setenv("TMPDIR", tmp.path().c_str(), 1);
                // With exec the program takes the shell's place and keeps its process id. Without
                // it, `pid` could be the shell's, and neither the folder's name nor the signal
                // would be sure to match the run.
                const std::string command =
                    std::string("exec ") + BRIDGEHEAD_BINARY + " autopilot " + args + " >/dev/null 2>&1";
                execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
                // Reached only if the shell could not be started; _exit leaves the child without
                // running the test program's exit handlers.
                _exit(127);
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            auto own = [&] {
                for (const fs::path& p : scratch())
                    if (p.filename().string().rfind("bh_autopilot_" + std::to_string(pid) + "_", 0) == 0)
                        return true;
                return false;
            };
            // Polls until the folder appears, for at most 20 seconds. A signal sent before that
            // would find nothing to clean up and prove nothing.
            while (!own() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ASSERT_TRUE(own()) << "the run made its folder";
            EXPECT_FALSE(fs::exists(stale)) << "the dead run's folder is cleared at the start";
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(pid, sig);
            int status = 0;
            waitpid(pid, &status, 0);
            // The process has to end by the signal itself: a handler that cleaned up and then
            // exited with a status of its own would fail here.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            // Waiting for the process first matters, since its cleanup may run until it ends. The
            // list must be empty, so neither its own folder nor the stale one is left.
            EXPECT_EQ(scratch(), std::vector<fs::path>{});
        }
    }
}

// Two islands taken close together: the second label goes a row lower instead of over the first
// ("ISLAND 1ISLAND 2"); one far enough on goes back to the first row.
TEST(AutopilotChart, IslandLabelsNeverRunOverEachOther) {
    // The second label starts at 150, before the first ends at 196, and goes to row 1; the third
    // starts at 180, overlaps both and goes to row 2. The one at 400 is clear of them all and
    // returns to row 0, which pushes the one at 420 to row 1.
    EXPECT_EQ(LabelRows({{100, 196}, {150, 246}, {180, 276}, {400, 496}, {420, 516}}),
              (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(LabelRows({{100, 196}, {210, 306}}), (std::vector<int>{0, 0}));
    EXPECT_EQ(LabelRows({}), std::vector<int>{});
}

// A run of the chart's tests: the time each island was won (none: the run stopped on it), and
// a money line that sits at `money` throughout.
RunReport ChartRun(uint64_t seed, double seconds, std::vector<std::optional<double>> wonAt, int money = 100) {
    RunReport r;
    r.seed = seed;
    r.gameSeconds = seconds;
    // Islands are numbered from 1 by their place in the list, and one entry without a time marks
    // the whole run as stopped with status 1.
    for (size_t i = 0; i < wonAt.size(); ++i) {
        IslandReport island;
        island.island = static_cast<int>(i) + 1;
        island.wonAt = wonAt[i];
        r.islands.push_back(island);
        if (!wonAt[i]) r.status = 1;
    }
    // A sample every 10 seconds with both ends included: a run of 1000 seconds has 101 samples.
    for (double t = 0; t <= seconds; t += 10) r.samples.push_back({t, money, 10, 5});
    return r;
}

// Of several runs the chart draws each island's conquest as its quartiles over the runs that took
// it (a stalled run is no time of 0), its line at the median, the median run in full and the others
// pale; the picture holds what the plan says.
TEST(AutopilotChart, SeveralRunsDrawEachIslandsQuartilesAndEveryRunUnderTheMedianRun) {
    // Lengths, seeds and outcomes are mixed on purpose, so that the order of the list is not the
    // order by length. Seeds 10, 13 and 14 each stop on an island.
    const std::vector<RunReport> runs = {
        ChartRun(10, 1000, {100, 700, std::nullopt}),
        ChartRun(11, 1100, {200, 800}),
        ChartRun(12, 1200, {300, 900}),
        ChartRun(13, 900, {400, std::nullopt}),
        ChartRun(14, 950, {500, std::nullopt}, 40),
    };
    const ChartPlan plan = PlanChart(runs);
    ASSERT_NE(plan.median, nullptr);
    // The median goes by length and not by outcome: seed 10 is the middle one although it stopped
    // on island 3.
    EXPECT_EQ(plan.median->seed, 10u);  // lengths 900, 950, 1000, 1100, 1200
    EXPECT_EQ(plan.faint.size(), 4u);
    EXPECT_EQ(plan.end, 1200);
    EXPECT_EQ(plan.stopped, 3);
    struct Want {
        int island, taken, stalled;
        double min, q1, median, q3, max;
    };
    // Quartiles fall between values where needed. Island 1 has five times, so they land on 200,
    // 300 and 400; island 2 has 700, 800 and 900, so the lower one lies halfway between 700 and
    // 800, at 750, and the upper one at 850. Seeds 13 and 14 stalled on island 2 and count there
    // as stalled, not as times.
    const Want want[] = {{1, 5, 0, 100, 200, 300, 400, 500}, {2, 3, 2, 700, 750, 800, 850, 900}};
    // Has to stop the test on a mismatch, because the loop below indexes the plan's islands by
    // this size.
    ASSERT_EQ(plan.islands.size(), std::size(want)) << "island 3, taken by no run, has no time to draw";
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE("island " + std::to_string(want[i].island));
        const ChartIsland& c = plan.islands[i];
        EXPECT_EQ(c.island, want[i].island);
        EXPECT_EQ(c.taken, want[i].taken);
        EXPECT_EQ(c.stalled, want[i].stalled);
        EXPECT_EQ(c.wonAt.min, want[i].min);
        EXPECT_EQ(c.wonAt.q1, want[i].q1);
        EXPECT_EQ(c.wonAt.median, want[i].median);
        EXPECT_EQ(c.wonAt.q3, want[i].q3);
        EXPECT_EQ(c.wonAt.max, want[i].max);
    }
    // One run: its own times, no band.
    const ChartPlan one = PlanChart({runs[1]});
    ASSERT_EQ(one.islands.size(), 2u);
    EXPECT_EQ(one.islands[1].wonAt.q1, 800);
    EXPECT_EQ(one.islands[1].wonAt.q3, 800);
    EXPECT_TRUE(one.faint.empty());

    testing::TempDir dir;
    std::string why;
    // The chart is written and read back, so the checks below look at the pixels of the file and
    // not at the plan.
    ASSERT_TRUE(WriteChart(runs, dir.File("c.png"), why)) << why;
    std::unique_ptr<Texture> picture = LoadPicture(dir.File("c.png"), &why);
    ASSERT_TRUE(picture) << why;
    // Colours by column, down the money band's middle rows (the picture's rows run bottom-up).
    auto column = [&](int x) {
        std::vector<Color> seen;
        for (int y = picture->Height() / 2; y < picture->Height() - 60; ++y)
            seen.push_back(picture->GetPixel(x, y));
        return seen;
    };
    // The two colour tests cannot both hold for one pixel: the line needs green below 0.3, the
    // pale band needs it between 0.8 and 0.9.
    auto reddish = [](Color c) { return c.r > 0.7f && c.g < 0.3f; };
    auto band = [](Color c) { return c.r > 0.95f && c.g > 0.8f && c.g < 0.9f && c.b > 0.8f && c.b < 0.9f; };
    auto any = [](const std::vector<Color>& cs, auto test) {
        return std::any_of(cs.begin(), cs.end(), test);
    };
    const ChartIsland& first = plan.islands[0];
    EXPECT_TRUE(any(column(plan.XOf(first.wonAt.median)), reddish)) << "the median's line";
    // This is time 257, between the lower quartile at 200 and the median at 300, and so away from
    // the median's own line.
    EXPECT_TRUE(any(column(plan.XOf((first.wonAt.q1 + first.wonAt.median) / 2 + 7)), band))
        << "inside the band";
    // Here the 3 is added after XOf and counts pixels, whereas the 7 above is added to the time
    // before it is turned into a column.
    EXPECT_FALSE(any(column(plan.XOf(first.wonAt.q1) - 3), band)) << "left of the lower quartile";
    EXPECT_FALSE(any(column(plan.XOf(first.wonAt.q3) + 3), band)) << "right of the upper quartile";

    // With no runs there is nothing to plan, so writing fails and the reason is handed back in
    // `why`.
    EXPECT_FALSE(WriteChart({}, dir.File("none.png"), why));
    EXPECT_NE(why.find("no run"), std::string::npos) << why;
}

}  // namespace
}  // namespace bh
