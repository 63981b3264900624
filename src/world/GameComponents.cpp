#include "world/GameComponents.h"

#include "platform/content/ComponentRegistry.h"

#include "economy/Ground.h"
#include "war/Bridge.h"
#include "world/Island.h"
#include "world/MapGenerator.h"

namespace bh {

void RegisterGameComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
    // world
    registry.Register<Island>("Island");
    registry.Register<MapGenerator>("MapGenerator");
    // economy
    registry.Register<Ground>("Ground");
    // war
    registry.Register<Bridge>("Bridge");
}

}  // namespace bh
