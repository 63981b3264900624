#pragma once
// The game's component types, by the names content files use.

namespace bh {

class ComponentRegistry;

// Registers the engine's components and every game component.
void RegisterGameComponents(ComponentRegistry& registry);

}  // namespace bh
