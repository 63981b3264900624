/*
 * Owns the objects of one scene and takes their components through waking, starting, stepping and
 * destruction. Objects live in one flat owning list; the hierarchy, the roots and the name and tag
 * indexes hold plain pointers to them and must change together with it. Enable puts a component on
 * its step lists and queues its Start, RunStarts empties that queue, and Step passes over whatever
 * has not started. Destroy only queues: FlushDestroyed carries out what is due, then closes the
 * holes that Disable left in the step lists.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Log.h"

namespace bh {

// The counter is process-wide, so a slot number means the same in every scene's service table;
// TakeLasting and PutLasting depend on that.
size_t detail::NewServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

namespace {
// Pre-order list of o and everything below it.
void Collect(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (GameObject* c : o.transform().children()) Collect(*c, out);
}
}  // namespace

Scene::Scene(uint64_t seed) : seed_(seed), random_(seed) {}

// A stream is made from the scene seed and its name on first use and then kept, so later calls
// continue the same sequence instead of restarting it.
Random& Scene::Stream(std::string_view name) {
    auto it = streams_.find(name);
    if (it == streams_.end()) it = streams_.emplace(std::string(name), Random::Stream(seed_, name)).first;
    return it->second;
}

Scene::~Scene() {
    // The flag goes up before the loop runs any OnDisable or OnDestroy. DestroyImmediate takes
    // each root out of roots_, which is what ends the loop.
    tearingDown_ = true;
    // Unloading the scene: every object is disabled and destroyed, roots in creation order.
    while (!roots_.empty()) DestroyImmediate(roots_.front());
    objects_.clear();
}

// Moves ownership of the services that outlive a level out of this scene, each paired with its
// slot number so PutLasting can seat it at the same index elsewhere. Every filled slot must have
// its owner in services_, because the search result is used directly.
Scene::Lasting Scene::TakeLasting() {
    Lasting out;
    for (size_t slot = 0; slot < serviceSlots_.size(); ++slot) {
        SceneService* raw = serviceSlots_[slot];
        if (!raw || !raw->OutlivesLevel()) continue;
        serviceSlots_[slot] = nullptr;
        auto owned =
            std::find_if(services_.begin(), services_.end(), [raw](const auto& s) { return s.get() == raw; });
        out.Services.emplace_back(slot, std::move(*owned));
        services_.erase(owned);
    }
    return out;
}

void Scene::PutLasting(Lasting lasting) {
    for (auto& [slot, service] : lasting.Services) {
        // This scene's table may be shorter than the slot number; the places added in between are
        // null, meaning no service.
        if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
        serviceSlots_[slot] = service.get();
        services_.push_back(std::move(service));
    }
}

void Scene::ClearMoved() {
    for (Transform* t : moved_) t->listed_ = false;
    moved_.clear();
}

// Call it only for a transform that is in moved_: the search result goes straight to erase.
void Scene::ForgetMoved(Transform& t) {
    t.listed_ = false;
    moved_.erase(std::find(moved_.begin(), moved_.end(), &t));
}

// ============================== creation and cloning ==============================

GameObject& Scene::NewObject(std::string name) {
    // The object sits behind a unique_ptr, so references to it stay valid when the list grows.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    // Kept equal to the object's place in objects_, so DestroyImmediate can reach the owning
    // pointer without a search.
    o.sceneIndex_ = objects_.size() - 1;
    Index(o);
    return o;
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent, bool active) {
    GameObject& o = NewObject(std::move(name));
    o.activeSelf_ = active;
    if (parent) {
        o.transform_.parent_ = parent;
        parent->transform_.children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    // The parent's flag already sums up everything above it, so one look at the parent is enough.
    o.activeInHierarchy_ = active && (!parent || parent->activeInHierarchy_);
    return o;
}

GameObject& Scene::CloneTree(const GameObject& src, GameObject* parent, CloneMap& map,
                             std::vector<GameObject*>& made) {
    GameObject& o = NewObject(src.name_);
    // NewObject indexed the copy under its initial tag. The tag may change only while the object
    // is out of the index, or Unindex would later look under the wrong key.
    if (src.tag_ != o.tag_) {
        Unindex(o);
        o.tag_ = src.tag_;
        Index(o);
    }
    o.layer_ = src.layer_;
    o.activeSelf_ = src.activeSelf_;
    o.transform_.localPosition_ = src.transform_.localPosition_;
    o.transform_.localRotation_ = src.transform_.localRotation_;
    o.transform_.localScale_ = src.transform_.localScale_;
    if (parent) {
        o.transform_.parent_ = parent;
        parent->transform_.children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    map.Add(src, o);
    // Parents land in `made` before their children; the activation pass in Clone needs that order.
    made.push_back(&o);
    for (const auto& sc : src.components_) {
        std::unique_ptr<Component> c = sc->CloneComponent();
        c->owner_ = &o;
        map.Add(*sc, *c);
        o.components_.push_back(std::move(c));
    }
    for (const GameObject* child : src.transform_.children_) CloneTree(*child, &o, map, made);
    return o;
}

GameObject& Scene::Instantiate(const GameObject& original, GameObject* parent) {
    return Clone(original, parent, nullptr, nullptr);
}

GameObject& Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
    return Clone(original, parent, &position, &rotation);
}

// Works in fixed stages: copy the tree asleep, place it, remap references, compute activation,
// then wake. The pose is set before waking, so Awake reads the final position and rotation.
GameObject& Scene::Clone(const GameObject& original, GameObject* parent, const Vec3* position,
                         const Quat* rotation) {
    CloneMap map;
    std::vector<GameObject*> made;
    GameObject& root = CloneTree(original, parent, map, made);
    if (position) root.transform_.SetPosition(*position);
    if (rotation) root.transform_.SetRotation(*rotation);
    // Every reference is remapped before anything wakes, so Awake sees the copy's own parts.
    for (GameObject* o : made)
        for (auto& c : o->components_) c->RemapReferences(map);
    // Parents come first, so a parent's flag is final when its child reads it. The whole copy is
    // marked before the first Awake runs.
    for (GameObject* o : made) {
        GameObject* p = o->transform_.parent_;
        o->activeInHierarchy_ = o->activeSelf_ && (!p || p->activeInHierarchy_);
    }
    // The flag is tested per object because an earlier Awake may have switched off a later one.
    for (GameObject* o : made)
        if (o->activeInHierarchy_) AwakeAndEnable(*o);
    return root;
}

void Scene::AttachComponent(GameObject& o, std::unique_ptr<Component> c) {
    Component& comp = *c;
    comp.owner_ = &o;
    o.components_.push_back(std::move(c));
    if (!o.activeInHierarchy_ || o.destroyed_) return;  // sleeps until the object is activated
    // Set before the call, so that if Awake leads back into AwakeAndEnable this component is not
    // woken twice.
    comp.awoken_ = true;
    comp.Awake();
    // Awake may have disabled the component, enabled it already, or deactivated or destroyed its
    // object, so all of that is tested again.
    if (comp.enabled_ && !comp.live_ && o.activeInHierarchy_ && !o.destroyed_) Enable(comp);
}

// ============================== activation ==============================

void Scene::AwakeAndEnable(GameObject& o) {
    // By index: Awake may add components to its own object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        // Tested for each component, since a callback of the one before may have switched off or
        // destroyed the object.
        if (!o.activeInHierarchy_ || o.destroyed_) return;
        Component* c = o.components_[i].get();
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->live_ && o.activeInHierarchy_ && !o.destroyed_) Enable(*c);
    }
}

// Brings a subtree in line with its root's own switch and its parent's state. An object switched
// on under an inactive parent still wants false, which matches its current state, so the call
// returns without any callback.
void Scene::RefreshActive(GameObject& root) {
    GameObject* p = root.transform_.parent_;
    bool want = root.activeSelf_ && (!p || p->activeInHierarchy_);
    if (want == root.activeInHierarchy_) return;
    // Lists of this call's own; the callbacks below may switch other objects on or off meanwhile.
    ScratchLease lease(*this);
    std::vector<GameObject*>& changed = lease.list(0);
    if (want) {
        // Mark the whole subtree first, so Awake sees its children active, then wake it in order.
        std::vector<GameObject*>& stack = lease.list(1);
        stack.push_back(&root);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // A descendant whose own switch is off stays asleep, together with everything below
            // it.
            if (!o->activeSelf_ || o->activeInHierarchy_) continue;
            o->activeInHierarchy_ = true;
            changed.push_back(o);
            auto& ch = o->transform_.children_;
            // Pushed in reverse so the first child is popped first: children A, B go on as B, A
            // and are woken as A, B.
            for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
        }
        for (GameObject* o : changed)
            if (o->activeInHierarchy_) AwakeAndEnable(*o);
    } else {
        std::vector<GameObject*>& all = lease.list(1);
        Collect(root, all);
        for (GameObject* o : all)
            if (o->activeInHierarchy_) {
                // All flags drop before the first OnDisable, so callbacks see the whole subtree as
                // inactive.
                o->activeInHierarchy_ = false;
                changed.push_back(o);
            }
        for (GameObject* o : changed) {
            // Routines die with the activation of their object; delayed calls carry on.
            scheduler_.StopAllOfObject(o->SlotIndex());
            for (size_t i = 0; i < o->components_.size(); ++i) Disable(*o->components_[i]);
        }
    }
}

// Expects the object's parent pointer to be changed already. Keeps roots_ to the objects without a
// parent; one that becomes a root goes to the end, and so comes last in scene order. Activation
// then follows the new parent.
void Scene::OnParentChanged(GameObject& o, GameObject* oldParent) {
    if (!oldParent) roots_.erase(std::find(roots_.begin(), roots_.end(), &o));
    if (!o.transform_.parent_) roots_.push_back(&o);
    RefreshActive(o);
}

void Scene::Enable(Component& c) {
    if (c.live_) return;
    // Set before the lists and OnEnable, so a nested call returns at once and the component is not
    // listed twice.
    c.live_ = true;
    AddToLists(c);
    // startQueued_ stops a component that is switched off and on before its Start from being
    // queued twice. The queue holds handles, so one destroyed while waiting reads as null.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.emplace_back(&c);
    }
    c.OnEnable();
}

void Scene::Disable(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    RemoveFromLists(c);
    c.OnDisable();
}

void Scene::AddToLists(Component& c) {
    // Bit k selects list k: 0 for Update, 1 for FixedUpdate, 2 for LateUpdate. A mask of 5 (binary
    // 101) gives Update and LateUpdate.
    uint8_t mask = c.StepMask();
    for (int k = 0; k < 3; ++k) {
        if (!(mask & (1u << k))) continue;
        c.listIndex_[k] = static_cast<int32_t>(lists_[k].size());
        lists_[k].push_back(&c);
    }
}

void Scene::RemoveFromLists(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (c.listIndex_[k] < 0) continue;
        // Leaves a null instead of erasing: a Step may be walking this list, and the stored
        // indexes of the other components must stay right. FlushDestroyed closes the hole later.
        lists_[k][static_cast<size_t>(c.listIndex_[k])] = nullptr;
        listHoles_[k] = true;
        c.listIndex_[k] = -1;
    }
}

// ============================== destruction ==============================

void Scene::Destroy(GameObject* o, float delay) {
    if (!o || o->destroyed_) return;
    // An immediate request is marked at once, though the object exists until the next flush; a
    // delayed one stays unmarked while it waits.
    if (delay <= 0) o->destroyPending_ = true;
    // A negative delay counts as 0. At clock time 10 a delay of 2 falls due at 12.
    pendingDestroy_.push_back({o, {}, clock_.Now() + std::max(0.0f, delay)});
}

void Scene::Destroy(Component* c, float delay) {
    if (!c) return;
    pendingDestroy_.push_back({{}, c, clock_.Now() + std::max(0.0f, delay)});
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more; those due now go in the same flush. Nothing is allocated while
    // nothing is due (a frame with destructions waiting for their delay costs a scan).
    for (int guard = 0; guard < 64 && !pendingDestroy_.empty(); ++guard) {
        // At most 64 rounds run per call, so OnDestroy callbacks that keep queuing more cannot
        // hold up the frame forever; the remainder waits for the next flush. The small margin
        // absorbs rounding in the due times.
        double now = clock_.Now() + 1e-6;
        if (std::none_of(pendingDestroy_.begin(), pendingDestroy_.end(),
                         [&](const PendingDestroy& p) { return p.due <= now; }))
            break;
        std::vector<PendingDestroy> due;
        // Takes over the scratch vector's storage to avoid allocating. Due entries leave
        // pendingDestroy_ before any callback runs, because OnDestroy may append to that queue.
        due.swap(dueScratch_);
        size_t kept = 0;
        for (auto& p : pendingDestroy_) {
            if (p.due <= now)
                due.push_back(p);
            else
                pendingDestroy_[kept++] = p;
        }
        pendingDestroy_.resize(kept);
        for (auto& p : due) {
            // An entry may be stale, for instance when it was queued twice or went with its
            // parent; its handles then read null and nothing happens.
            if (GameObject* o = p.object.Get())
                DestroyImmediate(o);
            else if (Component* c = p.component.Get())
                RemoveComponentNow(*c);
        }
        due.clear();
        dueScratch_.swap(due);
    }
    for (int k = 0; k < 3; ++k) {
        // Moving entries during a Step would make it skip or repeat components, so holes stay
        // until a flush that runs outside stepping.
        if (!listHoles_[k] || stepping_) continue;
        auto& list = lists_[k];
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (!list[r]) continue;
            // The stored index follows the move: in A, null, B the last entry goes from place 2 to
            // 1.
            list[r]->listIndex_[k] = static_cast<int32_t>(w);
            list[w++] = list[r];
        }
        list.resize(w);
        listHoles_[k] = false;
    }
}

// Runs all callbacks while the whole subtree is still allocated and linked: everything is
// disabled, then marked destroyed, then told through OnDestroy. Only after that is it unlinked and
// freed.
void Scene::DestroyImmediate(GameObject* root) {
    if (!root || root->destroyed_) return;
    std::vector<GameObject*> all;
    Collect(*root, all);
    // Disabled first, as a deactivation would, then destroyed.
    for (GameObject* o : all) {
        o->destroyPending_ = true;
        if (o->activeInHierarchy_) {
            o->activeInHierarchy_ = false;
            for (size_t i = 0; i < o->components_.size(); ++i) Disable(*o->components_[i]);
        }
    }
    // Marked before the first OnDestroy, so a callback that destroys part of this subtree again
    // returns early, and a component attached now is not woken.
    for (GameObject* o : all) o->destroyed_ = true;
    for (GameObject* o : all) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // A component that never woke gets no OnDestroy, but its scheduled work is still
            // dropped.
            if (c.awoken_) c.OnDestroy();
            scheduler_.StopAll(c);
            scheduler_.CancelInvoke(c);
        }
        scheduler_.StopAllOfObject(o->SlotIndex());
    }
    if (GameObject* p = root->transform_.parent_) {
        auto& c = p->transform_.children_;
        c.erase(std::find(c.begin(), c.end(), root));
    } else {
        roots_.erase(std::find(roots_.begin(), roots_.end(), root));
    }
    // Children go first; each object leaves the flat list by swap-removal.
    std::vector<std::unique_ptr<GameObject>> dying;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Unindex(**it);
        size_t i = (*it)->sceneIndex_;
        dying.push_back(std::move(objects_[i]));
        // Of five objects, removing index 1 moves the one at index 4 into its place and corrects
        // its sceneIndex_. The last object needs no move.
        if (i + 1 != objects_.size()) {
            objects_[i] = std::move(objects_.back());
            objects_[i]->sceneIndex_ = i;
        }
        objects_.pop_back();
    }
    // The objects are freed only here, when objects_ and the indexes no longer refer to them.
    dying.clear();
}

void Scene::RemoveComponentNow(Component& c) {
    GameObject& o = *c.owner_;
    // DestroyImmediate is already tearing down the components of a destroyed object, so nothing is
    // done twice.
    if (o.destroyed_) return;
    Disable(c);
    if (c.awoken_) c.OnDestroy();
    scheduler_.StopAll(c);
    scheduler_.CancelInvoke(c);
    auto& list = o.components_;
    // Searched after the callbacks, which may have changed the list and shifted this component's
    // place.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);
}

// ============================== look-up ==============================

void Scene::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    // Walks in pre-order with its own stack. Children are read after fn returns, so fn must not
    // destroy the object it is given or any still waiting on the stack.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        fn(*o);
        auto& ch = o->transform_.children_;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
}

namespace {
constexpr std::string_view kUntagged = "Untagged";

void AddTo(detail::NameIndex& index, const std::string& key, GameObject* o, size_t& slot) {
    auto& list = index[key];
    slot = list.size();
    list.push_back(o);
}

// Swap-removal; the object moved into the hole learns its new place through `slotOf`.
template <class SlotOf>
void RemoveFrom(detail::NameIndex& index, const std::string& key, size_t slot, SlotOf slotOf) {
    auto it = index.find(key);
    if (it == index.end()) return;
    auto& list = it->second;
    // Removing slot 0 from a, b, c leaves c, b. Order within an entry is therefore lost, and
    // look-ups that need scene order go through InSceneOrder.
    if (slot + 1 != list.size()) {
        list[slot] = list.back();
        slotOf(*list[slot]) = slot;
    }
    list.pop_back();
    if (list.empty()) index.erase(it);
}
}  // namespace

void Scene::Index(GameObject& o) {
    AddTo(byName_, o.name_, &o, o.nameSlot_);
    // Untagged objects stay out of the tag index; FindGameObjectsWithTag walks the scene for them
    // instead.
    if (o.tag_ != kUntagged) AddTo(byTag_, o.tag_, &o, o.tagSlot_);
}

void Scene::Unindex(GameObject& o) {
    RemoveFrom(byName_, o.name_, o.nameSlot_, [](GameObject& x) -> size_t& { return x.nameSlot_; });
    if (o.tag_ != kUntagged)
        RemoveFrom(byTag_, o.tag_, o.tagSlot_, [](GameObject& x) -> size_t& { return x.tagSlot_; });
}

// Scene order is ForEachObject's: roots in creation order, each before its children, children in
// their order. Sorted by each object's chain of places from its root down.
std::vector<GameObject*> Scene::InSceneOrder(const std::vector<GameObject*>& objects) const {
    if (objects.size() < 2) return objects;
    auto placeIn = [](const std::vector<GameObject*>& list, const GameObject* o) {
        return static_cast<size_t>(std::find(list.begin(), list.end(), o) - list.begin());
    };
    std::vector<std::pair<std::vector<size_t>, GameObject*>> keyed;
    keyed.reserve(objects.size());
    for (GameObject* o : objects) {
        // The second child of the first root gets the chain 0, 1 and its parent gets 0. Vector
        // comparison puts a prefix first, so parents sort before their children.
        std::vector<size_t> chain;
        for (const GameObject* at = o; at; at = at->transform_.parent_) {
            const GameObject* parent = at->transform_.parent_;
            chain.push_back(placeIn(parent ? parent->transform_.children_ : roots_, at));
        }
        std::reverse(chain.begin(), chain.end());
        keyed.emplace_back(std::move(chain), o);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GameObject*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

std::vector<GameObject*> Scene::FindAllNamed(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? std::vector<GameObject*>{} : InSceneOrder(it->second);
}

GameObject* Scene::Find(std::string_view path) const {
    // For `A/B/C`, first is `A` and rest is `B/C`. Any active object named A may match, at any
    // depth; they are tried in scene order, and one without an active object at the rest of the
    // path gives way to the next.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto it = byName_.find(first);
    if (it == byName_.end()) return nullptr;
    std::vector<GameObject*> active;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) active.push_back(o);
    for (GameObject* o : InSceneOrder(active)) {
        if (rest.empty()) return o;
        GameObject* d = o->transform().Find(rest);
        if (d && d->activeInHierarchy()) return d;
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    if (tag == kUntagged) {
        ForEachObject([&](GameObject& o) {
            if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
        });
        return out;
    }
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy()) out.push_back(o);
    return InSceneOrder(out);
}

// ============================== lifecycle stepping ==============================

void Scene::RunStarts() {
    // Start may enable more components; they start in the same pass.
    while (!pendingStart_.empty()) {
        std::vector<Handle<Component>> batch;
        // Swapped out so that a Start which queues more components does not grow the vector being
        // walked.
        batch.swap(pendingStart_);
        for (auto& h : batch) {
            Component* c = h.Get();
            if (!c) continue;
            // Cleared even when Start is skipped below, otherwise Enable could not queue the
            // component again.
            c->startQueued_ = false;
            if (c->started_ || !c->live_) continue;  // a disabled one is queued again when re-enabled
            c->started_ = true;
            c->Start();
        }
    }
}

void Scene::Step(int k, void (Component::*fn)()) {
    // While this count is above zero FlushDestroyed leaves the lists uncompacted. It is a counter
    // rather than a flag, so nested passes work.
    ++stepping_;
    auto& list = lists_[k];
    // Components enabled during this pass have not started yet, so they wait for the next one.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        // Read by index each time, because a callback may append to the list and move its storage,
        // or turn a later entry into null.
        Component* c = list[i];
        if (c && c->started_) (c->*fn)();
    }
    --stepping_;
}

void Scene::StepUpdate() { Step(0, &Component::Update); }
void Scene::StepFixed() { Step(1, &Component::FixedUpdate); }
void Scene::StepLate() { Step(2, &Component::LateUpdate); }

void Scene::SendApplicationPause(bool paused) {
    // Targets are gathered as handles before any callback runs, since a callback may change the
    // hierarchy or destroy a later target, which then reads null.
    std::vector<Handle<Component>> targets;
    ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components_)
            if (c->awoken_) targets.emplace_back(c.get());
    });
    for (auto& h : targets)
        if (Component* c = h.Get()) c->OnApplicationPause(paused);
}

void Scene::SendApplicationQuit() {
    // Gathered first for the same reason as in SendApplicationPause. A component needs to have
    // woken on an active object; being disabled does not exclude it.
    std::vector<Handle<Component>> targets;
    ForEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components_)
            if (c->awoken_) targets.emplace_back(c.get());
    });
    for (auto& h : targets)
        if (Component* c = h.Get()) c->OnApplicationQuit();
}

}  // namespace bh
