#pragma once
// The vehicles' rows of the scenario table (game/VehicleScenarios.h): one row per stored value of
// "Attack Scenario" and "Escape Scenario".

#include <span>

#include "game/VehicleScenarios.h"

namespace bh {

std::span<const VehicleScenario> VehicleScenarioRows();

}  // namespace bh
