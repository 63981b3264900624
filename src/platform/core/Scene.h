#pragma once
// The scene: owns every scene object, runs the component lifecycle, and holds the engine
// services the objects share (clock, random source, scheduler, tweens, and services such as
// physics and navigation that register themselves).
//
// Sections: creation and cloning | destruction | look-up | lifecycle stepping | services

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Tween.h"
#include "platform/time/Time.h"

namespace bh {

namespace detail {
// Each service type gets a slot number the first time it is named, the same in every scene.
size_t NewServiceSlot();
template <class S>
size_t ServiceSlot() {
    static const size_t slot = NewServiceSlot();
    return slot;
}

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Objects by name (or tag), looked up by a string_view without making a string.
using NameIndex = std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>>;
}  // namespace detail

// An engine or game service that lives in a scene, found by its type (FindService). The scene
// owns it and lets it go before its objects. Services that take part in the frame are stepped by
// name, in the order written in app/Frame.cpp; being a service does not make one stepped.
class SceneService {
  public:
    virtual ~SceneService() = default;
    // A run-level service (the advertising service, the advertising manager's countdowns): a
    // session hands it from a level that ends to the next one it starts (Scene::TakeLasting).
    virtual bool OutlivesLevel() const { return false; }
};

class Scene {
  public:
    explicit Scene(uint64_t seed = 0);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- creation and cloning ----
    // An object created inactive holds its components asleep until it is first activated.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr, bool active = true);
    // Deep copy of `original` (from this scene or a template scene) placed at a world position
    // and rotation. References inside the copy that pointed into the original point into the copy.
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            GameObject* parent = nullptr);
    // Same, keeping the original's local placement under `parent`.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);

    // ---- destruction ----
    // Takes effect at the end of the frame (or of the frame in which `delay` runs out).
    // Destroying twice, or destroying something already gone, does nothing.
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    // Right away. Not to be used from inside the object's own callbacks.
    void DestroyImmediate(GameObject* object);
    void FlushDestroyed();

    // ---- look-up (active objects only unless said) ----
    // Names and tags are indexed: these look at the objects of that name or tag only, not the
    // whole scene, and give them in scene order (ForEachObject's).
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // Every object of that name, active or not, in scene order.
    std::vector<GameObject*> FindAllNamed(std::string_view name) const;
    // The objects sorted into scene order.
    std::vector<GameObject*> InSceneOrder(const std::vector<GameObject*>& objects) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachObject([&](GameObject& o) {
            if (found || (!includeInactive && !o.activeInHierarchy())) return;
            found = o.GetComponent<T>();
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachObject([&](GameObject& o) {
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (T* t : o.GetComponents<T>()) out.push_back(t);
        });
        return out;
    }
    const std::vector<GameObject*>& Roots() const { return roots_; }
    // Pre-order over every object, active or not, roots in creation order.
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;
    size_t ObjectCount() const { return objects_.size(); }

    // ---- lifecycle stepping (the frame calls these; see app/Frame.cpp) ----
    void RunStarts();
    void StepUpdate();
    void StepFixed();
    void StepLate();
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // ---- services ----
    Clock& time() { return clock_; }
    const Clock& time() const { return clock_; }
    // The main stream: the level's draws (stone fields, floors) in their order for a seed.
    Random& random() { return random_; }
    // The seed the scene's random source started from.
    uint64_t seed() const { return seed_; }
    // The stream named `name` (an object's name): made from the seed and the name on first use,
    // then the same one for the scene's life. Decorative and worker draws take it, so they never
    // move the main stream's; hold the reference (it stays valid) rather than look it up per frame.
    Random& Stream(std::string_view name);
    Scheduler& scheduler() { return scheduler_; }
    Tweens& tweens() { return tweens_; }

    template <class S, class... Args>
    S& AddService(Args&&... args) {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *s;
        const size_t slot = detail::ServiceSlot<S>();
        if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
        serviceSlots_[slot] = s.get();
        services_.push_back(std::move(s));
        return ref;
    }
    // Takes a service out of the scene (a crash drops the save before the objects go).
    template <class S>
    std::unique_ptr<S> TakeService() {
        const size_t slot = detail::ServiceSlot<S>();
        SceneService* raw = slot < serviceSlots_.size() ? serviceSlots_[slot] : nullptr;
        if (!raw) return nullptr;
        serviceSlots_[slot] = nullptr;
        for (auto s = services_.begin(); s != services_.end(); ++s)
            if (s->get() == raw) {
                std::unique_ptr<S> out(static_cast<S*>(s->release()));
                services_.erase(s);
                return out;
            }
        return nullptr;
    }
    // The run-level services (SceneService::OutlivesLevel), taken out of a level that ends, and
    // put into the next one, each in its type's place.
    struct Lasting {
        std::vector<std::pair<size_t, std::unique_ptr<SceneService>>> Services;  // by type slot
    };
    Lasting TakeLasting();
    void PutLasting(Lasting lasting);
    // The service of that type, or null when the scene has none.
    // Cheap enough to ask every frame: each service type owns a fixed slot, so this is an index,
    // not a hash of the type's name.
    template <class S>
    S* FindService() const {
        const size_t slot = detail::ServiceSlot<S>();
        return slot < serviceSlots_.size() ? static_cast<S*>(serviceSlots_[slot]) : nullptr;
    }
    // The service of that type, for code that cannot work without it: a scene without it is a
    // programming error (asserted, Assert.h), not bad data.
    template <class S>
    S& RequireService() const {
        S* s = FindService<S>();
        BH_ASSERT(s != nullptr,
                  std::string("the scene has no ") + typeid(S).name() + " service, which this code requires");
        return *s;
    }
    const std::vector<std::unique_ptr<SceneService>>& services() const { return services_; }
    // Watched transforms (Transform::Watch) changed since the last ClearMoved, each once, in the
    // order of their first change. An object below one of them may have moved too.
    const std::vector<Transform*>& movedTransforms() const { return moved_; }
    void ClearMoved();
    // True while the scene is being unloaded (its destructor runs); services stop sending events.
    bool tearingDown() const { return tearingDown_; }

  private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    GameObject& NewObject(std::string name);
    GameObject& Clone(const GameObject& original, GameObject* parent, const Vec3* position,
                      const Quat* rotation);
    GameObject& CloneTree(const GameObject& src, GameObject* parent, CloneMap& map,
                          std::vector<GameObject*>& made);
    void AttachComponent(GameObject& o, std::unique_ptr<Component> c);
    void OnParentChanged(GameObject& o, GameObject* oldParent);
    void RefreshActive(GameObject& o);  // recompute active-in-hierarchy below o and run the callbacks
    void AwakeAndEnable(GameObject& o);
    void Enable(Component& c);
    void Disable(Component& c);
    void AddToLists(Component& c);
    void RemoveFromLists(Component& c);
    void Step(int list, void (Component::*fn)());
    void TearDown(GameObject& o);
    void RemoveComponentNow(Component& c);
    // The name and tag indices (an untagged object is in the name index only).
    void Index(GameObject& o);
    void Unindex(GameObject& o);
    void ForgetMoved(Transform& t);
    // Two object lists for one RefreshActive, kept with their room for the next call at the same
    // depth (RefreshActive runs callbacks that may call it again).
    class ScratchLease {
      public:
        explicit ScratchLease(Scene& s) : scene_(s), depth_(s.scratchDepth_++) {
            if (scene_.scratch_.size() <= depth_) scene_.scratch_.emplace_back();
        }
        ~ScratchLease() { --scene_.scratchDepth_; }
        ScratchLease(const ScratchLease&) = delete;
        ScratchLease& operator=(const ScratchLease&) = delete;
        std::vector<GameObject*>& list(int i) {
            auto& l = scene_.scratch_[depth_][static_cast<size_t>(i)];
            l.clear();
            return l;
        }

      private:
        Scene& scene_;
        size_t depth_;
    };

    // Destroyed before the objects go, so declared first.
    std::vector<std::unique_ptr<SceneService>> services_;
    std::vector<SceneService*> serviceSlots_;  // by detail::ServiceSlot<S>()

    Clock clock_;
    uint64_t seed_ = 0;
    Random random_;
    std::map<std::string, Random, std::less<>> streams_;
    Scheduler scheduler_{clock_};
    Tweens tweens_;

    std::vector<Transform*> moved_;
    std::deque<std::array<std::vector<GameObject*>, 2>> scratch_;  // by depth; a deque keeps them in place
    size_t scratchDepth_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    detail::NameIndex byName_, byTag_;
    std::vector<Component*> lists_[3];
    bool listHoles_[3] = {false, false, false};
    int stepping_ = 0;
    std::vector<Handle<Component>> pendingStart_;

    struct PendingDestroy {
        Handle<GameObject> object;
        Handle<Component> component;
        double due = 0;
    };
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<PendingDestroy> dueScratch_;  // FlushDestroyed's list of those due, kept for its room
    bool tearingDown_ = false;
};

}  // namespace bh
