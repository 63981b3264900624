#pragma once
// Where a rival's missions lead on its island's plot order, for the level's check: the rival
// buys plots in list order and, after each purchase, builds on the first unfinished tower plot it
// owns; finding none there, it gives up building for good. So an island whose first plots for sale
// are not its tower plots leaves its rival short of towers, and of the soldiers they would hold.
// This replays the missions as if money and bricks never ran short.

#include <span>

namespace bh {

struct RivalPlot {
    bool ForSale = false;   // bought by the rival (a free plot is its own from the start)
    bool Tower = false;     // a tower plot
    bool PreBuilt = false;  // its tower stands from the first start
};

struct RivalPlanOutcome {
    int Grounds = 0;    // plots bought
    int Buildings = 0;  // towers standing on its plots, pre-built ones counted
    int Soldiers = 0;
    bool ReachesLimits = false;  // every limit met by plots, towers and soldiers it really has
};

RivalPlanOutcome PlayRivalPlan(std::span<const RivalPlot> Plots, int LimiteGround, int LimiteBuilding,
                               int CapacityTowers);

}  // namespace bh
