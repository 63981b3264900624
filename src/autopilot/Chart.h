#pragma once
// The report as a picture for designers who would rather look than read: money, bricks and
// soldiers over game time, one band each with its own scale, and a line at each island taken.
// Of several runs it draws every run faintly, the median run over them, and each island's
// conquest time as a band from its lower to its upper quartile.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "autopilot/Autopilot.h"
#include "autopilot/Report.h"

namespace bh {

// The row (0 the first) of each label, given their pixel spans [left, right] from left to right:
// the first row where it clears the label before it by a few pixels.
std::vector<int> LabelRows(const std::vector<std::pair<int, int>>& spans);

// What the chart shows, worked out before a pixel is set.
struct ChartIsland {
    int island = 0;
    Spread wonAt;  // the game time it was won, over the runs that took it
    int taken = 0, stalled = 0;
};
struct ChartPlan {
    double end = 1;                       // the time axis, game seconds: the longest run's
    const RunReport* median = nullptr;    // drawn in full colour: the run whose length is the median
    std::vector<const RunReport*> faint;  // every other run, drawn pale beneath it
    std::vector<ChartIsland> islands;     // each island some run took, in order
    int stopped = 0;                      // runs that stopped early
    // The pixel column of a game time.
    int XOf(double seconds) const;
};
ChartPlan PlanChart(const std::vector<RunReport>& runs);

// Writes a PNG picture of the runs (one or several) at `path`. Returns false and says why when it
// cannot.
bool WriteChart(const std::vector<RunReport>& runs, const std::string& path, std::string& why);

}  // namespace bh
