// `bridgehead autopilot`: the command line, the fresh saves, the runs in processes of their own,
// and the report's outputs.

#include "autopilot/AutopilotCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "autopilot/Chart.h"
#include "autopilot/Report.h"

namespace bh {

namespace {

const char* kUsage =
    "usage: bridgehead autopilot [--level DIR] [--save FILE] [--until ISLAND|all] [--seed N]\n"
    "                            [--report FILE] [--chart FILE] [--runs N] [--jobs N] [--stall S]\n"
    "                            [--set KEY int|float|text VALUE]... [--csv FILE] [--trace]\n"
    "       bridgehead autopilot compare A.json B.json\n";

bool ParseWhole(const std::string& s, uint64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// A folder of its own under $TMPDIR (or /tmp), removed with what it holds.
class ScratchDir {
  public:
    ScratchDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/bh_autopilot_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool ok() const { return !path_.empty(); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

struct CommandLine {
    AutopilotSettings settings;
    std::string report, chart, csv;
    uint64_t runs = 0;  // 0: one run on --save (or a fresh save)
    uint64_t jobs = 0;  // 0: half the cores
};

std::optional<int> Parse(const std::vector<std::string>& args, CommandLine& c, std::ostream& out,
                         std::ostream& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        auto value = [&]() -> bool {
            if (i + 1 >= args.size()) {
                err << "bridgehead: autopilot: " << a << " needs a value\n" << kUsage;
                return false;
            }
            v = args[++i];
            return true;
        };
        auto whole = [&](uint64_t& n, uint64_t min, uint64_t max) -> bool {
            if (!value()) return false;
            if (!ParseWhole(v, n) || n < min || n > max) {
                err << "bridgehead: autopilot: " << a << " wants a whole number from " << min << " to " << max
                    << ", not '" << v << "'\n";
                return false;
            }
            return true;
        };
        uint64_t n = 0;
        if (a == "--help" || a == "-h") {
            out << kUsage;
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
            if (i + 3 >= args.size()) {
                err << "bridgehead: autopilot: --set wants KEY int|float|text VALUE\n";
                return 2;
            }
            // As a scenario script's `set` line, quoted so that a key or text may hold spaces.
            auto quoted = [](const std::string& w) { return "\"" + w + "\""; };
            c.settings.seedLines +=
                "set " + quoted(args[i + 1]) + " " + args[i + 2] + " " + quoted(args[i + 3]) + "\n";
            i += 3;
        } else if (a == "--csv") {
            if (!value()) return 2;
            c.csv = v;
        } else if (a == "--trace") {
            c.settings.trace = true;
        } else {
            err << "bridgehead: autopilot: unknown option '" << a << "'\n" << kUsage;
            return 2;
        }
    }
    if (c.runs > 0 && !c.settings.save.empty()) {
        err << "bridgehead: autopilot: --runs plays each seed on a fresh save; leave out --save\n";
        return 2;
    }
    return std::nullopt;
}

// Plays the seeds in processes of their own, `jobs` at a time; each hands its run back as text.
std::vector<RunReport> PlaySeeds(const CommandLine& c, std::ostream& err) {
    ScratchDir dir;
    std::vector<RunReport> runs(c.runs);
    if (!dir.ok()) {
        err << "bridgehead: autopilot: cannot make a folder for the runs' saves\n";
        return {};
    }
    const uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
    const uint64_t jobs = std::min<uint64_t>(c.runs, c.jobs ? c.jobs : std::max<uint64_t>(1, cores / 2));
    std::vector<std::pair<pid_t, uint64_t>> running;
    uint64_t next = 0;
    auto reap = [&] {
        int status = 0;
        pid_t pid = wait(&status);
        if (pid <= 0) return;
        auto it = std::find_if(running.begin(), running.end(), [&](auto& r) { return r.first == pid; });
        if (it == running.end()) return;
        const uint64_t k = it->second;
        running.erase(it);
        std::ifstream in(dir.File("run" + std::to_string(k) + ".txt"));
        std::stringstream text;
        text << in.rdbuf();
        if (auto run = ParseRun(text.str())) {
            runs[k] = std::move(*run);
        } else {
            runs[k].seed = c.settings.seed + k;
            runs[k].status = 2;
            runs[k].message =
                "the run's process ended without a report (status " + std::to_string(status) + ")";
        }
    };
    while (next < c.runs || !running.empty()) {
        if (next < c.runs && running.size() < jobs) {
            const uint64_t k = next++;
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                AutopilotSettings s = c.settings;
                s.seed = c.settings.seed + k;
                s.save = dir.File("save" + std::to_string(k) + ".db");
                RunReport run = RunAutopilot(s, err);
                std::ofstream(dir.File("run" + std::to_string(k) + ".txt")) << SerializeRun(run);
                err.flush();
                _exit(run.status);
            }
            if (pid < 0) {
                err << "bridgehead: autopilot: cannot start a process for seed " << c.settings.seed + k
                    << "\n";
                runs[k].seed = c.settings.seed + k;
                runs[k].status = 2;
                runs[k].message = "no process";
                continue;
            }
            running.push_back({pid, k});
            continue;
        }
        reap();
    }
    return runs;
}

// The run to draw of several: the one whose length in game time is the median.
const RunReport* MedianRun(const std::vector<RunReport>& runs) {
    std::vector<const RunReport*> sorted;
    for (const RunReport& r : runs) sorted.push_back(&r);
    if (sorted.empty()) return nullptr;
    std::sort(sorted.begin(), sorted.end(),
              [](const RunReport* a, const RunReport* b) { return a->gameSeconds < b->gameSeconds; });
    return sorted[sorted.size() / 2];
}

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
        std::ofstream file(c.report);
        if (runs.size() == 1 && c.runs == 0)
            WriteRunJson(runs.front(), file);
        else
            WriteRunsJson(runs, file);
        if (!file) {
            err << "bridgehead: autopilot: cannot write the report " << c.report << "\n";
            status = std::max(status, 2);
        }
    }
    if (!c.csv.empty()) {
        std::ofstream file(c.csv);
        WriteRunsCsv(runs, file);
        if (!file) {
            err << "bridgehead: autopilot: cannot write the table " << c.csv << "\n";
            status = std::max(status, 2);
        }
    }
    std::string chart = c.chart;
    if (chart.empty() && !c.report.empty())
        chart = std::filesystem::path(c.report).replace_extension(".png").string();
    if (!chart.empty())
        if (const RunReport* run = MedianRun(runs)) {
            std::string why;
            if (!WriteChart(*run, chart, why)) {
                err << "bridgehead: autopilot: " << why << "\n";
                status = std::max(status, 2);
            }
        }
    return status;
}

}  // namespace

Subcommand AutopilotCommand() {
    return {"autopilot", "autopilot [--until ISLAND|all] [--runs N] ...: the game plays itself and reports",
            [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
                if (!args.empty() && args.front() == "compare") {
                    if (args.size() != 3) {
                        err << "bridgehead: autopilot: usage: bridgehead autopilot compare A.json B.json\n";
                        return 2;
                    }
                    return CompareReports(args[1], args[2], out, err);
                }
                CommandLine c;
                if (auto status = Parse(args, c, out, err)) return *status;
                std::vector<RunReport> runs;
                if (c.runs > 0) {
                    runs = PlaySeeds(c, err);
                    if (runs.empty()) return 2;
                } else {
                    ScratchDir dir;
                    AutopilotSettings s = c.settings;
                    if (s.save.empty()) {
                        if (!dir.ok()) {
                            err << "bridgehead: autopilot: cannot make a folder for a fresh save\n";
                            return 2;
                        }
                        s.save = dir.File("save.db");
                    }
                    runs.push_back(RunAutopilot(s, err));
                    if (runs.front().status == 2) {
                        err << "bridgehead: autopilot: " << runs.front().message << "\n";
                        return 2;
                    }
                }
                return Outputs(c, runs, out, err);
            }};
}

}  // namespace bh
