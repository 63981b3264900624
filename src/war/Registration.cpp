/*
 * Ties the war's component classes to the names that content files use, gives their numeric fields
 * a lowest and a highest value, and makes the boss known as a commander.
 */
#include "war/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "game/Commanders.h"
#include "game/GameLayers.h"
#include "war/Boss.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "war/EnemySoldiers.h"
#include "war/PrincipalSoldiers.h"
#include "war/Prison.h"

namespace bh {

void RegisterWarComponents(ComponentRegistry& registry) {
    registry.Register<Bridge>("Bridge");
    registry.Register<Building>("Building");
    registry.Register<Boss>("Boss");
    registry.Register<Prison>("Prison");
    registry.Register<PrincipalSoldiers>("PrincipalSoldiers");
    registry.Register<EnemySoldiers>("EnemySoldiers");
    // Rows go by the registered component name and the field name, so renaming either means
    // changing its row too. LengthCircle starts at 1, not 0.
    registry.SetRanges({
        {"Bridge", "UnlockTower", 0, 100'000},
        {"Bridge", "UnlockGround", 0, 100'000},
        {"Bridge", "UnlockSoldier", 0, 100'000},
        {"Building", "Types", 0, 1},
        {"Building", "Timer", 0, 60},
        {"PrincipalSoldiers", "BoxingTimer", 0, 60},
        {"PrincipalSoldiers", "HitTimer", 0, 60},
        {"PrincipalSoldiers", "SplatLifetime", 0, 3600},
        {"EnemySoldiers", "BoxingTimer", 0, 60},
        {"EnemySoldiers", "HitTimer", 0, 60},
        {"EnemySoldiers", "SplatLifetime", 0, 3600},
        {"Boss", "LengthCircle", 1, 1000},
        {"Boss", "HitTimer", 0, 60},
        {"Boss", "Speed", 0, 100},
    });
    // This goes beside the registry, not into it: the boss is a component like the others and also
    // a commander, tied to its own layer.
    RegisterCommander<Boss, CommanderKind::Boss>(GameLayers::Boss);
}

}  // namespace bh
