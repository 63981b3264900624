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

void WriteRunJson(const RunReport& run, std::ostream& out, bool samples = true);
void WriteRunTable(const RunReport& run, std::ostream& out);

// Median, minimum and maximum of a figure over runs; nothing when no run has it.
struct Spread {
    double median = 0, min = 0, max = 0;
    int count = 0;
};
std::optional<Spread> SpreadOf(std::vector<double> values);

// Several seeds: per island, each figure's spread over the runs that reached it.
void WriteRunsJson(const std::vector<RunReport>& runs, std::ostream& out);
void WriteRunsTable(const std::vector<RunReport>& runs, std::ostream& out);

// A run as plain text lines and back (a parent process reads its children's runs).
std::string SerializeRun(const RunReport& run);
std::optional<RunReport> ParseRun(const std::string& text);

}  // namespace bh
