#include "vehicles/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "vehicles/VehicleScenarios.h"

namespace bh {

void RegisterVehicleComponents(ComponentRegistry& registry) {
    // One line per vehicle class: registry.Register<Tank>("Tank");
    (void)registry;
    RegisterVehicleScenarios(VehicleScenarioRows());
}

}  // namespace bh
