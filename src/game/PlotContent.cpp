/*
 * Follows an island object to its bridge and has that recount; a link missing on the way ends the
 * call quietly.
 */
#include "game/PlotContent.h"

#include "game/Island.h"

namespace bh {

void UpdateIslandProgress(GameObject* islandObject) {
    auto* island = islandObject ? islandObject->GetComponent<Island>() : nullptr;
    GameObject* bridge = island ? island->Bridge.Get() : nullptr;
    if (auto* progress = bridge ? bridge->GetComponent<IslandProgress>() : nullptr)
        progress->UpdateProgress();
}

}  // namespace bh
