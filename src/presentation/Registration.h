#pragma once
// The presentation folder's component types, by the names content files use.

namespace bh {

class ComponentRegistry;

void RegisterPresentationComponents(ComponentRegistry& registry);

}  // namespace bh
