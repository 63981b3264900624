// Where a rival's missions lead on its island's plot order, and the level check's warning about
// an island that leaves its rival short of its limits.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rivals/RivalPlan.h"
#include "world/LevelCopy.h"

namespace bh {
namespace {

TEST(RivalPlan, OnlyTowerPlotsFirstAmongThoseForSaleLetTheRivalReachItsLimits) {
    const RivalPlot t{true, true}, n{true, false}, freeTower{false, true}, builtTower{false, true, true};
    struct C {
        const char* name;
        std::vector<RivalPlot> plots;
        int grounds, buildings, capacity;
        RivalPlanOutcome expected;
    };
    const C cases[] = {
        {"a tower first: one tower, its five soldiers, four plots",
         {t, n, n, n, n},
         4,
         1,
         5,
         {4, 1, 5, true}},
        {"a plain plot first: building is given up, no soldier", {n, t, n, n, n}, 4, 1, 5, {4, 0, 0, false}},
        {"two towers owed, the second after a plain plot", {t, n, t, n, n}, 5, 2, 6, {5, 1, 6, false}},
        {"two towers first", {t, t, n, n, n}, 5, 2, 6, {5, 2, 12, true}},
        {"fewer plots for sale than its plot limit", {t, n}, 4, 1, 5, {2, 1, 5, false}},
        // Building on a tower plot it owns from the start needs no purchase before it.
        {"a free tower plot", {freeTower, n, n}, 2, 1, 5, {2, 1, 5, true}},
        // A pre-built tower counts for the first: the next bought tower plot is the second.
        {"a pre-built tower and one to build", {builtTower, t, n}, 2, 2, 4, {2, 2, 8, true}},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        RivalPlanOutcome got = PlayRivalPlan(c.plots, c.grounds, c.buildings, c.capacity);
        EXPECT_EQ(got.Grounds, c.expected.Grounds);
        EXPECT_EQ(got.Buildings, c.expected.Buildings);
        EXPECT_EQ(got.Soldiers, c.expected.Soldiers);
        EXPECT_EQ(got.ReachesLimits, c.expected.ReachesLimits);
    }
}

TEST(RivalPlan, LevelCheckWarnsOfARivalIslandWhosePlotOrderFallsShortAndOfNoOther) {
    testing::LevelCopy copy;
    testing::Run clean = copy.Check();
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "") << "every rival island of the default level reaches its limits";
    // The first rival owed a second tower: its second plot for sale is a plain one.
    copy.Edit("level.json", R"("LimiteBuilding": \[\s*0,\s*1,)", R"("LimiteBuilding": [0, 2,)");
    testing::Run warned = copy.Check();
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err.rfind("bridgehead: warning: island 1 (Competitor): ", 0), 0u) << warned.err;
    EXPECT_NE(warned.err.find("1 of 2 towers and 5 of 10 soldiers"), std::string::npos) << warned.err;
    EXPECT_EQ(std::count(warned.err.begin(), warned.err.end(), '\n'), 1) << warned.err;
}

}  // namespace
}  // namespace bh
