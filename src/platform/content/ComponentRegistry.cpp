#include "platform/content/ComponentRegistry.h"

#include <stdexcept>

#include "platform/core/Camera.h"
#include "platform/render/MeshRenderer.h"

namespace bh {

void ComponentRegistry::Add(ComponentType type) {
    std::string name = type.name;
    if (!types_.emplace(name, std::move(type)).second)
        throw std::logic_error("component type \"" + name + "\" is registered twice");
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

std::vector<const ComponentType*> ComponentRegistry::Types() const {
    std::vector<const ComponentType*> out;
    for (const auto& [name, type] : types_) out.push_back(&type);
    return out;
}

void RegisterEngineComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<MeshRenderer>("MeshRenderer");
}

}  // namespace bh
