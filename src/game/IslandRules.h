#pragma once
// The island rules of level start-up that need no scene: ground pricing and antenna placement.
// MainGame and Island feed them from their plots; tests feed them directly.

#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace bh {

// Price range of one plot type on one island.
struct PriceRange {
    int min = 0;
    int max = 0;
};

struct PricedPlot {
    int type = 0;  // Ground::Type: only Normal (0), Stone (1) and Tower (2) are priced
    bool free = false;
};

// Prices the island's plots in list order: per type, the first costs the type's minimum and each
// later one a step more, capped at the maximum; the step is (max - min) / count, truncated, at
// least 1. Free plots and other types get no price.
std::vector<std::optional<int>> DrawUpPrices(const std::vector<PricedPlot>& plots, const PriceRange& normal,
                                             const PriceRange& stone, const PriceRange& tower);

struct AntennaPlot {
    Vec3 position;
    bool normal = false;   // a Normal plot
    int antennaCount = 0;  // length of its antenna list
};

struct AntennaChoice {
    size_t plot;  // index into the island's plot list
    int antenna;  // which of its antennas to show
};

// Chooses the plots that show an antenna: the first Normal plot with antennas, then every other
// one at least 20 from every chosen plot and at least 10 from the bridge, bunker and prison (those
// that exist). Antenna numbers run 0, 1, 2, ... across the chosen plots, starting again at 0 when
// the counter reaches the plot's antenna count.
std::vector<AntennaChoice> ChooseAntennas(const std::vector<AntennaPlot>& plots, std::optional<Vec3> bridge,
                                          std::optional<Vec3> bunker, std::optional<Vec3> prison);

}  // namespace bh
