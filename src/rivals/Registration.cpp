#include "rivals/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "game/Commanders.h"
#include "game/GameLayers.h"
#include "rivals/Antenne.h"
#include "rivals/Competitors.h"

namespace bh {

void RegisterRivalComponents(ComponentRegistry& registry) {
    registry.Register<Competitors>("Competitors");
    registry.Register<Antenne>("Antenne");
    registry.SetRanges({{"Competitors", "LengthBricksAppear", 0, 1000}});
    RegisterCommander<Competitors, CommanderKind::Competitor>(GameLayers::Competitors);
}

}  // namespace bh
