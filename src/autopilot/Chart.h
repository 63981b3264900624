#pragma once
// The report as a picture for designers who would rather look than read: money, bricks and
// soldiers over game time, one band each with its own scale, and a line at each island taken.

#include <string>

#include "autopilot/Autopilot.h"

namespace bh {

// Writes a PNG picture of the run at `path`. Returns false and says why when it cannot.
bool WriteChart(const RunReport& run, const std::string& path, std::string& why);

}  // namespace bh
