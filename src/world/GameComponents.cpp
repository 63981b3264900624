#include "world/GameComponents.h"

#include "economy/Ground.h"
#include "economy/Registration.h"
#include "platform/content/ComponentRegistry.h"
#include "rewards/Registration.h"
#include "rivals/Registration.h"
#include "shell/Registration.h"
#include "war/Registration.h"
#include "world/Collect.h"
#include "world/MainGame.h"
#include "world/MapGenerator.h"
#include "world/common/GameLayers.h"
#include "world/common/Island.h"

namespace bh {

void RegisterGameComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
    GameLayers::Register();
    // world
    registry.Register<Island>("Island");
    registry.Register<MapGenerator>("MapGenerator");
    registry.Register<MainGame>("MainGame");
    registry.Register<Collect>("Collect");
    // each folder registers its own
    RegisterEconomyComponents(registry);
    RegisterRivalComponents(registry);
    RegisterWarComponents(registry);
    RegisterRewardComponents(registry);
    RegisterShellComponents(registry);
}

}  // namespace bh
