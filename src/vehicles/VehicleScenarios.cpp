#include "vehicles/VehicleScenarios.h"

#include <array>

namespace bh {

namespace {
using enum ScenarioKey;
// Revenge attacks cycle cannon, jeep, tank, fighter aircraft, one cycle for all rivals. An escape
// value is consumed by the next won war (the war stores 0 then); 4 is a "Destroy" ending watched
// from a soldier at an enemy tower. A value without a row sends nothing (an escape reads it as 0).
constexpr std::array kRows{
    //             key     value  vehicle            scene         next  tower shot
    VehicleScenario{Attack, 0, "Cannon", "", 1, false},
    VehicleScenario{Attack, 1, "Jeep", "", 2, false},
    VehicleScenario{Attack, 2, "Tank", "", 3, false},
    VehicleScenario{Attack, 3, "FighterAircraft", "", 0, false},
    VehicleScenario{Escape, 0, "", "Destroy", -1, false},
    VehicleScenario{Escape, 1, "Helicopter", "Helicopter", -1, false},
    VehicleScenario{Escape, 2, "Jetski", "Jetski", -1, false},
    VehicleScenario{Escape, 3, "Boat", "Boat", -1, false},
    VehicleScenario{Escape, 4, "", "Destroy", -1, true},
};
}  // namespace

std::span<const VehicleScenario> VehicleScenarioRows() { return kRows; }

}  // namespace bh
