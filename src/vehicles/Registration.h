#pragma once

namespace bh {
class ComponentRegistry;
// The vehicles and their missiles.
void RegisterVehicleComponents(ComponentRegistry& registry);
}  // namespace bh
