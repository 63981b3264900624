#pragma once
// Owner colouring: what a commander owns is painted with its Original_Material. The owner is
// the commander (game/Commanders.h) that carries the owner name.

#include <string_view>

#include "platform/core/Scene.h"
#include "platform/render/Material.h"

namespace bh {

// The owner material of the commander named `ownerName`, or null when no commander matches.
Material* OwnerMaterial(const Scene& scene, std::string_view ownerName);

}  // namespace bh
