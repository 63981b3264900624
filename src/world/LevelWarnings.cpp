// The level's warnings: what loads and runs but will not play as its design record says.

#include <string>
#include <vector>

#include "economy/Ground.h"
#include "game/Island.h"
#include "rivals/RivalPlan.h"
#include "war/Building.h"
#include "world/Level.h"
#include "world/MainGame.h"

namespace bh {

// Needs at least one level record, and TypeCharacters, LimiteGround, LimiteBuilding and
// CapacityTowers must reach as far as the islands, since they are read by island index without a
// check.
std::vector<std::string> LevelWarnings(const MainGame& game) {
    std::vector<std::string> out;
    const LevelGenerator& l = game.LevelGenerators.front();
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        if (l.TypeCharacters[i] != LevelGenerator::TypeCharacter::Competitor) continue;
        auto* island = l.Islands[i] ? l.Islands[i]->GetComponent<Island>() : nullptr;
        if (!island) continue;
        std::vector<RivalPlot> plots;
        for (const Handle<Ground>& g : island->ListGrounds) {
            const Ground* ground = g.Get();
            if (!ground) continue;
            const bool tower = ground->Types == Ground::Type::Tower;
            // Only a tower plot with a building object is searched, inactive children included;
            // any other plot counts as not built.
            const Building* site = tower && ground->Building
                                       ? ground->Building->GetComponentInChildren<Building>(true)
                                       : nullptr;
            // Plots go in the order of ListGrounds, and the warning speaks of that order, so do
            // not sort them here.
            plots.push_back({!ground->Free, tower, site && site->Already_Built});
        }
        const RivalPlanOutcome plan =
            PlayRivalPlan(plots, l.LimiteGround[i], l.LimiteBuilding[i], l.CapacityTowers[i]);
        if (plan.ReachesLimits) continue;
        // The soldier target is towers times capacity: limits of 3 towers and 10 soldiers a tower
        // print as "of 30 soldiers".
        out.push_back(
            "island " + std::to_string(i) + " (Competitor): in the order of its plots its rival gets " +
            std::to_string(plan.Grounds) + " of " + std::to_string(l.LimiteGround[i]) + " plots, " +
            std::to_string(plan.Buildings) + " of " + std::to_string(l.LimiteBuilding[i]) + " towers and " +
            std::to_string(plan.Soldiers) + " of " +
            std::to_string(l.LimiteBuilding[i] * l.CapacityTowers[i]) +
            " soldiers (it builds only on the tower plots it owns when it has just bought a plot: put "
            "its tower plots first among the plots for sale)");
    }
    // Vehicle warnings come after the islands'; the returned list is temporary, so its strings can
    // be moved out.
    for (std::string& w : RevengeWarnings(game)) out.push_back(std::move(w));
    return out;
}

}  // namespace bh
