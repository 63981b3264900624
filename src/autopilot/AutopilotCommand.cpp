// `bridgehead autopilot`: the command line, the fresh saves, the runs in processes of their own,
// and the report's outputs.

#include "autopilot/AutopilotCommand.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/app/Flags.h"
#include "platform/core/Scene.h"

#include "autopilot/Chart.h"
#include "autopilot/Report.h"
#include "world/Level.h"
#include "world/MainGame.h"
#include "world/SaveKeyCheck.h"

namespace bh {

namespace {

// Turns the command's arguments into one or more headless runs and writes what they report. The
// arguments are parsed into a CommandLine and checked against the level and each other, then the
// run is played in this process, or with --runs each seed in a forked child. A child hands its
// RunReport back as a text file in a ScratchDir, and Outputs turns the reports into tables, files
// and an exit status. The scratch folder and the children are mirrored in the global gCleanup, so
// a signal handler can end and remove them.
const char* kUsage =
    "usage: bridgehead autopilot [--level DIR] [--save FILE] [--until ISLAND|all] [--seed N]\n"
    "                            [--report FILE] [--chart FILE] [--runs N] [--jobs N] [--stall S]\n"
    "                            [--set KEY int|float|text VALUE]... [--csv FILE] [--cards claim|decline]\n"
    "                            [--trace]\n"
    "       bridgehead autopilot compare A.json B.json\n";

// The defaults and ranges named here are plain text: they repeat what AutopilotSettings and Parse
// hold (120 seconds, island 1, 1 to 1000 runs) and must be changed along with them.
const char* kOptions =
    "\n"
    "The game plays itself headless and prints a table per island.\n"
    "\n"
    "  --level DIR         the level to play (default: the default level)\n"
    "  --save FILE         play on from that save (default: a fresh save of its own, removed afterwards)\n"
    "  --until ISLAND|all  the last island to take, 1 to the level's last (default 1); all: every one\n"
    "  --seed N            the random source's seed (default 0)\n"
    "  --report FILE       the report as JSON\n"
    "  --chart FILE        money, bricks and soldiers over time as a PNG (default: the report's name\n"
    "                      with .png); of --runs, every run pale under the median run and each\n"
    "                      island's conquest time as a band of its quartiles; no output may be the\n"
    "                      save, one of its companions or the other\n"
    "  --runs N            N seeds from --seed on, each on a fresh save (1 to 1000; not with --save)\n"
    "  --jobs N            runs played at once (default: half the cores)\n"
    "  --stall S           stop when nothing moves for S seconds of game time (default 120)\n"
    "  --set KEY int|float|text VALUE\n"
    "                      written to each run's save before the level starts (warns when the game\n"
    "                      reads no such key)\n"
    "  --csv FILE          one line a run and island, every figure, for a spreadsheet\n"
    "  --cards claim|decline  at a reward model's cards panel, claim the card offered (a rewarded\n"
    "                      video) or decline it (default decline)\n"
    "  --trace             the plan's steps on stderr\n"
    "  --help              show this help\n"
    "\n"
    "  compare A.json B.json\n"
    "                      two reports side by side: per island the time it took in each (median and\n"
    "                      quartiles over the runs that took it, how many of how many) and the\n"
    "                      difference of the medians\n";

// Codes 0 to 2 are ordered by gravity, because Outputs reports the highest one it meets.
const char* kExitStatus =
    "  0  every run took the islands asked for\n"
    "  1  a run stopped (the table and stderr say why), or the report or chart could not be written\n"
    "  2  bad usage (an output that is the save or another output, an island the level does not\n"
    "     have), or a level that does not start\n";

std::string FullUsage() { return std::string(kUsage) + kOptions; }

// Accepts digits only, and all of the text: "5x" stops before the end, while "-1", an empty text
// and a number past 64 bits fail in from_chars.
bool ParseWhole(const std::string& s, uint64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// An empty TMPDIR counts as unset.
std::string TempBase() {
    const char* base = std::getenv("TMPDIR");
    return base && base[0] ? base : "/tmp";
}

// Shared by the constructor that names a folder and by RemoveStaleScratch that looks for old ones;
// folders under a changed prefix would no longer be found.
constexpr const char* kScratchPrefix = "bh_autopilot_";

// What a signal that ends the run must clean up, kept where a signal handler can reach it without
// taking a lock or allocating: the scratch folder's path and the runs' processes.
struct Cleanup {
    // Empty while there is no folder to remove, which the handler tests by the first character.
    char folder[4096] = {};
    // The process that made the folder. Forked runs inherit this struct and the handler, and
    // comparing their pid with this one keeps them from cleaning up what the parent still uses.
    pid_t owner = 0;
    // A slot set to 0 belongs to a child already waited for and is skipped.
    pid_t children[256] = {};
    // Slots handed out so far, not children still running: Untrack clears a slot but leaves the
    // count.
    volatile sig_atomic_t childCount = 0;
};
Cleanup gCleanup;

// Empties and removes a folder of plain files, with system calls only (safe in a signal handler).
void RemoveFlatFolder(const char* folder) {
    // Uses the raw descriptor and getdents64 further down, since opendir may allocate memory,
    // which a signal handler must not do.
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buf[4096];
    for (;;) {
        // Each call fills the buffer with as many whole entries as fit; 0 means the end of the
        // folder and a negative value an error, and both end the loop.
        const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            // The kernel's record layout for getdents64. The name starts at byte 19 (8 + 8 + 2 +
            // 1) and runs on past the one declared character to its terminating zero.
            struct Entry {
                uint64_t ino;
                int64_t off;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* e = reinterpret_cast<const Entry*>(buf + at);
            // Skips "." and ".." but not other names that start with a dot. With flag 0 unlinkat
            // removes no folders, so a subfolder would stay and make the final rmdir fail.
            if (!(e->name[0] == '.' && (e->name[1] == 0 || (e->name[1] == '.' && e->name[2] == 0))))
                ::unlinkat(fd, e->name, 0);
            // Records vary in length with their names, so the step is the record's own length
            // rather than sizeof(Entry).
            at += e->reclen;
        }
    }
    ::close(fd);
    ::rmdir(folder);
}

// In the owner, ends the children, then empties the folder; in a forked run it skips both. Either
// way it then restores the default action and raises the signal again, so the process ends by that
// signal and its parent can see so.
extern "C" void EndOnSignal(int sig) {
    if (::getpid() == gCleanup.owner) {
        // All children are signalled before the first is waited for, so they wind down side by
        // side. The test for a positive pid matters: kill with 0 would reach the whole process
        // group.
        for (sig_atomic_t k = 0; k < gCleanup.childCount; ++k)
            if (gCleanup.children[k] > 0) ::kill(gCleanup.children[k], SIGTERM);
        // Waiting first means that no child is still writing to the folder while it is being
        // emptied.
        for (sig_atomic_t k = 0; k < gCleanup.childCount; ++k)
            if (gCleanup.children[k] > 0) ::waitpid(gCleanup.children[k], nullptr, 0);
        if (gCleanup.folder[0]) RemoveFlatFolder(gCleanup.folder);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Scratch folders of runs whose process is gone (killed outright, or from before the folders were
// cleaned on a signal): "bh_autopilot_<pid>_XXXXXX" with no process <pid>.
void RemoveStaleScratch() {
    std::error_code ec;
    // If the folder cannot be listed, the error code form yields an end iterator and the loop does
    // nothing.
    for (const auto& entry : std::filesystem::directory_iterator(TempBase(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kScratchPrefix, 0) != 0) continue;
        const std::string rest = name.substr(std::strlen(kScratchPrefix));
        const size_t bar = rest.find('_');
        uint64_t pid = 0;
        // For "bh_autopilot_4711_a1B2c3" the rest is "4711_a1B2c3", the bar is at 4 and the pid is
        // 4711. Digits must fill the whole stretch before the bar. An empty stretch or a number
        // too large for 64 bits leaves pid at 0 and is refused, and the upper bound keeps the cast
        // to pid_t from turning negative.
        if (bar == std::string::npos ||
            std::from_chars(rest.data(), rest.data() + bar, pid).ptr != rest.data() + bar || pid == 0 ||
            pid > INT32_MAX)
            continue;
        // Signal 0 sends nothing and only tests for the process. Any error but ESRCH, such as
        // EPERM for another user's process, means it exists, so its folder stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        // is_directory follows links, so links are ruled out separately and only real folders are
        // removed.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

// A folder of its own under $TMPDIR (or /tmp), removed with what it holds: at the end, and when
// SIGINT or SIGTERM ends the command first.
class ScratchDir {
  public:
    // Leaves path_ empty on failure, which ok() reports; no handler is installed then. gCleanup
    // has room for one folder, so only one ScratchDir may live at a time.
    ScratchDir() {
        RemoveStaleScratch();
        std::string pattern = TempBase() + "/" + kScratchPrefix + std::to_string(::getpid()) + "_XXXXXX";
        // mkdtemp writes the chosen letters over the X's in place, so it needs a writable buffer
        // with its own terminating zero.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data()) || buf.size() > sizeof gCleanup.folder) return;
        path_ = buf.data();
        // gCleanup is filled in before the handlers are installed, because EndOnSignal relies on
        // the folder, owner and count as soon as it can run.
        std::memcpy(gCleanup.folder, buf.data(), buf.size());
        gCleanup.owner = ::getpid();
        gCleanup.childCount = 0;
        struct sigaction sa {};
        sa.sa_handler = EndOnSignal;
        sigemptyset(&sa.sa_mask);
        // Keeps the earlier actions, SIGINT's at index 0 and SIGTERM's at 1, for the destructor to
        // put back.
        for (int sig : {SIGINT, SIGTERM}) ::sigaction(sig, &sa, &old_[sig == SIGINT ? 0 : 1]);
    }
    ~ScratchDir() {
        // Nothing was installed or recorded in this case, so old_ holds no actions worth
        // restoring.
        if (path_.empty()) return;
        ::sigaction(SIGINT, &old_[0], nullptr);
        ::sigaction(SIGTERM, &old_[1], nullptr);
        // Forgotten only after the earlier handlers are back, so EndOnSignal no longer runs for
        // these signals while its data is being cleared.
        gCleanup.folder[0] = 0;
        gCleanup.childCount = 0;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, and would do so while the other object
    // still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool ok() const { return !path_.empty(); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // The runs' processes, ended with the command.
    void Track(pid_t pid) {
        if (gCleanup.childCount < static_cast<sig_atomic_t>(std::size(gCleanup.children))) {
            gCleanup.children[gCleanup.childCount] = pid;
            gCleanup.childCount = gCleanup.childCount + 1;
        }
    }
    // Must follow the wait for that pid: the system may give the number to another process
    // afterwards, and the handler would then signal a stranger.
    void Untrack(pid_t pid) {
        for (sig_atomic_t k = 0; k < gCleanup.childCount; ++k)
            if (gCleanup.children[k] == pid) gCleanup.children[k] = 0;
    }

  private:
    std::string path_;
    struct sigaction old_[2]{};
};

struct CommandLine {
    AutopilotSettings settings;
    // Empty when not asked for; an empty chart may still get a file name from the report's,
    // through ChartFile.
    std::string report, chart, csv;
    uint64_t runs = 0;                 // 0: one run on --save (or a fresh save)
    uint64_t jobs = 0;                 // 0: half the cores
    std::vector<std::string> setKeys;  // the keys --set writes
};

std::string ChartFile(const CommandLine& c);

// One path as a file is known: made absolute, links and dots of its existing part resolved.
std::filesystem::path Resolved(const std::string& file) {
    // weakly_canonical allows the tail of a path to be missing, as it is for an output not written
    // yet. On an error the path is only tidied as text.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    return ec ? std::filesystem::path(file).lexically_normal() : p;
}

// The comparison of resolved paths also works for files that do not exist yet. equivalent needs
// files on disk, and an error from it counts as different.
bool SameFile(const std::string& a, const std::string& b) {
    if (Resolved(a) == Resolved(b)) return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;  // hard links of one file
}

// An output that would write over the save, one of its companions or the other output: one line
// saying which; empty when none does.
std::string OutputClash(const CommandLine& c) {
    std::vector<std::pair<std::string, std::string>> outputs;  // flag, file
    if (!c.report.empty()) outputs.push_back({"--report", c.report});
    // A chart name derived from the report carries a note in its text, so that the message
    // explains a file the user never typed. The note is cut off again before the comparison with
    // the save's files.
    if (const std::string chart = ChartFile(c); !chart.empty())
        outputs.push_back({c.chart.empty() ? "the chart" : "--chart",
                           chart + (c.chart.empty() ? " (the report's name with .png)" : "")});
    if (!c.settings.save.empty())
        for (const auto& [flag, named] : outputs)
            for (const char* companion :
                 {"", "-wal", "-shm", "-journal", "-changes", "-changes2", ".before-checksums"})
                if (SameFile(named.substr(0, named.find(" (the report's")), c.settings.save + companion))
                    return flag + " " + named + " is " +
                           (companion[0] ? "a file of the save (--save " + c.settings.save + ")"
                                         : std::string("the save (--save ") + c.settings.save + ")") +
                           "; choose another file";
    // With two entries the first is the report and the second the chart, by the order they were
    // added above.
    if (outputs.size() == 2 && !c.chart.empty() && SameFile(outputs[0].second, outputs[1].second))
        return outputs[1].first + " " + outputs[1].second +
               " is the report's file as well; choose another file";
    return {};
}

// Returns the exit status to stop with (0 after the help, 2 for bad usage), or nothing when the
// command should go on. Options are taken from left to right: a repeated one overrides the earlier
// value, except --set, which adds a line each time.
std::optional<int> Parse(const std::vector<std::string>& args, CommandLine& c, std::ostream& out,
                         std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Moves i onto the value, so the loop's own step then lands on the next option.
        auto value = [&]() -> bool {
            if (i + 1 >= args.size()) {
                err << "bridgehead: autopilot: " << a << " needs a value\n" << kUsage;
                return false;
            }
            v = args[++i];
            return true;
        };
        // Stores the number before checking its range; a caller must stop on false, as each of
        // them does by returning 2.
        auto whole = [&](uint64_t& n, uint64_t min, uint64_t max) -> bool {
            if (!value()) return false;
            if (!ParseWhole(v, n) || n < min || n > max) {
                err << "bridgehead: autopilot: " << a << " wants a whole number from " << min << " to " << max
                    << ", not '" << v << "'\n";
                return false;
            }
            return true;
        };
        // Holds numbers whose setting has another type, int or double, until they are checked and
        // converted.
        uint64_t n = 0;
        if (a == "--help" || a == "-h") {
            out << FullUsage() << HelpFooter(kExitStatus);
            return 0;
        } else if (a == "--level") {
            if (!value()) return 2;
            c.settings.level = v;
        } else if (a == "--save") {
            if (!value()) return 2;
            c.settings.save = v;
        } else if (a == "--until") {
            if (!value()) return 2;
            if (v == "all") {
                // A negative value stands for every island and also makes IslandMissing skip its
                // check.
                c.settings.untilIsland = -1;
            } else if (ParseWhole(v, n) && n >= 1 && n <= 1000) {
                c.settings.untilIsland = static_cast<int>(n);
            } else {
                err << "bridgehead: autopilot: --until wants an island number (1 is the first to take) or "
                       "'all', not '"
                    << v << "'\n";
                return 2;
            }
        } else if (a == "--seed") {
            // Half the range leaves room for the seeds counted up from this one: --runs adds at
            // most 999 without wrapping.
            if (!whole(c.settings.seed, 0, UINT64_MAX / 2)) return 2;
        } else if (a == "--report") {
            if (!value()) return 2;
            c.report = v;
        } else if (a == "--chart") {
            if (!value()) return 2;
            c.chart = v;
        } else if (a == "--runs") {
            if (!whole(c.runs, 1, 1000)) return 2;
        } else if (a == "--jobs") {
            if (!whole(c.jobs, 1, 256)) return 2;
        } else if (a == "--stall") {
            if (!whole(n, 1, 86400)) return 2;
            c.settings.stallSeconds = static_cast<double>(n);
        } else if (a == "--set") {
            // Needs three more arguments: for --set at index 0 of four arguments, 0 + 3 is the
            // last index and passes.
            if (i + 3 >= args.size()) {
                err << "bridgehead: autopilot: --set wants KEY int|float|text VALUE\n";
                return 2;
            }
            // As a scenario script's `set` line, quoted so that a key or text may hold spaces.
            auto quoted = [](const std::string& w) { return "\"" + w + "\""; };
            // "--set a int 5" becomes: set "a" int "5". The type stays bare and is not checked
            // here; RunAutopilot parses these lines and ends with status 2 if one is wrong.
            c.settings.seedLines +=
                "set " + quoted(args[i + 1]) + " " + args[i + 2] + " " + quoted(args[i + 3]) + "\n";
            c.setKeys.push_back(args[i + 1]);
            i += 3;
        } else if (a == "--csv") {
            if (!value()) return 2;
            c.csv = v;
        } else if (a == "--cards") {
            if (!value()) return 2;
            if (v != "claim" && v != "decline") {
                err << "bridgehead: autopilot: --cards wants claim or decline, got '" << v << "'\n";
                return 2;
            }
            c.settings.claimCards = v == "claim";
        } else if (a == "--trace") {
            c.settings.trace = true;
        } else {
            err << "bridgehead: autopilot: unknown option '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    // Checked after the loop, so the order in which the options were given does not matter. The
    // same holds for the output check that follows.
    if (c.runs > 0 && !c.settings.save.empty()) {
        err << "bridgehead: autopilot: --runs plays each seed on a fresh save; leave out --save\n";
        return 2;
    }
    if (std::string clash = OutputClash(c); !clash.empty()) {
        err << "bridgehead: autopilot: " << clash << "\n";
        return 2;
    }
    return std::nullopt;
}

// The chart's file: --chart, else the report's name with .png; empty for none.
std::string ChartFile(const CommandLine& c) {
    if (!c.chart.empty()) return c.chart;
    if (c.report.empty()) return {};
    // "out/a.json" and "out/a" both become "out/a.png".
    return std::filesystem::path(c.report).replace_extension(".png").string();
}

// --until asks for an island the level has: one line naming those it has, else empty. A level
// that does not load is left for the run to report.
std::string IslandMissing(const CommandLine& c) {
    if (c.settings.untilIsland < 0) return {};
    // A scene of its own, dropped on return: the level is loaded just to count its islands, and no
    // save is opened.
    Scene scene;
    const LevelLoad load =
        LoadLevel(scene, DefaultContentDir(),
                  c.settings.level.empty() ? DefaultLevelDir() : std::filesystem::path(c.settings.level));
    if (!load.ok() || !load.game || load.game->LevelGenerators.empty()) return {};
    // Index 0 is the home island, which is not taken, so four islands give 3 as the last. The cast
    // comes before the subtraction so that a level without islands gives -1 instead of wrapping
    // round.
    const int last = static_cast<int>(load.game->Level().Islands.size()) - 1;
    if (c.settings.untilIsland <= last) return {};
    return "--until " + std::to_string(c.settings.untilIsland) + ": the level has no island " +
           std::to_string(c.settings.untilIsland) +
           (last < 1 ? std::string("; it has no island to take")
                     : "; it has islands 1 to " + std::to_string(last) + " to take (or 'all')");
}

// Plays the seeds in processes of their own, `jobs` at a time; each hands its run back as text.
std::vector<RunReport> PlaySeeds(const CommandLine& c, std::ostream& err) {
    // The parent forks, waits and collects. An empty result means that no folder could be made;
    // otherwise there is one report per seed, even for a seed whose process failed.
    ScratchDir dir;
    // Sized up front and filled by index, so the reports stay in seed order whichever run ends
    // first.
    std::vector<RunReport> runs(c.runs);
    if (!dir.ok()) {
        err << "bridgehead: autopilot: cannot make a folder for the runs' saves\n";
        return {};
    }
    // hardware_concurrency may return 0 when the count is unknown, which is taken as one core.
    const uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
    // With 8 cores, 10 runs and no --jobs this is min(10, 4) = 4; on a single core the half rounds
    // down to 0 and is raised to 1.
    const uint64_t jobs = std::min<uint64_t>(c.runs, c.jobs ? c.jobs : std::max<uint64_t>(1, cores / 2));
    std::vector<std::pair<pid_t, uint64_t>> running;
    uint64_t next = 0;
    // Waits for whichever child ends next and files its report under its seed's index. If wait
    // gives no pid or an unknown one, it changes nothing and the loop below calls it again.
    auto reap = [&] {
        int status = 0;
        pid_t pid = wait(&status);
        if (pid <= 0) return;
        auto it = std::find_if(running.begin(), running.end(), [&](auto& r) { return r.first == pid; });
        if (it == running.end()) return;
        dir.Untrack(pid);
        // Copied out before the erase, which invalidates the iterator.
        const uint64_t k = it->second;
        running.erase(it);
        std::ifstream in(dir.File("run" + std::to_string(k) + ".txt"));
        std::stringstream text;
        text << in.rdbuf();
        if (auto run = ParseRun(text.str())) {
            runs[k] = std::move(*run);
        } else {
            // A child that crashed or was killed leaves no readable report, so one is made up here
            // with the seed and status 2. The number in the message is the raw wait status: an
            // exit code of 1 shows as 256.
            runs[k].seed = c.settings.seed + k;
            runs[k].status = 2;
            runs[k].message =
                "the run's process ended without a report (status " + std::to_string(status) + ")";
        }
    };
    // Starts children until the job limit is reached, then waits for one before starting the next.
    // Three runs with two jobs go: fork, fork, wait, fork, wait, wait.
    while (next < c.runs || !running.empty()) {
        if (next < c.runs && running.size() < jobs) {
            const uint64_t k = next++;
            // Output still in stdio's buffers would be copied into the child and could be printed
            // twice.
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                AutopilotSettings s = c.settings;
                s.seed = c.settings.seed + k;
                // Each run gets its own save file, so runs at the same time do not share a
                // database.
                s.save = dir.File("save" + std::to_string(k) + ".db");
                RunReport run = RunAutopilot(s, err);
                // The stream is a temporary, closed at the end of this statement, so the text is
                // handed to the system before _exit.
                std::ofstream(dir.File("run" + std::to_string(k) + ".txt")) << SerializeRun(run);
                err.flush();
                // _exit skips destructors and exit handlers. A normal return would run the child's
                // copy of ScratchDir's destructor and delete the folder that the parent and the
                // other runs still use.
                _exit(run.status);
            }
            // A failed fork costs only this seed: it is recorded with status 2, not tried again,
            // and the loop goes on with the next.
            if (pid < 0) {
                err << "bridgehead: autopilot: cannot start a process for seed " << c.settings.seed + k
                    << "\n";
                runs[k].seed = c.settings.seed + k;
                runs[k].status = 2;
                runs[k].message = "no process";
                continue;
            }
            running.push_back({pid, k});
            dir.Track(pid);
            continue;
        }
        reap();
    }
    return runs;
}

// Writes `text` as the whole of `file`, every write and the close checked; false with the file
// and the reason in `why`.
bool WriteWholeFile(const std::string& file, const std::string& text, std::string& why) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        why = file + " (" + std::strerror(errno) + ")";
        return false;
    }
    // fwrite may only fill a buffer, so the flush is what brings out an error such as a full disk.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    // Saved at once, because fclose may overwrite errno. The file is closed even after a failed
    // write, and the message uses whichever error came first.
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    why = file + " (" + std::strerror(written ? errno : writeErrno) + ")";
    return false;
}

// Returns the gravest status among the runs and the outputs. A file that cannot be written raises
// the status to at least 1 but does not keep the others from being written.
int Outputs(const CommandLine& c, const std::vector<RunReport>& runs, std::ostream& out, std::ostream& err) {
    int status = 0;
    for (const RunReport& r : runs) {
        status = std::max(status, r.status);
        if (r.status != 0) err << "bridgehead: autopilot: seed " << r.seed << ": " << r.message << "\n";
    }
    if (runs.size() == 1)
        WriteRunTable(runs.front(), out);
    else
        WriteRunsTable(runs, out);
    if (!c.report.empty()) {
        std::ostringstream text;
        // The JSON's form follows whether --runs was given, not the count: "--runs 1" still writes
        // the form for several runs, though the printed table is the single one.
        if (runs.size() == 1 && c.runs == 0)
            WriteRunJson(runs.front(), text);
        else
            WriteRunsJson(runs, text);
        std::string why;
        if (!WriteWholeFile(c.report, text.str(), why)) {
            err << "bridgehead: autopilot: cannot write the report " << why << "\n";
            status = std::max(status, 1);
        }
    }
    if (!c.csv.empty()) {
        std::ostringstream text;
        WriteRunsCsv(runs, text);
        std::string why;
        if (!WriteWholeFile(c.csv, text.str(), why)) {
            err << "bridgehead: autopilot: cannot write the table " << why << "\n";
            status = std::max(status, 1);
        }
    }
    if (const std::string chart = ChartFile(c); !chart.empty()) {
        std::string why;
        if (!WriteChart(runs, chart, why)) {
            err << "bridgehead: autopilot: " << why << "\n";
            status = std::max(status, 1);
        }
    }
    return status;
}

}  // namespace

Subcommand AutopilotCommand() {
    return {"autopilot", "autopilot [--until ISLAND|all] [--runs N] ...: the game plays itself and reports",
            [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
                // compare is recognised only as the first argument; its size of 3 counts the word
                // itself and the two files.
                if (!args.empty() && args.front() == "compare") {
                    if (args.size() != 3) {
                        err << "bridgehead: autopilot: usage: bridgehead autopilot compare A.json B.json\n";
                        return 2;
                    }
                    return CompareReports(args[1], args[2], out, err);
                }
                CommandLine c;
                if (auto status = Parse(args, c, out, err)) return *status;
                // Asked before any run starts, so a wrong island number is refused at once instead
                // of after a long game.
                if (std::string missing = IslandMissing(c); !missing.empty()) {
                    err << "bridgehead: autopilot: " << missing << "\n";
                    return 2;
                }
                // As `save set` warns of a key the game reads not, by the level played.
                if (!c.setKeys.empty()) {
                    const SaveKeyCheck check =
                        c.settings.level.empty() ? DefaultLevelKeyCheck() : LevelKeyCheck(c.settings.level);
                    // A result from the check means that the key is unknown, and its text, which
                    // may be empty, is an added hint. This only warns; the key is still written.
                    for (const std::string& key : c.setKeys)
                        if (auto hint = check(key))
                            err << "bridgehead: autopilot: --set: warning: the game reads no key '" << key
                                << "'" << (hint->empty() ? "" : " (" + *hint + ")") << "; written anyway\n";
                }
                std::vector<RunReport> runs;
                if (c.runs > 0) {
                    runs = PlaySeeds(c, err);
                    if (runs.empty()) return 2;
                } else {
                    // Filled only when a fresh save is needed. It sits outside the inner block so
                    // that the folder outlives the run, and is removed before the outputs are
                    // written.
                    std::optional<ScratchDir> dir;
                    AutopilotSettings s = c.settings;
                    if (s.save.empty()) {
                        dir.emplace();
                        if (!dir->ok()) {
                            err << "bridgehead: autopilot: cannot make a folder for a fresh save\n";
                            return 2;
                        }
                        s.save = dir->File("save.db");
                    }
                    runs.push_back(RunAutopilot(s, err));
                    // Status 2 means that nothing was played, so there is no table to print. A run
                    // that stopped with status 1 goes on to Outputs and is reported as far as it
                    // came.
                    if (runs.front().status == 2) {
                        err << "bridgehead: autopilot: " << runs.front().message << "\n";
                        return 2;
                    }
                }
                return Outputs(c, runs, out, err);
            },
            FullUsage(), kExitStatus};
}

}  // namespace bh
