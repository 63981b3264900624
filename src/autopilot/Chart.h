#pragma once
// The report as a picture for designers who would rather look than read: money, bricks and
// soldiers over game time, one band each with its own scale, and a line at each island taken.

#include <string>
#include <utility>
#include <vector>

#include "autopilot/Autopilot.h"

namespace bh {

// The row (0 the first) of each label, given their pixel spans [left, right] from left to right:
// the first row where it clears the label before it by a few pixels.
std::vector<int> LabelRows(const std::vector<std::pair<int, int>>& spans);

// Writes a PNG picture of the run at `path`. Returns false and says why when it cannot.
bool WriteChart(const RunReport& run, const std::string& path, std::string& why);

}  // namespace bh
