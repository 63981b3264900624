#pragma once
// The war folder's component types, by the names content files use.

namespace bh {

class ComponentRegistry;

void RegisterWarComponents(ComponentRegistry& registry);

}  // namespace bh
