#pragma once
// The economy folder's component types, by the names content files use.

namespace bh {

class ComponentRegistry;

void RegisterEconomyComponents(ComponentRegistry& registry);

}  // namespace bh
