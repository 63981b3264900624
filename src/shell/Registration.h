#pragma once
// The shell folder's component types, by the names content files use.

namespace bh {

class ComponentRegistry;

void RegisterShellComponents(ComponentRegistry& registry);

}  // namespace bh
