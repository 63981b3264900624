/*
 * Ties the vehicle component classes to the string names that content uses and sets the numeric
 * limits of their editable fields. One call does it all: it registers each class, hands the
 * registry a table of ranges, and then adds the folder's scenario rows. The range rows refer to
 * components and fields by string, so they must match both the names registered here and those in
 * each class's Fields(). The compiler does not check that match, so a renamed field needs its row
 * changed by hand.
 */
#include "vehicles/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "vehicles/Boat.h"
#include "vehicles/Cannon.h"
#include "vehicles/FighterAircraft.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Jetski.h"
#include "vehicles/LandMine.h"
#include "vehicles/Missile.h"
#include "vehicles/MissileLauncher.h"
#include "vehicles/PlayerAnswers.h"
#include "vehicles/Tank.h"
#include "vehicles/VehicleScenarios.h"

namespace bh {

void RegisterVehicleComponents(ComponentRegistry& registry) {
    registry.Register<Missile>("Missile");
    registry.Register<LandMine>("LandMine");
    registry.Register<Tank>("Tank");
    registry.Register<Cannon>("Cannon");
    registry.Register<FighterAircraft>("FighterAircraft");
    registry.Register<Jetski>("Jetski");
    registry.Register<Boat>("Boat");
    registry.Register<Helicopter>("Helicopter");
    registry.Register<MissileLauncher>("MissileLauncher");
    registry.Register<PlayerAnswers>("PlayerAnswers");
    // Each row is component, field, lowest and highest value. A vector field such as OffSet or
    // RideView has a single pair of bounds. Speeds start above zero, so a vehicle or missile
    // cannot be set to stand still.
    registry.SetRanges({
        {"Missile", "Speed", 0.1, 1000},
        {"Missile", "OffSet", -1000, 1000},
        {"Missile", "RotationSpeed", 0, 10'000},
        {"Missile", "Type", 0, 5},
        {"Missile", "LifeTime", 0.1, 60},
        {"Missile", "StallTime", 0.1, 60},
        {"Missile", "ArriveDistance", 0.01, 100},
        {"Tank", "Types", 0, 1},
        {"Tank", "FireDistance", 0, 1000},
        {"Tank", "ReturnSpeed", 0.1, 100},
        {"Tank", "GiveUp", 1, 600},
        {"Cannon", "AimDot", -1, 1},
        {"Cannon", "AimGiveUp", 0, 60},
        {"Cannon", "GiveUp", 1, 600},
        {"FighterAircraft", "Height", 1, 1000},
        {"FighterAircraft", "Speedup", 0.1, 1000},
        {"FighterAircraft", "SpeedForward", 0.1, 1000},
        {"FighterAircraft", "RotationSpeed", 0, 100'000},
        {"FighterAircraft", "LandingSpeed", 0.1, 1000},
        {"FighterAircraft", "Types", 0, 2},
        {"FighterAircraft", "FireDistance", 0, 10'000},
        {"FighterAircraft", "BridgeDistance", 0, 10'000},
        {"FighterAircraft", "GiveUp", 1, 600},
        {"Jetski", "Speed", 0.1, 1000},
        {"Jetski", "SeaHeight", -1000, 1000},
        {"Jetski", "FarZ", -100'000, 100'000},
        {"Boat", "Speed", 0.1, 1000},
        {"Boat", "Types", 0, 1},
        {"Boat", "SeaHeight", -1000, 1000},
        {"Boat", "FarZ", -100'000, 100'000},
        {"Boat", "Lift", -1000, 1000},
        {"Boat", "ShotLine", 0, 100'000},
        {"Boat", "ShotGiveUp", 0.1, 600},
        {"Missile", "ClimbHeight", 0, 1000},
        {"Missile", "ClimbTime", 0, 60},
        {"Missile", "LaunchClimb", 0, 80},
        {"Missile", "RideView", -1000, 1000},
        {"Helicopter", "SpeedUP", 0.1, 1000},
        {"Helicopter", "SpeedDown", 0.1, 1000},
        {"Helicopter", "SpeedForward", 0.1, 1000},
        {"Helicopter", "MaxSpeed", 0.1, 1000},
        {"Helicopter", "Acceleration", 0, 1000},
        {"Helicopter", "LandHeight", 0, 1000},
        {"Helicopter", "PointEscape", -10'000, 10'000},
        {"MissileLauncher", "Speed", 0.1, 100},
        {"MissileLauncher", "RackSpeed", 1, 10'000},
        {"MissileLauncher", "GiveUp", 1, 600},
    });
    // The scenario rows do not go through the registry: this call is not given it.
    RegisterVehicleScenarios(VehicleScenarioRows());
}

}  // namespace bh
