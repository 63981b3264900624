/*
 * Makes the four rival component types creatable by their content names, sets the limits their
 * number fields may take in content, and ties Competitors to its commander kind and layer.
 */
#include "rivals/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "game/Commanders.h"
#include "game/GameLayers.h"
#include "rivals/Animals.h"
#include "rivals/Antenne.h"
#include "rivals/Competitors.h"
#include "rivals/Logger.h"

namespace bh {

void RegisterRivalComponents(ComponentRegistry& registry) {
    registry.Register<Competitors>("Competitors");
    registry.Register<Antenne>("Antenne");
    registry.Register<Logger>("Logger");
    registry.Register<Animals>("Animals");
    // BrickCanCollect starts at 1 because at 0 a Logger carrying nothing would skip gathering and
    // head for the brick table.
    registry.SetRanges({{"Competitors", "LengthBricksAppear", 0, 1000},
                        {"Logger", "LengthBricksAppear", 0, 1000},
                        {"Logger", "BrickCanCollect", 1, 100'000},
                        {"Logger", "Timer", 0, 60},
                        {"Animals", "WalkSpeed", 0, 20},
                        {"Animals", "RunSpeed", 0, 20}});
    RegisterCommander<Competitors, CommanderKind::Competitor>(GameLayers::Competitors);
}

}  // namespace bh
