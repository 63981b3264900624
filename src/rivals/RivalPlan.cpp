/*
 * Simulates the rival's mission counter on plain arrays, with no scene or store, and reports what
 * it ends up owning. Plots flagged free or pre-built seed the arrays, then each loop step runs one
 * mission and picks the next until nothing is left to do. Two sets of numbers run side by side:
 * grounds and buildings steer the choice of mission, while out holds what was really gained and
 * decides the verdict.
 */
#include "rivals/RivalPlan.h"

#include <algorithm>
#include <vector>

namespace bh {

RivalPlanOutcome PlayRivalPlan(std::span<const RivalPlot> Plots, int LimiteGround, int LimiteBuilding,
                               int CapacityTowers) {
    const int limitSoldiers = LimiteBuilding * CapacityTowers;
    const size_t n = Plots.size();
    std::vector<bool> owned(n), built(n);
    std::vector<int> stationed(n, 0);
    RivalPlanOutcome out;
    // The stored counts; they may be raised to their limit without plots or towers behind them.
    int grounds = 0, buildings = 0;
    for (size_t i = 0; i < n; ++i) {
        owned[i] = !Plots[i].ForSale;
        built[i] = Plots[i].Tower && Plots[i].PreBuilt;
        // Pre-built towers set the steering count to 1 however many stand: with three, buildings
        // is 1 but out.Buildings is 3.
        if (built[i]) buildings = 1, ++out.Buildings;
    }
    auto first = [&](auto pred) {
        for (size_t i = 0; i < n; ++i)
            if (pred(i)) return static_cast<int>(i);
        return -1;
    };
    int mission = 0;
    // Every step raises a count, fills a tower or moves the counter on; the bound only guards
    // against a rule change that would loop.
    for (int step = 0; step < 100000; ++step) {
        if (mission == 0) {
            if (out.Soldiers >= limitSoldiers) {
                mission = 1;
                continue;
            }
            int t = first([&](size_t i) {
                return Plots[i].Tower && owned[i] && built[i] && stationed[i] < CapacityTowers;
            });
            if (t < 0) {
                // No tower has room. Mission 3 would lead straight back here while soldiers are
                // short, so the next step is chosen directly; 4 ends the loop.
                mission = grounds < LimiteGround ? 1 : buildings < LimiteBuilding ? 2 : 4;
                continue;
            }
            // Fills the tower as far as the overall limit allows: capacity 4, empty tower, 4 of 6
            // soldiers bought gives min(4, 2) = 2.
            int missing =
                std::min(CapacityTowers - stationed[static_cast<size_t>(t)], limitSoldiers - out.Soldiers);
            stationed[static_cast<size_t>(t)] += missing;
            out.Soldiers += missing;
        } else if (mission == 1) {
            mission = 2;
            if (grounds >= LimiteGround) continue;
            int p = first([&](size_t i) { return !owned[i]; });
            if (p < 0) {
                // Stops mission 1 from being chosen again; out.Grounds stays short, so
                // ReachesLimits ends false.
                grounds = LimiteGround;
                continue;
            }
            owned[static_cast<size_t>(p)] = true;
            ++grounds;
            ++out.Grounds;
        } else if (mission == 2) {
            mission = 3;
            if (buildings >= LimiteBuilding) continue;
            int t = first([&](size_t i) { return Plots[i].Tower && owned[i] && !built[i]; });
            if (t < 0) {
                buildings = LimiteBuilding;
                continue;
            }
            built[static_cast<size_t>(t)] = true;
            ++buildings;
            ++out.Buildings;
        } else if (mission == 3) {
            if (out.Soldiers < limitSoldiers)
                mission = 0;
            else if (grounds < LimiteGround)
                mission = 1;
            else if (buildings < LimiteBuilding)
                mission = 2;
            else
                break;
        } else {
            break;
        }
    }
    // Tests the real gains, since grounds and buildings may have been raised without anything
    // behind them.
    out.ReachesLimits =
        out.Grounds >= LimiteGround && out.Buildings >= LimiteBuilding && out.Soldiers >= limitSoldiers;
    return out;
}

}  // namespace bh
