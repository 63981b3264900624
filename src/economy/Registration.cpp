/*
 * Registers the economy components under their content names, bounds some of their number fields
 * and ties Character to the Principal commander kind.
 */
#include "economy/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "economy/Market.h"
#include "economy/Stone.h"
#include "economy/TableBrick.h"
#include "game/Commanders.h"
#include "game/GameLayers.h"

namespace bh {

void RegisterEconomyComponents(ComponentRegistry& registry) {
    registry.Register<Ground>("Ground");
    registry.Register<DetectCadre>("DetectCadre");
    registry.Register<Character>("Character");
    registry.Register<PlayerController>("PlayerController");
    registry.Register<Stone>("Stone");
    registry.Register<Rock>("Rock");
    registry.Register<Market>("Market");
    registry.Register<TableBrick>("TableBrick");
    // The bounds of Types mirror Ground::Type, from Normal at 0 to TableBrick at 8, so a new kind
    // of plot needs the upper one raised too.
    registry.SetRanges({
        {"Ground", "Types", 0, 8},
        {"Character", "LengthBricksAppear", 0, 1000},
        {"Character", "CapacityTowers", 0, 100'000},
        {"Character", "Timer", 0, 60},
        {"PlayerController", "Speed", 0, 1000},
        {"TableBrick", "MaxStorage", 0, 1'000'000},
    });
    // Links the Character component and its layer to CommanderKind::Principal, the kind Stone
    // tests for to recognise the player.
    RegisterCommander<Character, CommanderKind::Principal>(GameLayers::Character);
}

}  // namespace bh
