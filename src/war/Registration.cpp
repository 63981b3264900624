#include "war/Registration.h"

#include "platform/content/ComponentRegistry.h"
#include "war/Boss.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "war/Prison.h"
#include "world/common/Commanders.h"
#include "world/common/GameLayers.h"

namespace bh {

void RegisterWarComponents(ComponentRegistry& registry) {
    registry.Register<Bridge>("Bridge");
    registry.Register<Building>("Building");
    registry.Register<Boss>("Boss");
    registry.Register<Prison>("Prison");
    RegisterCommander<Boss, CommanderKind::Boss>(GameLayers::Boss);
}

}  // namespace bh
