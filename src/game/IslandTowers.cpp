/*
 * Sifts an island's plots through two stored texts: the ground key must read Unlocked and the
 * building key Complete. Both keys are formed from the plot's name, so absent plots are skipped
 * first.
 */
#include "game/IslandTowers.h"

#include "platform/store/Store.h"

#include "game/SaveKeys.h"

namespace bh {

std::vector<PlotFacts> FinishedTowers(const Island& island, const Store& store) {
    std::vector<PlotFacts> towers;
    for (size_t i = 0; i < island.PlotCount(); ++i) {
        std::optional<PlotFacts> plot = island.PlotAt(i);
        if (!plot || !plot->Tower || !plot->Site) continue;
        if (store.GetString(SaveKeys::GroundState(*plot->Name)) != SaveFlags::Unlocked) continue;
        if (store.GetString(SaveKeys::StatusBuilding(*plot->Name)) != SaveFlags::Complete) continue;
        towers.push_back(*plot);
    }
    return towers;
}

}  // namespace bh
