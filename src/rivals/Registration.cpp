#include "rivals/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "rivals/Competitors.h"
#include "world/common/Commanders.h"
#include "world/common/GameLayers.h"

namespace bh {

void RegisterRivalComponents(ComponentRegistry& registry) {
    registry.Register<Competitors>("Competitors");
    registry.SetRanges({{"Competitors", "LengthBricksAppear", 0, 1000}});
    RegisterCommander<Competitors, CommanderKind::Competitor>(GameLayers::Competitors);
}

}  // namespace bh
