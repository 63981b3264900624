#pragma once
// The rewards folder's component types, by the names content files use.

namespace bh {

class ComponentRegistry;

void RegisterRewardComponents(ComponentRegistry& registry);

}  // namespace bh
