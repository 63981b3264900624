// The report's forms: JSON, the table, the spread over seeds, and the text between processes.
//
// Sections: figures | one run | several runs | between processes

#include "autopilot/Report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/content/JsonDocument.h"

namespace bh {

// ============================== figures ==============================

namespace {
// The preprocessor turns the field's own spelling into the measure's name, so the name and the
// member that is read and written can't drift apart. Where the member is an optional time, the
// getter hands it on as it is: a moment that never came stays empty and is not read as 0.
#define BH_TIME(field)                                                       \
    IslandMeasure {                                                          \
#field, true,                                                        \
            [](const IslandReport& r) -> std::optional < double>             \
        { return r.field; }, [](IslandReport & r, double v) { r.field = v; } \
    }
// Counts travel as double through the same interface as times. The getter has a value even for 0,
// and the setter rounds to the nearest whole number before it casts, so a count that comes back as
// 2.9999999 is stored as 3 and not cut to 2.
#define BH_COUNT(field, type)                                                                              \
    IslandMeasure {                                                                                        \
#field, false,                                                                                     \
            [](const IslandReport& r) -> std::optional < double>                                           \
        { return static_cast<double>(r.field); },                                                          \
                                               [](IslandReport & r,                                        \
                                                  double                                                   \
                                                      v) { r.field = static_cast<type>(std::llround(v)); } \
    }
}  // namespace

// The one table that the JSON, the CSV and the text between processes loop over: a line added here
// appears in each of them, in this order. A name is also the key ParseRun looks up, so it must be
// unique and must not be one of that format's own words: run, message, record, owners or sample.
const std::vector<IslandMeasure>& IslandMeasures() {
    // Built on the first call and kept for the life of the process, so ParseRun may hold pointers
    // to its entries.
    static const std::vector<IslandMeasure> measures = {
        BH_COUNT(island, int),
        BH_COUNT(towersTarget, int),
        BH_COUNT(plotsTarget, int),
        BH_COUNT(soldiersTarget, int),
        BH_TIME(startedAt),
        BH_TIME(towersMetAt),
        BH_TIME(plotsMetAt),
        BH_TIME(soldiersMetAt),
        BH_TIME(bridgeUnlockedAt),
        BH_TIME(warStartedAt),
        BH_TIME(wonAt),
        BH_COUNT(moneyEarned, int64_t),
        BH_COUNT(moneySpent, int64_t),
        BH_COUNT(bricksGathered, int64_t),
        BH_COUNT(bricksSold, int64_t),
        BH_COUNT(bricksLaid, int64_t),
        BH_COUNT(plotsBought, int),
        IslandMeasure{"stoneWaitSeconds", false,
                      [](const IslandReport& r) -> std::optional<double> { return r.stoneWaitSeconds; },
                      [](IslandReport& r, double v) { r.stoneWaitSeconds = v; }},
        BH_COUNT(soldiersBought, int),
        BH_COUNT(soldiersLost, int),
        BH_COUNT(soldiersAtWar, int),
        BH_COUNT(rivalSoldiersAtWar, int),
        BH_COUNT(warsLost, int),
        BH_COUNT(tableBricks, int64_t),
        BH_COUNT(rewardModels, int),
        IslandMeasure{"rewardSeconds", false,
                      [](const IslandReport& r) -> std::optional<double> { return r.rewardSeconds; },
                      [](IslandReport& r, double v) { r.rewardSeconds = v; }},
        BH_COUNT(escape, int),
    };
    return measures;
}
#undef BH_TIME
#undef BH_COUNT

// Derived from two fields and not stored, so it is not in the table of measures; the writers add
// it themselves. Started at 245 s and won at 600 s gives 355 s. An island not won has no duration,
// which keeps it out of the medians.
std::optional<double> IslandDuration(const IslandReport& r) {
    if (!r.wonAt) return std::nullopt;
    return *r.wonAt - r.startedAt;
}

namespace {

// Makes a JSON string. The loop variable is unsigned so that the bytes of a UTF-8 letter, 0x80 and
// up, don't count as negative, fall below 0x20 and get escaped; they pass through unchanged.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            out += '\\', out += static_cast<char>(c);
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// The form of a figure in JSON and CSV. JSON has no way to write infinity or NaN, so these become
// null.
std::string Number(double v) {
    if (!std::isfinite(v)) return "null";
    std::ostringstream o;
    // Whole values are written without decimals, the rest with two: 245 gives "245" and 2.5 gives
    // "2.50". The limit of 1e15 keeps the cast well within int64_t, and larger values take the
    // other branch.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        o << static_cast<int64_t>(v);
    else
        o << std::fixed << std::setprecision(2) << v;
    return o.str();
}

std::string Value(std::optional<double> v) { return v ? Number(*v) : "null"; }

// "4:05" for 245 s.
std::string Clock(std::optional<double> seconds) {
    if (!seconds) return "-";
    // Rounded to whole seconds before the split into minutes, so 59.6 s reads "1:00" and not
    // "0:60".
    const int s = static_cast<int>(std::lround(*seconds));
    std::ostringstream o;
    o << s / 60 << ":" << std::setw(2) << std::setfill('0') << s % 60;
    return o.str();
}

// "snake_case" of a field's name, for JSON.
std::string JsonName(const char* name) {
    std::string out;
    for (const char* c = name; *c; ++c) {
        // Each capital becomes an underscore and its small letter: towersMetAt gives
        // towers_met_at. ReadReport looks for "island", "started_at" and "won_at" by these
        // results, so renaming one of those fields breaks the comparison unless its key is changed
        // there too.
        if (std::isupper(static_cast<unsigned char>(*c)))
            out += '_', out += static_cast<char>(std::tolower(*c));
        else
            out += *c;
    }
    return out;
}

// One island as one line of JSON: the measures by their table, then the two things the table does
// not hold, the bridge (a text) and the duration (derived). An unset time is written as null, so
// each island has the same keys.
void WriteIslandJson(const IslandReport& r, std::ostream& out, const char* indent) {
    out << indent << "{";
    bool first = true;
    for (const IslandMeasure& m : IslandMeasures()) {
        out << (first ? "" : ", ") << Quoted(JsonName(m.name)) << ": " << Value(m.get(r));
        first = false;
    }
    out << ", \"bridge\": " << Quoted(r.bridge) << ", \"duration\": " << Value(IslandDuration(r)) << "}";
}

}  // namespace

// ============================== one run ==============================

void WriteRunJson(const RunReport& run, std::ostream& out, bool samples) {
    // WriteRunsJson puts this same object into its "each" list, so ReadReport can read a single
    // run and an entry of that list with the same code. The speed is given as 0 when no wall time
    // was measured, to avoid a division by zero.
    out << "{\n  \"seed\": " << run.seed << ",\n  \"status\": " << run.status
        << ",\n  \"message\": " << Quoted(run.message) << ",\n  \"game_seconds\": " << Number(run.gameSeconds)
        << ",\n  \"wall_seconds\": " << Number(run.wallSeconds) << ",\n  \"game_seconds_per_wall_second\": "
        << Number(run.wallSeconds > 0 ? run.gameSeconds / run.wallSeconds : 0) << ",\n  \"islands\": [";
    for (size_t i = 0; i < run.islands.size(); ++i) {
        out << (i ? ",\n" : "\n");
        WriteIslandJson(run.islands[i], out, "    ");
    }
    out << "\n  ],\n  \"end\": {\"money\": " << run.money << ", \"bricks\": " << run.bricks
        << ", \"soldiers\": " << run.soldiers << ", \"start_money\": " << run.startMoney
        << ", \"start_soldiers\": " << run.startSoldiers << ", \"owners\": [";
    for (size_t i = 0; i < run.owners.size(); ++i) {
        const IslandOwners& o = run.owners[i];
        out << (i ? ", " : "") << "{\"island\": " << o.island << ", \"state\": " << Quoted(o.state)
            << ", \"commander\": " << Quoted(o.commander) << ", \"player_plots\": " << o.playerPlots
            << ", \"other_plots\": " << o.otherPlots << "}";
    }
    out << "]}";
    // Each sample is a bare array to keep a long run's file small; its meaning lies in the order:
    // time, money, bricks, soldiers. The report of several runs leaves the samples out.
    if (samples) {
        out << ",\n  \"samples\": [";
        for (size_t i = 0; i < run.samples.size(); ++i) {
            const RunSample& s = run.samples[i];
            out << (i ? ", " : "") << "[" << Number(s.time) << ", " << s.money << ", " << s.bricks << ", "
                << s.soldiers << "]";
        }
        out << "]";
    }
    out << "\n}\n";
}

void WriteRunTable(const RunReport& run, std::ostream& out) {
    out << "autopilot, seed " << run.seed << ": " << Clock(run.gameSeconds) << " of game time in "
        << std::fixed << std::setprecision(1) << run.wallSeconds << " s (" << std::setprecision(0)
        << (run.wallSeconds > 0 ? run.gameSeconds / run.wallSeconds : 0) << " game s per wall s)\n";
    out << "island  towers  plots   soldiers  bridge  war     won     took    money +/-    bricks "
           "got/sold/laid  "
           "soldiers +/-  rival  lost wars  stones  table  rewards    escape\n";
    for (const IslandReport& r : run.islands) {
        // A width set with setw holds for the next item written only. The joined figures are
        // therefore built as one string first, so that "120/80" fills its column as a whole.
        std::ostringstream money, bricks, soldiers;
        money << r.moneyEarned << "/" << r.moneySpent;
        bricks << r.bricksGathered << "/" << r.bricksSold << "/" << r.bricksLaid;
        soldiers << r.soldiersBought << "/" << r.soldiersLost;
        // The widths here must match the spacing of the heading above: 8 for "island" and its two
        // spaces, 13 for the money column, 22 for the bricks. A text longer than its column is not
        // cut but pushes the rest of the row to the right. Alignment goes back to the right at the
        // end of the row, since it would otherwise stay set on the caller's stream.
        out << std::left << std::setw(8) << r.island << std::setw(8) << Clock(r.towersMetAt) << std::setw(8)
            << Clock(r.plotsMetAt) << std::setw(10) << Clock(r.soldiersMetAt) << std::setw(8)
            << Clock(r.bridgeUnlockedAt) << std::setw(8) << Clock(r.warStartedAt) << std::setw(8)
            << Clock(r.wonAt) << std::setw(8) << Clock(IslandDuration(r)) << std::setw(13) << money.str()
            << std::setw(22) << bricks.str() << std::setw(14) << soldiers.str() << std::setw(7)
            << r.rivalSoldiersAtWar << std::setw(11) << r.warsLost << std::setw(8)
            << Clock(r.stoneWaitSeconds) << std::setw(7) << r.tableBricks << std::setw(11)
            << (std::to_string(r.rewardModels) + " in " + Clock(r.rewardSeconds)) << EscapeName(r.escape)
            << std::right << "\n";
    }
    out << "(times are game minutes:seconds from the start; targets: ";
    for (size_t i = 0; i < run.islands.size(); ++i) {
        const IslandReport& r = run.islands[i];
        out << (i ? ", " : "") << "island " << r.island << " " << r.towersTarget << "/" << r.plotsTarget
            << "/" << r.soldiersTarget;
    }
    out << " towers/plots/soldiers; stones: time spent waiting for stones to grow back; table: bricks taken "
           "from the "
           "brick tables the workers fill; rewards: reward models knocked down after its war and the\n"
           "time they took; escape: how its beaten rival left, \"-\" for a boss)\n";
    out << "end: money " << run.money << ", bricks " << run.bricks << ", soldiers " << run.soldiers << "\n";
    // The same message field serves both cases: with a status other than 0 it says why the run
    // stopped, with 0 it is a remark.
    if (!run.message.empty()) out << (run.status ? "stopped: " : "note: ") << run.message << "\n";
}

// ============================== several runs ==============================

std::optional<Spread> SpreadOf(std::vector<double> values) {
    // No values means no spread, which the callers show as "-" or null. The list is taken by value
    // because it is sorted here, and the caller's order stays as it was.
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    Spread s;
    s.count = static_cast<int>(values.size());
    s.min = values.front();
    s.max = values.back();
    const size_t n = values.size();
    // An odd count has a middle value; an even one takes the mean of the two in the middle: 10,
    // 20, 30, 40 gives 25.
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    auto quantile = [&](double q) {
        // The quantile lies at a fractional place between the first and last index and is
        // interpolated between its neighbours. For 10, 20, 30, 40 the lower quartile is at 0.25 *
        // 3 = 0.75, so 10 + 10 * 0.75 = 17.5; the upper is at 2.25, so 32.5.
        const double at = q * static_cast<double>(n - 1);
        const size_t lo = static_cast<size_t>(std::floor(at));
        // Held to the last index: with a single value the place is 0 and there is no neighbour
        // above it, so both quartiles equal that value.
        const size_t hi = std::min(n - 1, lo + 1);
        return values[lo] + (values[hi] - values[lo]) * (at - static_cast<double>(lo));
    };
    s.q1 = quantile(0.25);
    s.q3 = quantile(0.75);
    return s;
}

// The union of the island numbers over the runs, each once and in ascending order. Runs may have
// reached different islands, so no single run's list would do.
std::vector<int> IslandsOf(const std::vector<RunReport>& runs) {
    std::vector<int> islands;
    for (const RunReport& r : runs)
        for (const IslandReport& i : r.islands)
            if (std::find(islands.begin(), islands.end(), i.island) == islands.end())
                islands.push_back(i.island);
    std::sort(islands.begin(), islands.end());
    return islands;
}

namespace {

// A figure over the runs that took the island: a run that stopped on it has no figures there.
template <class Get>
std::optional<Spread> Over(const std::vector<RunReport>& runs, int island, Get get) {
    // Works for a plain function, a lambda or a measure's getter, as long as it gives an optional
    // double. A run that took the island but has no value for this figure is left out too, so a
    // spread's count can be smaller than the number of runs that took the island.
    std::vector<double> values;
    for (const RunReport& r : runs)
        for (const IslandReport& i : r.islands)
            if (i.island == island && i.wonAt)
                if (std::optional<double> v = get(i)) values.push_back(*v);
    return SpreadOf(values);
}

// Runs that took the island, and runs that stopped on it.
std::pair<int, int> TakenAndStalled(const std::vector<RunReport>& runs, int island) {
    // A run with no record of the island counts in neither number. Of five runs, three that won
    // it, one that has it unwon and one without it give {3, 1}.
    int taken = 0, stalled = 0;
    for (const RunReport& r : runs)
        for (const IslandReport& i : r.islands)
            if (i.island == island) (i.wonAt ? taken : stalled)++;
    return {taken, stalled};
}

// "runs" is how many values went into the spread, so a reader can tell a median of two from a
// median of twenty.
std::string SpreadJson(const std::optional<Spread>& s) {
    if (!s) return "null";
    return "{\"median\": " + Number(s->median) + ", \"q1\": " + Number(s->q1) + ", \"q3\": " + Number(s->q3) +
           ", \"min\": " + Number(s->min) + ", \"max\": " + Number(s->max) +
           ", \"runs\": " + std::to_string(s->count) + "}";
}

}  // namespace

// The spreads per island come first, then each run in full under "each". The top-level "islands"
// here holds spreads where a single run's holds plain numbers, so a reader has to look for "each"
// first, as ReadReport does.
void WriteRunsJson(const std::vector<RunReport>& runs, std::ostream& out) {
    out << "{\n  \"runs\": " << runs.size() << ",\n  \"seeds\": [";
    for (size_t i = 0; i < runs.size(); ++i) out << (i ? ", " : "") << runs[i].seed;
    out << "],\n  \"islands\": [";
    std::vector<int> islands = IslandsOf(runs);
    for (size_t k = 0; k < islands.size(); ++k) {
        const int island = islands[k];
        const auto [taken, stalled] = TakenAndStalled(runs, island);
        out << (k ? ",\n" : "\n") << "    {\"island\": " << island
            << ", \"duration\": " << SpreadJson(Over(runs, island, IslandDuration));
        for (const IslandMeasure& m : IslandMeasures()) {
            // The island's number is already written as the key figure of this entry; a spread
            // over it would also repeat the key in the same object.
            if (std::string_view(m.name) == "island") continue;
            out << ", " << Quoted(JsonName(m.name)) << ": " << SpreadJson(Over(runs, island, m.get));
        }
        out << ", \"taken\": " << taken << ", \"stalled\": " << stalled << "}";
    }
    out << "\n  ],\n  \"each\": [\n";
    for (size_t i = 0; i < runs.size(); ++i) {
        std::ostringstream one;
        WriteRunJson(runs[i], one, false);
        // WriteRunJson ends with a line break. It is taken off so that the comma between two runs
        // stands right behind the closing brace.
        std::string text = one.str();
        while (!text.empty() && text.back() == '\n') text.pop_back();
        out << text << (i + 1 < runs.size() ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
}

void WriteRunsTable(const std::vector<RunReport>& runs, std::ostream& out) {
    int stopped = 0;
    double game = 0, wall = 0;
    for (const RunReport& r : runs) {
        stopped += r.status != 0;
        game += r.gameSeconds;
        wall += r.wallSeconds;
    }
    out << "autopilot, " << runs.size() << " seeds (" << stopped << " stopped early); game minutes:seconds, "
        << "median [quartiles] over the seeds that took the island; stalled: seeds that stopped on it\n";
    out << "island  won   stalled  took                   war won at             money spent          rival "
           "soldiers  "
           "lost wars  "
           "stone wait\n";
    auto cell = [](const std::optional<Spread>& s, bool time) {
        if (!s) return std::string("-");
        // Counts are rounded before printing because a median or quartile may fall between two
        // whole numbers: 17.5 is shown as 18, where Number alone would give "17.50".
        auto f = [&](double v) { return time ? Clock(v) : Number(std::round(v)); };
        return f(s->median) + " [" + f(s->q1) + ".." + f(s->q3) + "]";
    };
    for (int island : IslandsOf(runs)) {
        const auto [won, stalled] = TakenAndStalled(runs, island);
        out << std::left << std::setw(8) << island << std::setw(6) << won << std::setw(9) << stalled
            << std::setw(23) << cell(Over(runs, island, IslandDuration), true) << std::setw(23)
            << cell(Over(runs, island, [](const IslandReport& r) { return r.wonAt; }), true) << std::setw(21)
            << cell(Over(runs, island,
                         [](const IslandReport& r) -> std::optional<double> { return r.moneySpent; }),
                    false)
            << std::setw(16)
            << cell(Over(runs, island,
                         [](const IslandReport& r) -> std::optional<double> { return r.rivalSoldiersAtWar; }),
                    false)
            << std::setw(11)
            << cell(Over(runs, island,
                         [](const IslandReport& r) -> std::optional<double> { return r.warsLost; }),
                    false)
            << cell(Over(runs, island,
                         [](const IslandReport& r) -> std::optional<double> { return r.stoneWaitSeconds; }),
                    true)
            << std::right << "\n";
    }
    // A stopped run gets its own line with its seed. Remarks of runs that finished are gathered
    // and printed once each, in the order they first came up, since many seeds may carry the same
    // one.
    std::vector<std::string> notes;
    for (const RunReport& r : runs) {
        if (r.status != 0)
            out << "seed " << r.seed << " stopped: " << r.message << "\n";
        else if (!r.message.empty() && std::find(notes.begin(), notes.end(), r.message) == notes.end())
            notes.push_back(r.message);
    }
    for (const std::string& n : notes) out << "note: " << n << "\n";
}

// One row for each island of each run, so a run without islands leaves no row. The heading and the
// rows go through the same table and both skip "island", which has its own column near the front;
// change one and the columns no longer match.
void WriteRunsCsv(const std::vector<RunReport>& runs, std::ostream& out) {
    out << "seed,status,island,taken,duration";
    for (const IslandMeasure& m : IslandMeasures())
        if (std::string_view(m.name) != "island") out << "," << JsonName(m.name);
    out << "\n";
    for (const RunReport& r : runs)
        for (const IslandReport& i : r.islands) {
            // An unset figure leaves its cell empty, not "null" or 0, so a spreadsheet does not
            // count it as a number.
            out << r.seed << "," << r.status << "," << i.island << "," << (i.wonAt ? 1 : 0) << ","
                << (IslandDuration(i) ? Number(*IslandDuration(i)) : "");
            for (const IslandMeasure& m : IslandMeasures())
                if (std::string_view(m.name) != "island") out << "," << (m.get(i) ? Number(*m.get(i)) : "");
            out << "\n";
        }
}

// ============================== comparing two reports ==============================

namespace {

// The runs of a report file (of one run or of several), with what the comparison reads: each
// run's islands, their start and the time they were won.
std::optional<std::vector<RunReport>> ReadReport(const std::string& path, std::ostream& err) {
    std::ifstream in(path);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in) {
        err << "bridgehead: autopilot compare: " << path << ": cannot read it\n";
        return std::nullopt;
    }
    std::string why;
    JsonDocument doc = JsonDocument::Parse(text.str(), why);
    if (!doc.ok()) {
        err << "bridgehead: autopilot compare: " << path << ": not a report (" << why << ")\n";
        return std::nullopt;
    }
    std::vector<ContentValue> each;
    ContentValue root = doc.Root();
    // A report of several runs also has a top-level "islands", but with spreads in it, so "each"
    // is tried first. Only without such a list is the root itself taken as a single run.
    if (auto list = root.IsObject() ? root.Find("each") : std::nullopt; list && list->IsArray())
        for (size_t i = 0; i < list->Size(); ++i) each.push_back(list->At(i));
    else if (root.IsObject() && root.Find("islands"))
        each.push_back(root);
    std::vector<RunReport> runs;
    // Gives nothing both for a missing key and for a value that is not a number, such as the null
    // written for an unset time.
    auto number = [](const ContentValue& o, const char* key) -> std::optional<double> {
        auto v = o.Find(key);
        return v && v->IsNumber() ? std::optional<double>(v->AsNumber()) : std::nullopt;
    };
    for (const ContentValue& r : each) {
        auto islands = r.IsObject() ? r.Find("islands") : std::nullopt;
        if (!islands || !islands->IsArray()) continue;
        RunReport run;
        run.seed = static_cast<uint64_t>(number(r, "seed").value_or(0));
        run.status = static_cast<int>(number(r, "status").value_or(0));
        for (size_t k = 0; k < islands->Size(); ++k) {
            ContentValue i = islands->At(k);
            if (!i.IsObject()) continue;
            IslandReport record;
            // Only what Over, IslandsOf and TakenAndStalled need is filled in; the other fields
            // keep their defaults, so these records are no use for the other writers.
            record.island = static_cast<int>(number(i, "island").value_or(-1));
            record.startedAt = number(i, "started_at").value_or(0);
            // Left empty when the report says null, and that is what makes the run count as
            // stalled on this island.
            record.wonAt = number(i, "won_at");
            run.islands.push_back(record);
        }
        runs.push_back(std::move(run));
    }
    if (runs.empty()) {
        err << "bridgehead: autopilot compare: " << path
            << ": not a report of the autopilot (no run with \"islands\"; write one with --report)\n";
        return std::nullopt;
    }
    return runs;
}

}  // namespace

int CompareReports(const std::string& a, const std::string& b, std::ostream& out, std::ostream& err) {
    // Both files are read before either is checked, so when both fail the user sees both messages
    // at once.
    std::optional<std::vector<RunReport>> before = ReadReport(a, err), after = ReadReport(b, err);
    if (!before || !after) return 2;
    // Islands of either report are listed. One found in A only shows "-" and 0/0 for B, and no
    // difference.
    std::vector<int> islands = IslandsOf(*before);
    for (int i : IslandsOf(*after))
        if (std::find(islands.begin(), islands.end(), i) == islands.end()) islands.push_back(i);
    std::sort(islands.begin(), islands.end());
    out << "autopilot compare: A " << a << " (" << before->size() << " runs), B " << b << " ("
        << after->size() << " runs)\n";
    out << "time each island took, game minutes:seconds, median [quartiles] over the runs that took it\n";
    out << "island  A                      taken  B                      taken  B - A\n";
    auto cell = [](const std::optional<Spread>& s) {
        return s ? Clock(s->median) + " [" + Clock(s->q1) + ".." + Clock(s->q3) + "]" : std::string("-");
    };
    for (int island : islands) {
        const std::optional<Spread> x = Over(*before, island, IslandDuration),
                                    y = Over(*after, island, IslandDuration);
        // Runs that took the island out of those with a record of it, not out of all runs in the
        // report: three wins and one stall among five runs read "3/4".
        auto taken = [&](const std::vector<RunReport>& runs) {
            const auto [t, s] = TakenAndStalled(runs, island);
            return std::to_string(t) + "/" + std::to_string(t + s);
        };
        std::string diff = "-";
        if (x && y) {
            // The sign is written by hand and Clock gets the absolute value, since its division
            // and remainder would each carry a minus. Medians of 245 s in A and 230 s in B give
            // "-0:15": B was faster.
            const double d = y->median - x->median;
            diff = (d < 0 ? "-" : "+") + Clock(std::fabs(d));
        }
        out << std::left << std::setw(8) << island << std::setw(23) << cell(x) << std::setw(7)
            << taken(*before) << std::setw(23) << cell(y) << std::setw(7) << taken(*after) << diff
            << std::right << "\n";
    }
    return 0;
}

// ============================== between processes ==============================

std::string SerializeRun(const RunReport& run) {
    // One item a line, its kind named by the first word; ParseRun is the counterpart and must
    // change along with it. Message, bridge and commander run to the end of their line, so none of
    // them may hold a line break.
    std::ostringstream o;
    // Seventeen significant digits are enough for a double to be read back as exactly the same
    // value.
    o << std::setprecision(17);
    o << "run " << run.seed << " " << run.status << " " << run.gameSeconds << " " << run.wallSeconds << " "
      << run.money << " " << run.bricks << " " << run.soldiers << " " << run.startMoney << " "
      << run.startSoldiers << "\n";
    o << "message " << run.message << "\n";
    // A "record" line opens an island, and the measures below it belong to that island until the
    // next one. An unset time gets no line and so stays unset on the other side.
    for (const IslandReport& r : run.islands) {
        o << "record " << r.bridge << "\n";
        for (const IslandMeasure& m : IslandMeasures())
            if (auto v = m.get(r)) o << "  " << m.name << " " << *v << "\n";
    }
    // The numbers come first because the two texts may contain spaces. The bar parts them, so the
    // state must not contain one.
    for (const IslandOwners& w : run.owners)
        o << "owners " << w.island << " " << w.playerPlots << " " << w.otherPlots << " " << w.state << "|"
          << w.commander << "\n";
    for (const RunSample& s : run.samples)
        o << "sample " << s.time << " " << s.money << " " << s.bricks << " " << s.soldiers << "\n";
    return o.str();
}

// Reads the text of SerializeRun line by line and returns nothing if a line is unknown or the head
// is missing, so the caller never gets half a run in those cases.
std::optional<RunReport> ParseRun(const std::string& text) {
    RunReport run;
    std::istringstream in(text);
    std::string line;
    bool head = false;
    std::map<std::string, const IslandMeasure*> byName;
    for (const IslandMeasure& m : IslandMeasures()) byName[m.name] = &m;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "run") {
            // A missing or unreadable number puts the stream into its failed state, and the head
            // then does not count as read.
            words >> run.seed >> run.status >> run.gameSeconds >> run.wallSeconds >> run.money >>
                run.bricks >> run.soldiers >> run.startMoney >> run.startSoldiers;
            head = !words.fail();
        } else if (word == "message") {
            // Cut from the raw line and not read as words, so spaces inside the message survive.
            // Eight is the length of "message" and its space; a line no longer than that means an
            // empty message.
            run.message = line.size() > 8 ? line.substr(8) : "";
        } else if (word == "record") {
            run.islands.emplace_back();
            run.islands.back().bridge = line.size() > 7 ? line.substr(7) : "";
        } else if (word == "owners") {
            IslandOwners w;
            words >> w.island >> w.playerPlots >> w.otherPlots;
            std::string rest;
            // Takes what is left after the three numbers, with the space that parted them still in
            // front; that one space is removed before the text is split at the bar.
            std::getline(words, rest);
            if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            const size_t bar = rest.find('|');
            w.state = rest.substr(0, bar);
            w.commander = bar == std::string::npos ? "" : rest.substr(bar + 1);
            run.owners.push_back(w);
        } else if (word == "sample") {
            RunSample s;
            words >> s.time >> s.money >> s.bricks >> s.soldiers;
            run.samples.push_back(s);
        } else if (auto it = byName.find(word); it != byName.end() && !run.islands.empty()) {
            // A measure goes to the island opened last, so one that comes before any "record" line
            // is refused below. The setter turns the double back into the field's own type,
            // rounding counts.
            double v = 0;
            words >> v;
            it->second->set(run.islands.back(), v);
        } else {
            // An unknown word, or an empty line, rejects the whole text. Both sides must therefore
            // know the same measures.
            return std::nullopt;
        }
    }
    if (!head) return std::nullopt;
    return run;
}

}  // namespace bh
