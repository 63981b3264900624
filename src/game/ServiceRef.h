#pragma once
// A weak reference to a service a component of the level offers to everyone (the controller's
// services, the camera director's requests): taken once, it reads as gone with the component. The
// component offers itself with Provide when it is created; others Find it, or keep a ServiceRef
// member and call Get(scene), which finds it on first use. Finding is a service-table read, never
// a walk of the scene.

#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace bh {

template <class Api>
class ServiceRef {
  public:
    ServiceRef() = default;
    ServiceRef(Handle<Component> owner, Api* api) : owner_(owner), api_(api) {}

    Api* Get() const { return owner_ ? api_ : nullptr; }
    Api* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Get(), taking the service from the scene first if none is held yet (objects that started
    // before the service's owner was created find it on first use).
    Api* Get(const Scene& scene) {
        if (!Get()) *this = Find(scene);
        return Get();
    }

    static void Provide(Scene& scene, Component& owner, Api& api) {
        auto* entry = scene.FindService<Entry>();
        if (!entry) entry = &scene.AddService<Entry>();
        entry->ref = ServiceRef(owner, &api);
    }
    static ServiceRef Find(const Scene& scene) {
        auto* entry = scene.FindService<Entry>();
        return entry ? entry->ref : ServiceRef{};
    }

  private:
    struct Entry : SceneService {
        ServiceRef ref;
    };
    Handle<Component> owner_;
    Api* api_ = nullptr;
};

}  // namespace bh
