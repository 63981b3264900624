#pragma once
// The autopilot's report: one run's figures as JSON and as a table for people, several runs'
// median, minimum and maximum per island, and the plain text a run hands to the process that
// started it (`--runs`).

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"

namespace bh {

// One figure of an island's record, by the name the report gives it.
struct IslandMeasure {
    const char* name;
    bool time;  // a game time (seconds from the run's start), else a count
    std::optional<double> (*get)(const IslandReport&);
    void (*set)(IslandReport&, double);
};
// Every figure, in the report's order.
const std::vector<IslandMeasure>& IslandMeasures();

// The seconds an island took: from the start of its record to its war won; none if not won.
std::optional<double> IslandDuration(const IslandReport& r);

// The escape of an island's record (IslandReport::escape) as the table shows it: its scene
// ("Destroy", "Helicopter", ...), "Tower view", or "-" for none.
std::string EscapeName(int value);

void WriteRunJson(const RunReport& run, std::ostream& out, bool samples = true);
void WriteRunTable(const RunReport& run, std::ostream& out);

// Median, quartiles, minimum and maximum of a figure over runs; nothing when no run has it.
struct Spread {
    double median = 0, min = 0, max = 0;
    double q1 = 0, q3 = 0;  // the lower and upper quartiles (linear between the two nearest runs)
    int count = 0;
};
std::optional<Spread> SpreadOf(std::vector<double> values);
// Every island any of the runs has a record of, in order.
std::vector<int> IslandsOf(const std::vector<RunReport>& runs);

// Several seeds: per island, each figure's spread over the runs that took it; the runs that
// stopped on an island are counted apart ("stalled"), never as figures of 0.
void WriteRunsJson(const std::vector<RunReport>& runs, std::ostream& out);
void WriteRunsTable(const std::vector<RunReport>& runs, std::ostream& out);
// One line a run and island: the seed, the run's status, whether it took the island, then every
// figure (empty when the run has none), for a spreadsheet.
void WriteRunsCsv(const std::vector<RunReport>& runs, std::ostream& out);

// `bridgehead autopilot compare A.json B.json`: two reports (of one run or of several) side by
// side, per island the time it took (median and quartiles over the runs that took it, how many
// took it of how many) in each and the difference of the medians. Returns the exit status: 2 when
// a report cannot be read (one line on `err` names the file).
int CompareReports(const std::string& a, const std::string& b, std::ostream& out, std::ostream& err);

// A run as plain text lines and back (a parent process reads its children's runs).
std::string SerializeRun(const RunReport& run);
std::optional<RunReport> ParseRun(const std::string& text);

}  // namespace bh
