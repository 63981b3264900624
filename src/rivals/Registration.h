#pragma once
// The rivals folder's component types, by the names content files use.

namespace bh {

class ComponentRegistry;

void RegisterRivalComponents(ComponentRegistry& registry);

}  // namespace bh
