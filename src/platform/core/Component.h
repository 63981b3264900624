#pragma once
// Components: the behaviour attached to scene objects.
//
// Lifecycle (see Scene): Awake at creation, or at first activation if created inactive ->
// OnEnable -> Start, once, before the first step -> Update / FixedUpdate / LateUpdate ->
// OnDisable -> OnDestroy. Inactive objects and disabled components take no steps.
//
// Game classes derive from Behaviour<Self>, which gives them cloning, opt-in steps (only the
// steps a class declares are dispatched), delayed calls by name from the class's Operations()
// table, and reference remapping from its Fields() table:
//
//   class Stone : public Behaviour<Stone> {
//   public:
//       Handle<GameObject> Model;      // editor-set
//       float RegrowTime = 5;
//       static constexpr auto Fields() {
//           return std::tuple{Field{"Model", &Stone::Model}, Field{"RegrowTime", &Stone::RegrowTime}};
//       }
//       static constexpr auto Operations() { return std::array{Operation{"ResetStone", &Stone::ResetStone}};
//       } void Update() override; void ResetStone();
//   };

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Scheduler.h"
#include "platform/time/Routine.h"

namespace bh {

class GameObject;
class Transform;
class Scene;
class Clock;
class Random;
class Collider;
struct Collision;

enum StepBits : uint8_t { kStepUpdate = 1, kStepFixed = 2, kStepLate = 4 };

// Maps objects of a cloned original to their copies, by slot.
class CloneMap {
  public:
    void Add(const Object& from, Object& to) { map_[from.SlotIndex()] = &to; }
    Object* Find(const Object* from) const {
        if (!from) return nullptr;
        auto it = map_.find(from->SlotIndex());
        return it == map_.end() ? nullptr : it->second;
    }
    template <class T>
    Handle<T> Remap(const Handle<T>& h) const {
        Object* to = Find(h.Get());
        return to ? Handle<T>(static_cast<T*>(to)) : h;
    }

  private:
    std::unordered_map<uint32_t, Object*> map_;
};

// An editor-set field: its name in content files and its member.
template <class C, class M>
struct Field {
    const char* name;
    M C::*member;
};
template <class C, class M>
Field(const char*, M C::*) -> Field<C, M>;

// An operation that can be called by name after a delay.
template <class C>
struct Operation {
    const char* name;
    void (C::*fn)();
};
template <class C>
Operation(const char*, void (C::*)()) -> Operation<C>;

class Component : public Object {
  public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    const Clock& Time() const;
    // The scene's main stream: the level's draws, whose order a seed fixes.
    Random& Rand() const;
    // This object's own stream (Scene::Stream of its name), for decorative and worker draws.
    Random& OwnRandom() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Physics events, delivered after a physics step to the components of both objects.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*contact*/) {}

    // Routines and delayed calls (see Scheduler).
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    void Invoke(std::string name, float delay);
    void InvokeRepeating(std::string name, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

    // Runs the operation of that name now; an unknown name is reported once, never a crash.
    void CallByName(std::string_view name);
    virtual bool TryCallByName(std::string_view) { return false; }
    virtual std::string TypeName() const;

    // Cloning (Behaviour<Self> implements these).
    virtual std::unique_ptr<Component> CloneComponent() const = 0;
    virtual void RemapReferences(const CloneMap&) {}
    virtual uint8_t StepMask() const = 0;

  private:
    friend class Scene;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable delivered and in the step lists
    bool startQueued_ = false;
    int32_t listIndex_[3] = {-1, -1, -1};
};

namespace detail {
template <class T>
concept HasFields = requires {
    T::Fields();
};
template <class T>
concept HasOperations = requires {
    T::Operations();
};

template <class M>
void RemapMember(M& m, const CloneMap& map) {
    if constexpr (IsHandle<M>::value) {
        m = map.Remap(m);
    } else if constexpr (requires {
                             typename M::value_type;
                             m.begin();
                         } &&
                         !std::is_same_v<M, std::string>) {
        for (auto&& e : m) RemapMember(e, map);  // auto&&: vector<bool> hands out proxies
    } else if constexpr (HasFields<M>) {
        // Plain records with their own field table (a level design record) can hold references too.
        std::apply([&](auto... f) { (RemapMember(m.*(f.member), map), ...); }, M::Fields());
    }
}
std::string Demangle(const char* name);
}  // namespace detail

template <class Self>
class Behaviour : public Component {
  public:
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    void RemapReferences(const CloneMap& map) override {
        if constexpr (detail::HasFields<Self>) {
            std::apply(
                [&](auto... f) { (detail::RemapMember(static_cast<Self*>(this)->*(f.member), map), ...); },
                Self::Fields());
        }
    }
    uint8_t StepMask() const override { return kSteps; }
    bool TryCallByName(std::string_view name) override {
        if constexpr (detail::HasOperations<Self>) {
            for (const auto& op : Self::Operations()) {
                if (name == op.name) {
                    (static_cast<Self*>(this)->*(op.fn))();
                    return true;
                }
            }
        }
        return false;
    }
    std::string TypeName() const override { return detail::Demangle(typeid(Self).name()); }

  private:
    // A class takes a step only if it declares it; the others cost nothing per frame.
    static constexpr uint8_t kSteps =
        (std::is_same_v<decltype(&Self::Update), void (Component::*)()> ? 0 : kStepUpdate) |
        (std::is_same_v<decltype(&Self::FixedUpdate), void (Component::*)()> ? 0 : kStepFixed) |
        (std::is_same_v<decltype(&Self::LateUpdate), void (Component::*)()> ? 0 : kStepLate);
};

}  // namespace bh
