#pragma once
// The vehicles folder's component types, by the names content files use, and its rows of the
// scenario table.

namespace bh {

class ComponentRegistry;

void RegisterVehicleComponents(ComponentRegistry& registry);

}  // namespace bh
