/*
 * Resolves an owner name to its material through the scene's commander lookup.
 */
#include "game/OwnerColors.h"

#include "game/Commanders.h"

namespace bh {

Material* OwnerMaterial(const Scene& scene, std::string_view ownerName) {
    auto owner = FindCommander(scene, ownerName);
    return owner ? owner->OwnerMaterial() : nullptr;
}

}  // namespace bh
