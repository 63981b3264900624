/*
 * Picks an island's towers as revenge targets. The store, when the scene has one, only rules out
 * plots that are not unlocked; whether the tower stands is asked of its building site, not of the
 * stored building status.
 */
#include "game/Revenge.h"

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "game/BuildingSite.h"
#include "game/Island.h"
#include "game/SaveKeys.h"

namespace bh {

std::vector<Handle<GameObject>> StandingTowerPlots(const Island& island) {
    std::vector<Handle<GameObject>> plots;
    const Store* store = island.scene().FindService<Store>();
    for (size_t i = 0; i < island.PlotCount(); ++i) {
        std::optional<PlotFacts> plot = island.PlotAt(i);
        if (!plot || !plot->Tower || !plot->Object) continue;
        if (store && store->GetString(SaveKeys::GroundState(*plot->Name)) != SaveFlags::Unlocked) continue;
        const BuildingSite* site = BuildingSiteOf(plot->Site);
        if (site && site->IsStanding()) plots.push_back(plot->Object);
    }
    return plots;
}

}  // namespace bh
