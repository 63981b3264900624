#include "game/IslandRules.h"

#include <algorithm>
#include <array>

namespace bh {

std::vector<std::optional<int>> DrawUpPrices(const std::vector<PricedPlot>& plots, const PriceRange& normal,
                                             const PriceRange& stone, const PriceRange& tower) {
    const std::array<PriceRange, 3> range{normal, stone, tower};
    std::array<int, 3> count{};
    for (const auto& p : plots)
        if (!p.free && p.type >= 0 && p.type < 3) ++count[static_cast<size_t>(p.type)];
    // In 64 bits: a range from INT_MIN to INT_MAX, or a running price near the top, would
    // overflow an int (the level check refuses such ranges; the rule still holds without it).
    std::array<long long, 3> step{}, running{};
    for (size_t t = 0; t < 3; ++t) {
        const long long span = static_cast<long long>(range[t].max) - range[t].min;
        if (count[t] > 0) step[t] = std::max(1LL, span / count[t]);
        running[t] = range[t].min;
    }
    std::vector<std::optional<int>> prices(plots.size());
    for (size_t i = 0; i < plots.size(); ++i) {
        const auto& p = plots[i];
        if (p.free || p.type < 0 || p.type >= 3) continue;
        auto t = static_cast<size_t>(p.type);
        prices[i] = static_cast<int>(running[t]);
        running[t] = std::min(running[t] + step[t], static_cast<long long>(range[t].max));
    }
    return prices;
}

std::vector<AntennaChoice> ChooseAntennas(const std::vector<AntennaPlot>& plots, std::optional<Vec3> bridge,
                                          std::optional<Vec3> bunker, std::optional<Vec3> prison) {
    auto eligible = [](const AntennaPlot& p) { return p.normal && p.antennaCount > 0; };
    std::vector<size_t> chosen;
    for (size_t i = 0; i < plots.size(); ++i)
        if (eligible(plots[i])) {
            chosen.push_back(i);
            break;
        }
    if (chosen.empty()) return {};
    auto tooClose = [](std::optional<Vec3> landmark, Vec3 p) {
        return landmark && Distance(*landmark, p) < 10.0f;
    };
    for (size_t i = 0; i < plots.size(); ++i) {
        if (!eligible(plots[i])) continue;
        Vec3 p = plots[i].position;
        if (tooClose(bridge, p) || tooClose(bunker, p) || tooClose(prison, p)) continue;
        bool ok = std::all_of(chosen.begin(), chosen.end(),
                              [&](size_t c) { return Distance(plots[c].position, p) >= 20.0f; });
        if (ok) chosen.push_back(i);
    }
    std::vector<AntennaChoice> out;
    int counter = 0;
    for (size_t c : chosen) {
        // A plot with fewer antennas than the running counter starts again at its first one,
        // rather than asking for an antenna it does not have.
        if (counter >= plots[c].antennaCount) counter = 0;
        out.push_back({c, counter});
        ++counter;
    }
    return out;
}

}  // namespace bh
