#include "platform/content/ComponentRegistry.h"

#include "platform/audio/Audio.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/ui/FloatingText.h"
#include "platform/ui/Widgets.h"

#include <stdexcept>

#include "platform/core/Camera.h"
#include "platform/render/FollowCamera.h"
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
    registry.Register<FollowCamera>("FollowCamera");
    // the HUD
    registry.Register<Canvas>("Canvas");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    registry.Register<Button>("Button");
    registry.Register<FloatingText>("FloatingText");
    // sound
    registry.Register<AudioSource>("AudioSource");
    // physics
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    // navigation
    registry.Register<NavSurface>("NavSurface");
    registry.Register<NavObstacle>("NavObstacle");
    registry.Register<NavAgent>("NavAgent");
}

}  // namespace bh
