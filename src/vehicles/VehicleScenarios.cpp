#include "vehicles/VehicleScenarios.h"

#include <array>

namespace bh {

namespace {
using enum ScenarioKey;
// Revenge attacks cycle cannon, jeep, tank, fighter aircraft, one cycle for all rivals. An escape
// value is consumed by the next won war (the war stores 0 then); 4 is a "Destroy" ending watched
// from a soldier at an enemy tower. A value without a row sends nothing (an escape reads it as 0).
// A revenge vehicle is framed from the moment it comes out (the jeep the way the tank is).
constexpr std::array kRows{
    VehicleScenario{.Key = Attack,
                    .Value = 0,
                    .Vehicle = "Cannon",
                    .Next = 1,
                    .Camera = CameraKind::Cannon,
                    .CameraMove = {.Follow = true, .Look = true, .SpeedFollow = 1, .SpeedLook = 1}},
    VehicleScenario{.Key = Attack,
                    .Value = 1,
                    .Vehicle = "Jeep",
                    .Next = 2,
                    .Camera = CameraKind::Tank,
                    .CameraMove = {.Follow = true, .Look = true, .SpeedFollow = 4, .SpeedLook = 2}},
    VehicleScenario{.Key = Attack,
                    .Value = 2,
                    .Vehicle = "Tank",
                    .Next = 3,
                    .Camera = CameraKind::Tank,
                    .CameraMove = {.Follow = true, .Look = true, .SpeedFollow = 4, .SpeedLook = 2}},
    VehicleScenario{.Key = Attack,
                    .Value = 3,
                    .Vehicle = "FighterAircraft",
                    .Next = 0,
                    .Camera = CameraKind::FighterAircraft,
                    .CameraMove = {.Follow = true, .Look = true, .SpeedFollow = 4, .SpeedLook = 4}},
    VehicleScenario{.Key = Escape, .Value = 0, .Scene = "Destroy"},
    VehicleScenario{.Key = Escape, .Value = 1, .Vehicle = "Helicopter", .Scene = "Helicopter"},
    VehicleScenario{.Key = Escape, .Value = 2, .Vehicle = "Jetski", .Scene = "Jetski"},
    VehicleScenario{.Key = Escape, .Value = 3, .Vehicle = "Boat", .Scene = "Boat"},
    VehicleScenario{.Key = Escape, .Value = 4, .Scene = "Destroy", .TowerShot = true},
};
}  // namespace

std::span<const VehicleScenario> VehicleScenarioRows() { return kRows; }

}  // namespace bh
