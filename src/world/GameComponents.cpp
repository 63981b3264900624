/*
 * Fills a component registry with the type names content files may use. The engine's types go in
 * first, then the world's own types with the ranges of their numbers, and last each folder's
 * function adds its types to the same registry. The level loader calls this when the registry of
 * its ContentService is still empty, so one service is filled once even if several levels are
 * loaded into it.
 */
#include "world/GameComponents.h"

#include "platform/content/ComponentRegistry.h"

#include "economy/Ground.h"
#include "economy/Registration.h"
#include "game/GameLayers.h"
#include "game/Island.h"
#include "presentation/Registration.h"
#include "rewards/Registration.h"
#include "rivals/Registration.h"
#include "shell/Registration.h"
#include "tutorial/Registration.h"
#include "vehicles/Registration.h"
#include "war/Registration.h"
#include "world/Collect.h"
#include "world/MainGame.h"
#include "world/MapGenerator.h"

namespace bh {

void RegisterGameComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
    // Takes no registry: the layers are set up apart from the component types and do not belong to
    // this registry object.
    GameLayers::Register();
    // world
    registry.Register<Island>("Island");
    registry.Register<MapGenerator>("MapGenerator");
    registry.Register<MainGame>("MainGame");
    registry.Register<Collect>("Collect");
    // Every number a content file may write has a range (content/README.md lists them).
    registry.SetRanges({
        {"Island", "Mask", -1, 31},
        {"MapGenerator", "OffSet", 0.01, 1000},
        {"MapGenerator", "OriginalPosition", -100'000, 100'000},
        {"MapGenerator", "Position", -100'000, 100'000},
    });
    // each folder registers its own
    RegisterEconomyComponents(registry);
    RegisterRivalComponents(registry);
    RegisterWarComponents(registry);
    RegisterVehicleComponents(registry);
    RegisterRewardComponents(registry);
    RegisterShellComponents(registry);
    RegisterPresentationComponents(registry);
    RegisterTutorialComponents(registry);
}

}  // namespace bh
