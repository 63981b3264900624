#pragma once
// Small scenes for the physics tests: a floor, boxes, capsules, and a component that writes down
// every physics event its object receives.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/Frame.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace bh::test {

constexpr float kStep = 0.02f;  // one frame of this length holds exactly one fixed step

using EventLog = std::vector<std::string>;

// Notes "Self:enter:Other", "Self:exit:Other" and "Self:contact:Other" into a shared log, and
// can run a reaction inside the handler.
class PhysicsEvents : public Behaviour<PhysicsEvents> {
  public:
    explicit PhysicsEvents(EventLog* log = nullptr) : log_(log) {}
    std::function<void(Collider&)> onEnter, onExit;
    std::function<void(const Collision&)> onContact;
    std::vector<Collision> contacts;  // copies of what arrived

    void OnTriggerEnter(Collider& other) override {
        Note("enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        Note("exit", other);
        if (onExit) onExit(other);
    }
    void OnCollisionEnter(const Collision& c) override {
        contacts.push_back(c);
        Note("contact", c.collider());
        if (onContact) onContact(c);
    }

  private:
    void Note(const char* what, const Collider& other) {
        if (log_) log_->push_back(gameObject().name() + ":" + what + ":" + other.gameObject().name());
    }
    EventLog* log_;
};

inline int Count(const EventLog& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

inline void Steps(Scene& scene, int frames) {
    for (int i = 0; i < frames; ++i) RunFrame(scene, kStep);
}

inline GameObject& StaticBox(Scene& scene, const std::string& name, Vec3 position, Vec3 size,
                             bool trigger = false) {
    GameObject& o = scene.CreateObject(name);
    o.transform().SetPosition(position);
    auto& box = o.AddComponent<BoxCollider>();
    box.Size = size;
    box.IsTrigger = trigger;
    return o;
}

// A floor whose top is at y = 0.
inline GameObject& Floor(Scene& scene, float half = 20) {
    return StaticBox(scene, "Floor", {0, -0.5f, 0}, {2 * half, 1, 2 * half});
}

inline GameObject& DynamicBox(Scene& scene, const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}) {
    GameObject& o = scene.CreateObject(name);
    o.transform().SetPosition(position);
    o.AddComponent<Rigidbody>();
    o.AddComponent<BoxCollider>().Size = size;
    return o;
}

inline GameObject& KinematicCapsule(Scene& scene, const std::string& name, Vec3 position) {
    GameObject& o = scene.CreateObject(name);
    o.transform().SetPosition(position);
    o.AddComponent<Rigidbody>().IsKinematic = true;
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.Radius = 0.4f;
    capsule.Height = 1.8f;
    return o;
}

}  // namespace bh::test
