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
        bool trigger = ca->desc.trigger || cb->desc.trigger;
        uint64_t key = PairKey(ca->id, cb->id);
        auto it = pairs.find(key);
        if (it != pairs.end()) {
            if (!trigger || minDistance < kTriggerStay) it->second.seenStep = step;
            continue;
        }
        if (minDistance >= (trigger ? kTriggerEnter : kContactEnter)) continue;
        Pair p;
        p.a = ca->id < cb->id ? ca : cb;
        p.b = ca->id < cb->id ? cb : ca;
        p.serial = nextSerial++;
        p.seenStep = step;
        p.trigger = trigger;
        pairs.emplace(key, p);
        ca->pairs.push_back(key);
        cb->pairs.push_back(key);
        Event e;
        e.key = key;
        e.serial = p.serial;
        if (trigger) {
            e.kind = EventKind::TriggerEnter;
            enters.push_back(e);
            continue;
        }
        // A contact as seen from ca, the manifold's first body: Bullet's normal points from the
        // second body toward the first.
        e.kind = EventKind::Contact;
        e.a = ca->handle;
        e.b = cb->handle;
        ContactData& cd = e.contact;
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
    // Pairs Bullet no longer reports have ended, unless neither side was processed at all (both
    // asleep or static): then nothing moved and the overlap holds.
    for (auto it = pairs.begin(); it != pairs.end();) {
        Pair& p = it->second;
        if (p.seenStep == step || (!SideActive(*p.a) && !SideActive(*p.b))) {
            ++it;
            continue;
        }
        if (p.trigger && (p.enteredA || p.enteredB)) {
            Event e;
            e.kind = EventKind::TriggerExit;
            e.key = it->first;
            e.a = p.a->handle;
            e.b = p.b->handle;
            e.enteredA = p.enteredA;
            e.enteredB = p.enteredB;
            exits.push_back(e);
        }
        auto drop = [&](ColliderRec* r) {
            auto& list = r->pairs;
            auto f = std::find(list.begin(), list.end(), it->first);
            if (f != list.end()) {
                *f = list.back();
                list.pop_back();
            }
        };
        drop(p.a);
        drop(p.b);
        it = pairs.erase(it);
    }
}

// ============================== pairs ==============================

void PhysicsImpl::ErasePair(uint64_t key) {
    auto it = pairs.find(key);
    if (it == pairs.end()) return;
    for (ColliderRec* r : {it->second.a, it->second.b}) {
        auto& list = r->pairs;
        auto f = std::find(list.begin(), list.end(), key);
        if (f != list.end()) {
            *f = list.back();
            list.pop_back();
        }
    }
    pairs.erase(it);
}

// Ends every pair of `rec` as motion would: trigger overlaps get a leave on both sides (those
// that had their enter) with the next delivery.
void PhysicsImpl::EndPairsOf(ColliderRec& rec, bool /*departing*/) {
    std::vector<uint64_t> keys = rec.pairs;
    for (uint64_t key : keys) {
        auto it = pairs.find(key);
        if (it == pairs.end()) continue;
        const Pair& p = it->second;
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
                auto it = pairs.find(e.key);
                if (it == pairs.end() || it->second.serial != e.serial) continue;
                Handle<Collider> a = it->second.a->handle, b = it->second.b->handle;
                // Marked before the call: a side that heard the enter must hear the leave, even
                // when the other side goes away inside this very handler.
                it->second.enteredA = true;
                DeliverToSide(a, b, true);
                it = pairs.find(e.key);
                if (it == pairs.end() || it->second.serial != e.serial) continue;
                it->second.enteredB = true;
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
