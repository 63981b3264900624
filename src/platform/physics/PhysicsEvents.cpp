// Trigger and contact events: read from Bullet's manifolds after the step, kept as pairs of
// colliders, delivered from our own lists (see the rules in Physics.h).
//
// Sections: reading the step | pairs | delivery

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace bh::detail {

namespace {
// A trigger overlap begins at real penetration and lasts until the shapes are a little apart, so
// that a body resting on a volume's edge does not flicker in and out.
constexpr float kTriggerEnter = 0.0f;
constexpr float kTriggerStay = 0.01f;
// Solid contacts begin within a centimetre and last while Bullet keeps any contact point.
constexpr float kContactEnter = 0.01f;
}  // namespace

// ============================== reading the step ==============================

ColliderRec* PhysicsImpl::ColliderOfObject(const btCollisionObject* obj, int childIndex) const {
    auto* r = static_cast<RecBase*>(obj->getUserPointer());
    if (!r) return nullptr;
    if (r->kind == RecKind::Collider) return static_cast<ColliderRec*>(r);
    auto* b = static_cast<BodyRec*>(r);
    if (b->solids.empty()) return nullptr;
    if (b->compound && childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()))
        return b->solids[static_cast<size_t>(childIndex)];
    return b->solids[0];
}

bool PhysicsImpl::SideActive(const ColliderRec& rec) const {
    const btCollisionObject* obj = rec.object ? rec.object : (rec.body ? rec.body->body : nullptr);
    return obj && obj->isActive();
}

void PhysicsImpl::ScanPairs() {
    for (const Overlap& o : overlaps) {
        ColliderRec* ca = ColliderOfObject(o.a, -1);
        ColliderRec* cb = ColliderOfObject(o.b, -1);
        if (ca && cb && ca != cb) Observe(ca, cb, o.distance, nullptr);
    }
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        if (count == 0) continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        ColliderRec* ca = ColliderOfObject(m->getBody0(), first.m_index0);
        ColliderRec* cb = ColliderOfObject(m->getBody1(), first.m_index1);
        if (!ca || !cb || ca == cb) continue;
        float minDistance = first.getDistance();
        for (int k = 1; k < count; ++k)
            minDistance = std::min(minDistance, m->getContactPoint(k).getDistance());
        Observe(ca, cb, minDistance, m);
    }
    // Pairs Bullet no longer reports have ended, unless neither side was processed at all (both
    // asleep or static): then nothing moved and the overlap holds.
    std::vector<Pair>& all = pairs.all();
    for (size_t i = 0; i < all.size();) {
        Pair& p = all[i];
        if (p.seenStep == step || (!SideActive(*p.a) && !SideActive(*p.b))) {
            ++i;
            continue;
        }
        if (p.trigger && (p.enteredA || p.enteredB)) {
            Event e;
            e.kind = EventKind::TriggerExit;
            e.key = p.key;
            e.a = p.a->handle;
            e.b = p.b->handle;
            e.enteredA = p.enteredA;
            e.enteredB = p.enteredB;
            exits.push_back(e);
        }
        ErasePair(p.key);  // moves the last pair into slot i
    }
}

// One measurement of a pair this step: ca and cb in the order Bullet gave them, m the manifold
// (null for a trigger overlap measured without one).
void PhysicsImpl::Observe(ColliderRec* ca, ColliderRec* cb, float minDistance,
                          const btPersistentManifold* m) {
    bool trigger = ca->desc.trigger || cb->desc.trigger;
    uint64_t key = PairKey(ca->id, cb->id);
    if (Pair* p = pairs.Find(key)) {
        if (!trigger || minDistance < kTriggerStay) p->seenStep = step;
        return;
    }
    if (minDistance >= (trigger ? kTriggerEnter : kContactEnter)) return;
    Pair p;
    p.key = key;
    p.a = ca->id < cb->id ? ca : cb;
    p.b = ca->id < cb->id ? cb : ca;
    p.serial = nextSerial++;
    p.seenStep = step;
    p.trigger = trigger;
    pairs.Insert(p);
    ca->pairs.push_back(key);
    cb->pairs.push_back(key);
    Event e;
    e.key = key;
    e.serial = p.serial;
    if (trigger || !m) {
        e.kind = EventKind::TriggerEnter;
        enters.push_back(e);
        return;
    }
    // A contact as seen from ca, the manifold's first body: Bullet's normal points from the
    // second body toward the first.
    e.kind = EventKind::Contact;
    e.a = ca->handle;
    e.b = cb->handle;
    ContactData& cd = e.contact;
    int count = m->getNumContacts();
    const btManifoldPoint& first = m->getContactPoint(0);
    btVector3 normal = first.m_normalWorldOnB;
    float impulse = 0;
    cd.count = std::min(count, 4);
    for (int k = 0; k < cd.count; ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        impulse += pt.m_appliedImpulse;
        cd.points[k] = {ToVec3((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                        ToVec3(pt.m_normalWorldOnB), pt.getDistance()};
    }
    cd.normal = ToVec3(normal);
    cd.impulse = ToVec3(normal * impulse);
    cd.velocityA = ca->body ? ca->body->preStepVelocity : Vec3{};
    cd.velocityB = cb->body ? cb->body->preStepVelocity : Vec3{};
    if (ca != p.a) {
        // Sides in pair order, so delivery does not depend on Bullet's order of the two.
        std::swap(e.a, e.b);
        std::swap(cd.velocityA, cd.velocityB);
        cd.normal = -cd.normal;
        cd.impulse = -cd.impulse;
        for (int k = 0; k < cd.count; ++k) cd.points[k].normal = -cd.points[k].normal;
    }
    contacts.push_back(e);
}

// ---- the pair table ----

size_t PairTable::SlotOf(uint64_t key) const {
    if (keys_.empty()) return 0;
    size_t mask = keys_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        if (keys_[i] == key) return i;
        if (keys_[i] == 0) return keys_.size();
    }
}

Pair* PairTable::Find(uint64_t key) {
    size_t i = SlotOf(key);
    return i < keys_.size() ? &dense_[indices_[i]] : nullptr;
}

void PairTable::Grow() {
    size_t size = keys_.empty() ? 64 : keys_.size() * 2;
    shift_ = 64 - __builtin_ctzll(size);
    keys_.assign(size, 0);
    indices_.assign(size, 0);
    size_t mask = size - 1;
    for (size_t d = 0; d < dense_.size(); ++d) {
        size_t i = Home(dense_[d].key);
        while (keys_[i] != 0) i = (i + 1) & mask;
        keys_[i] = dense_[d].key;
        indices_[i] = static_cast<uint32_t>(d);
    }
}

Pair& PairTable::Insert(const Pair& p) {
    if ((dense_.size() + 1) * 2 > keys_.size()) Grow();
    size_t mask = keys_.size() - 1;
    size_t i = Home(p.key);
    while (keys_[i] != 0) i = (i + 1) & mask;
    keys_[i] = p.key;
    indices_[i] = static_cast<uint32_t>(dense_.size());
    dense_.push_back(p);
    return dense_.back();
}

void PairTable::Erase(uint64_t key) {
    size_t i = SlotOf(key);
    if (i >= keys_.size()) return;
    uint32_t d = indices_[i];
    // Linear probing without tombstones: shift later entries of the run back into the hole.
    size_t mask = keys_.size() - 1;
    for (size_t j = (i + 1) & mask; keys_[j] != 0; j = (j + 1) & mask) {
        size_t home = Home(keys_[j]);
        bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (between) continue;
        keys_[i] = keys_[j];
        indices_[i] = indices_[j];
        i = j;
    }
    keys_[i] = 0;
    // Dense storage: the last pair takes the freed place.
    uint32_t last = static_cast<uint32_t>(dense_.size() - 1);
    if (d != last) {
        dense_[d] = dense_[last];
        indices_[SlotOf(dense_[d].key)] = d;
    }
    dense_.pop_back();
}

// ============================== pairs ==============================

void PhysicsImpl::ErasePair(uint64_t key) {
    Pair* p = pairs.Find(key);
    if (!p) return;
    for (ColliderRec* r : {p->a, p->b}) {
        auto& list = r->pairs;
        auto f = std::find(list.begin(), list.end(), key);
        if (f != list.end()) {
            *f = list.back();
            list.pop_back();
        }
    }
    pairs.Erase(key);
}

// Ends every pair of `rec` as motion would: trigger overlaps get a leave on both sides (those
// that had their enter) with the next delivery.
void PhysicsImpl::EndPairsOf(ColliderRec& rec) {
    std::vector<uint64_t> keys = rec.pairs;
    for (uint64_t key : keys) {
        const Pair* found = pairs.Find(key);
        if (!found) continue;
        const Pair& p = *found;
        if (p.trigger && (p.enteredA || p.enteredB)) {
            Event e;
            e.kind = EventKind::TriggerExit;
            e.key = key;
            e.a = p.a->handle;
            e.b = p.b->handle;
            e.enteredA = p.enteredA;
            e.enteredB = p.enteredB;
            exits.push_back(e);
        }
        ErasePair(key);
    }
}

// ============================== delivery ==============================

void PhysicsImpl::Deliver() {
    if (delivering) return;  // a handler's change queued more: the running loop takes them
    delivering = true;
    for (;;) {
        batch.clear();
        if (!exits.empty()) {
            batch.swap(exits);
            for (const Event& e : batch) {
                if (e.enteredA) DeliverToSide(e.a, e.b, false);
                if (e.enteredB) DeliverToSide(e.b, e.a, false);
            }
        } else if (!enters.empty()) {
            batch.swap(enters);
            for (const Event& e : batch) {
                Pair* p = pairs.Find(e.key);
                if (!p || p->serial != e.serial) continue;
                Handle<Collider> a = p->a->handle, b = p->b->handle;
                // Marked before the call: a side that heard the enter must hear the leave, even
                // when the other side goes away inside this very handler.
                p->enteredA = true;
                DeliverToSide(a, b, true);
                p = pairs.Find(e.key);
                if (!p || p->serial != e.serial) continue;
                p->enteredB = true;
                DeliverToSide(b, a, true);
            }
        } else if (!contacts.empty()) {
            batch.swap(contacts);
            for (const Event& e : batch) DeliverContact(e);
        } else {
            break;
        }
    }
    batch.clear();
    delivering = false;
}

// To the components of the collider's object, then of its body's object when that is another one.
void PhysicsImpl::DeliverToSide(Handle<Collider> self, Handle<Collider> other, bool enter) {
    Collider* s = self.Get();
    if (!s) return;
    Handle<GameObject> targets[2] = {&s->gameObject(), nullptr};
    if (Rigidbody* rb = s->attachedRigidbody(); rb && &rb->gameObject() != &s->gameObject())
        targets[1] = &rb->gameObject();
    for (const Handle<GameObject>& target : targets) {
        for (size_t i = 0;; ++i) {
            GameObject* o = target.Get();
            if (!o || !o->activeInHierarchy() || i >= o->components().size()) break;
            Collider* arg = other.Get();
            if (!arg) return;
            Component* c = o->components()[i].get();
            if (enter)
                c->OnTriggerEnter(*arg);
            else
                c->OnTriggerExit(*arg);
        }
    }
}

void PhysicsImpl::DeliverContact(const Event& e) {
    const ContactData& cd = e.contact;
    for (int side = 0; side < 2; ++side) {
        Handle<Collider> self = side == 0 ? e.a : e.b;
        Handle<Collider> other = side == 0 ? e.b : e.a;
        if (!self || !other) return;
        float sign = side == 0 ? 1.0f : -1.0f;
        Collision c;
        c.relativeVelocity_ = side == 0 ? cd.velocityA - cd.velocityB : cd.velocityB - cd.velocityA;
        c.impulse_ = cd.impulse * sign;
        c.contactCount_ = cd.count;
        for (int k = 0; k < cd.count; ++k) {
            c.contacts_[k] = cd.points[k];
            c.contacts_[k].normal = cd.points[k].normal * sign;
        }
        Deliver(c, self, other);
    }
}

void PhysicsImpl::Deliver(Collision& c, Handle<Collider> self, Handle<Collider> other) {
    Collider* s = self.Get();
    if (!s) return;
    Handle<GameObject> targets[2] = {&s->gameObject(), nullptr};
    if (Rigidbody* rb = s->attachedRigidbody(); rb && &rb->gameObject() != &s->gameObject())
        targets[1] = &rb->gameObject();
    for (const Handle<GameObject>& target : targets) {
        for (size_t i = 0;; ++i) {
            GameObject* o = target.Get();
            if (!o || !o->activeInHierarchy() || i >= o->components().size()) break;
            Collider* arg = other.Get();
            if (!arg) return;
            c.collider_ = arg;
            c.rigidbody_ = arg->attachedRigidbody();
            o->components()[i]->OnCollisionEnter(c);
        }
    }
}

}  // namespace bh::detail
