#pragma once
// What stands on a plot or an island answers these, so that the plot or the island that holds it
// calls it without knowing its kind. A new kind of building brings its own answers.

#include <string>

#include "platform/core/GameObject.h"

namespace bh {

// The building on a plot (a market, a prison, a reward model, a tower site...).
class PlotContent {
  public:
    virtual ~PlotContent() = default;
    // The plot sets itself up at level start: it hands over its name (the key of its stored
    // state) and its island.
    virtual void OnPlotStart(const std::string& /*GroundName*/, Handle<GameObject> /*Island*/) {}
    // The plot passed to the player: take the new owner's colours.
    virtual void OnPlotOwnerChange() {}
};

// What recounts an island's progress toward its bridge (the bridge itself), and shows that
// progress to the player who walks onto it.
class IslandProgress {
  public:
    virtual ~IslandProgress() = default;
    virtual void UpdateProgress() = 0;
    // Opens (true) or closes (false) the bridge's info panel; only a locked bridge has one.
    virtual void ShowPanelInfo(bool /*Value*/) {}
};

// The bridge that `o` (a bridge, or one of its trigger volumes) belongs to; null for anything else.
inline IslandProgress* BridgeAbove(GameObject* o) {
    return o ? o->GetComponentInParent<IslandProgress>() : nullptr;
}

// The bridge that starts from the island on `islandObject` recounts, if it has one.
void UpdateIslandProgress(GameObject* islandObject);

}  // namespace bh
