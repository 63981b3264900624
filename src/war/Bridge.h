#pragma once
// A bridge from an island to the next one: locked until its island meets three targets (towers,
// bought plots, soldiers), then built with bricks; finishing it starts the war.

#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "world/common/PlotContent.h"

namespace bh {

class Bridge : public Behaviour<Bridge>, public IslandProgress {
public:
    // ---- editor-set ----
    Handle<GameObject> Island;  // the island the bridge starts from
    Handle<GameObject> ObjectLocked;
    Handle<GameObject> ObjectUnlocked;     // holds the building site
    Handle<GameObject> ObjectTutorial;     // shown while the tutorial has not reached the bridge
    Handle<GameObject> Building;           // the bridge's building site
    Handle<GameObject> FX_Explode;         // explosion effect template
    Handle<GameObject> Point_Competitors;  // where attack vehicles stop, and the launcher's firing point
    std::string Name;                      // the bridge's key name

    // ---- set at level start from the level design record ----
    int UnlockTower = 0;
    int UnlockGround = 0;
    int UnlockSoldier = 0;

    // First start: stored "Locked"; then shows the stored state.
    void Start() override;
    // Recounts its island's towers, plots and soldiers against the targets.
    void UpdateProgress() override;

    static constexpr auto Fields() {
        return std::tuple{Field{"Island", &Bridge::Island},
                          Field{"ObjectLocked", &Bridge::ObjectLocked},
                          Field{"ObjectUnlocked", &Bridge::ObjectUnlocked},
                          Field{"ObjectTutorial", &Bridge::ObjectTutorial},
                          Field{"Building", &Bridge::Building},
                          Field{"FX_Explode", &Bridge::FX_Explode},
                          Field{"Point_Competitors", &Bridge::Point_Competitors},
                          Field{"UnlockTower", &Bridge::UnlockTower},
                          Field{"UnlockGround", &Bridge::UnlockGround},
                          Field{"UnlockSoldier", &Bridge::UnlockSoldier},
                          Field{"Name", &Bridge::Name}};
    }
};

}  // namespace bh
