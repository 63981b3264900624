/*
 * Checks two island rules on plain data, without a scene: how ground plots get their prices and
 * which plots receive antennas. Both walk the plots in list order and carry state from one to the
 * next, a running price for each type or the plots chosen so far, so reordering a case's plots can
 * change its result.
 */
#include <gtest/gtest.h>

#include "game/IslandRules.h"

namespace bh {
namespace {

using Prices = std::vector<std::optional<int>>;
constexpr int N = 0, S = 1, T = 2, Market = 3;

TEST(GroundPrices, RangesStepsAndCaps) {
    struct Case {
        const char* name;
        std::vector<PricedPlot> plots;
        PriceRange normal, stone, tower;
        Prices expected;
    };
    // The step is the range divided by the number of priced plots of that type, in whole numbers
    // and at least 1. 100..200 over three plots steps by 33, so the last costs 166 and not 200;
    // 10..12 over four steps by 1 and stops at 12.
    const Case cases[] = {
        {"100..200 over three Normal plots", {{N}, {N}, {N}}, {100, 200}, {}, {}, {100, 133, 166}},
        {"one plot of a type costs the minimum", {{S}}, {}, {50, 900}, {}, {50}},
        {"max below min: first the min, then the max", {{T}, {T}, {T}}, {}, {}, {300, 200}, {300, 200, 200}},
        {"capped at the max", {{N}, {N}, {N}, {N}}, {10, 12}, {}, {}, {10, 11, 12, 12}},
        {"free plots and other types are skipped and not counted",
         {{N, true}, {N}, {Market}, {N}},
         {0, 100},
         {},
         {},
         {std::nullopt, 0, std::nullopt, 50}},
        {"types keep their own running price",
         {{N}, {S}, {N}, {S}},
         {100, 200},
         {10, 30},
         {},
         {100, 10, 150, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawUpPrices(c.plots, c.normal, c.stone, c.tower), c.expected);
    }
}

TEST(Antennas, DistanceRulesAndCounter) {
    auto plot = [](float x, int antennas = 2, bool normal = true) {
        return AntennaPlot{{x, 0, 0}, normal, antennas};
    };
    struct Case {
        const char* name;
        std::vector<AntennaPlot> plots;
        std::optional<Vec3> bridge, bunker;
        std::vector<std::pair<size_t, int>> expected;
    };
    // A plot must be at least 20 from every plot already chosen: 40 is far from 0 but only 15 from
    // 25, so it is dropped. The antenna counter advances only on a chosen plot, and 2 wraps to 0
    // on a plot with two antennas.
    const Case cases[] = {
        {"exactly 20 apart is accepted", {plot(0), plot(20)}, {}, {}, {{0, 0}, {1, 1}}},
        {"19.9 apart is rejected", {plot(0), plot(19.9f)}, {}, {}, {{0, 0}}},
        {"compared with every chosen plot", {plot(0), plot(25), plot(40)}, {}, {}, {{0, 0}, {1, 1}}},
        {"the first choice is not checked against the bunker",
         {plot(0), plot(30)},
         {},
         Vec3{1, 0, 0},
         {{0, 0}, {1, 1}}},
        {"within 10 of the bridge is rejected", {plot(0), plot(30)}, Vec3{35, 0, 0}, {}, {{0, 0}}},
        {"plots without antennas or not Normal are never chosen",
         {plot(0, 0), plot(5, 3, false), plot(10), plot(40)},
         {},
         {},
         {{2, 0}, {3, 1}}},
        {"the counter wraps at the plot's antenna count",
         {plot(0), plot(20), plot(40), plot(60, 1)},
         {},
         {},
         {{0, 0}, {1, 1}, {2, 0}, {3, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<size_t, int>> got;
        for (auto& a : ChooseAntennas(c.plots, c.bridge, c.bunker, std::nullopt))
            got.emplace_back(a.plot, a.antenna);
        EXPECT_EQ(got, c.expected);
    }
}

}  // namespace
}  // namespace bh
