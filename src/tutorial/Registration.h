#pragma once

namespace bh {

class ComponentRegistry;

// The tutorial director and the guide marker.
void RegisterTutorialComponents(ComponentRegistry& registry);

}  // namespace bh
