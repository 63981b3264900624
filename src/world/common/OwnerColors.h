#pragma once
// Owner colouring: what a commander owns is painted with its Original_Material. The owner is
// found among every object tagged "Player", told apart by its layer (26 a boss, 9 a rival, 8 the
// player), by the owner name it carries.

#include <string_view>

#include "platform/core/Scene.h"
#include "platform/render/Material.h"

namespace bh {

// The owner material of the commander named `ownerName`, or null when no commander matches.
Material* OwnerMaterial(const Scene& scene, std::string_view ownerName);

}  // namespace bh
