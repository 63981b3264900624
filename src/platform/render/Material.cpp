/*
 * Copies a material into a separate one the caller owns, renamed.
 */
#include "platform/render/Material.h"

namespace bh {

std::unique_ptr<Material> Material::MakeInstance() const {
    auto copy = std::make_unique<Material>(*this);
    copy->Name = Name + " (Instance)";
    return copy;
}

}  // namespace bh
