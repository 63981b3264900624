// The world service: Bullet's world, registration of bodies and colliders, building and placing
// them, the step, and the pose syncing both ways.
//
// Sections: helpers | world and service | registration | flush: building and placing |
//           bodies | the step: fields in, poses in, poses out

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace bh {

using namespace detail;

// ============================== helpers ==============================

namespace detail {

// Condenses the transforms from t up to stop, which is left out, into one number; with a null stop
// it runs to the root. Callers store it and compare it later, so that a move or a new parent
// anywhere on the way shows without comparing poses. For a collider on the body's own object the
// chain is empty and the key is 0.
uint64_t ChainKey(const Transform& t, const GameObject* stop) {
    uint64_t key = 0;
    for (const Transform* x = &t; x;) {
        const GameObject& o = x->gameObject();
        if (&o == stop) break;
        // The address is mixed in so that swapping one parent for another with the same version
        // still changes the sum.
        key += x->version() + reinterpret_cast<uintptr_t>(x) * 0x9E3779B97F4A7C15ull;
        GameObject* p = x->parent();
        x = p ? &p->transform() : nullptr;
    }
    return key;
}

}  // namespace detail

namespace {

// A kinematic body moved further than this in one step was placed, not driven.
constexpr float kKinematicJump = 2.0f;           // units
constexpr float kKinematicTurn = 60 * kDeg2Rad;  // radians

// The limit is on the squared length, so it means about 1e-5 units. It is used to tell whether a
// scale has changed.
bool Near(Vec3 a, Vec3 b) { return (a - b).SqrLength() < 1e-10f; }
// q and -q are the same rotation, hence the absolute value of w.
bool IsIdentity(Vec3 p, Quat q) { return p.SqrLength() < 1e-12f && std::fabs(std::fabs(q.w) - 1) < 1e-6f; }

// Position and rotation in world space. Scale is left out because it is built into the shapes.
btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt<btQuaternion>(t.rotation()), ToBt<btVector3>(t.position()));
}

// A snapshot of the public fields. Comparing it with BodyRec::applied is how direct writes to them
// are noticed.
BodyFields FieldsOf(const Rigidbody& rb) {
    return {rb.Mass, rb.Drag, rb.AngularDrag, rb.UseGravity, rb.IsKinematic, rb.CanSleep, rb.Constraints};
}

// One factor per axis, 0 for frozen and 1 for free: freezing Y gives (1, 0, 1). Bullet applies it
// to impulses, and the code here multiplies velocities by it.
btVector3 LinearFactor(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return {HasAny(c, C::FreezePositionX) ? 0.f : 1.f, HasAny(c, C::FreezePositionY) ? 0.f : 1.f,
            HasAny(c, C::FreezePositionZ) ? 0.f : 1.f};
}
btVector3 AngularFactor(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return {HasAny(c, C::FreezeRotationX) ? 0.f : 1.f, HasAny(c, C::FreezeRotationY) ? 0.f : 1.f,
            HasAny(c, C::FreezeRotationZ) ? 0.f : 1.f};
}

// Bullet damps by (1 - d)^dt per step; drag here means v / (1 + drag * dt) per step.
float DampingFor(float drag, float dt) {
    // With drag 1 and dt 0.02, d = 1 - (1 / 1.02)^50, about 0.628. Bullet's (1 - d)^0.02 then
    // gives back 1 / 1.02 per step. A zero dt has no such d and would divide by zero.
    if (drag <= 0 || dt <= 0) return 0;
    float d = 1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt);
    return std::clamp(d, 0.0f, 1.0f);
}

// Keeps pairs to the layer matrix and to who may meet whom (see Physics.h).
struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsImpl& i) : impl(i) {}
    // Bullet asks this when two boxes start to overlap and keeps the pair from then on. A change
    // of layer or of kinematic state therefore takes effect by removing and adding the object
    // again.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* r0 = static_cast<const RecBase*>(
            static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* r1 = static_cast<const RecBase*>(
            static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        // An object without a record falls back on Bullet's usual group and mask test.
        if (!r0 || !r1)
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
        return impl.ShouldPair(*r0, *r1);
    }
    const PhysicsImpl& impl;
};

// Knows its world, for the near callback below.
struct Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, PhysicsImpl& physics)
        : btCollisionDispatcher(config), impl(physics) {}
    PhysicsImpl& impl;
};

// Runs inside Bullet's collision pass for every pair the broadphase keeps. A trigger pair of two
// convex shapes only needs to know whether they overlap: one GJK distance between the shapes'
// cores, no contact manifold and no penetration depth. The result is only written down here;
// it is read after the step. Everything else goes Bullet's usual way.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    // Two solid objects need real contacts, and a compound or triangle mesh is not convex, so both
    // cases go to Bullet's own callback.
    if ((o0->hasContactResponse() && o1->hasContactResponse()) || !s0->isConvex() || !s1->isConvex()) {
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    // Bullet refuses pairs in which neither side is active. Such a pair leaves no entry in
    // overlaps, so a missing entry does not by itself mean that the two are apart.
    if (!d.needsCollision(o0, o1)) return;
    auto* c0 = static_cast<const btConvexShape*>(s0);
    auto* c1 = static_cast<const btConvexShape*>(s1);
    const btTransform& t0 = o0->getWorldTransform();
    const btTransform& t1 = o1->getWorldTransform();
    btGjkEpaSolver2::sResults r;
    btVector3 guess = t1.getOrigin() - t0.getOrigin();
    // GJK needs a starting direction, and two shapes with the same centre give none.
    if (guess.length2() < 1e-12f) guess.setValue(1, 0, 0);
    float distance;
    // Distance measures between the cores, so both margins come off. A sphere's core is its centre
    // and its margin is its radius: radii 1 and 0.5 with centres 1.2 apart give -0.3, an overlap.
    if (btGjkEpaSolver2::Distance(c0, t0, c1, t1, guess, r))
        distance = r.distance - c0->getMargin() - c1->getMargin();
    else if (r.status == btGjkEpaSolver2::sResults::Penetrating)
        distance = -std::min(c0->getMargin(), c1->getMargin()) - 1e-3f;  // cores overlap: well inside
    else
        distance = 0;  // GJK gave up: touching at most
    // The cast holds because the PhysicsImpl constructor installs this callback on the Dispatcher
    // it creates.
    static_cast<Dispatcher&>(d).impl.overlaps.push_back({o0, o1, distance});
}

// Bullet's world, except for kinematic bodies at rest: each step Bullet works out every awake
// kinematic body's velocity from its last two poses and its box from its shape and pose. For a
// body whose pose and shape stayed the same over the last two steps, both come out exactly as at
// the last step, so they are kept; its box is still handed to the broadphase in the same order,
// so that pairs are found as before.
struct World : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    static bool Resting(const btCollisionObject* o) {
        auto* r = static_cast<const RecBase*>(o->getUserPointer());
        return r && r->kind == RecKind::Body && static_cast<const BodyRec*>(r)->resting();
    }

    void saveKinematicState(btScalar dt) override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            btRigidBody* body = btRigidBody::upcast(o);
            if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject() &&
                !Resting(o))
                body->saveKinematicState(dt);
        }
    }

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            if (!Resting(o)) {
                updateSingleAabb(o);
                continue;
            }
            btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
            getBroadphase()->setAabb(proxy, lo, hi, m_dispatcher1);
        }
    }
};

// Wakes the dynamic bodies whose boxes meet the tested one; returning true lets the search go on.
struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!obj->isStaticOrKinematicObject()) obj->activate(true);
        return true;
    }
};

}  // namespace

// ============================== world and service ==============================

PhysicsImpl::PhysicsImpl(Scene& s, PhysicsWorld& w) : scene(s), world(w) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), *this);
    dispatcher->setNearCallback(&NearCallback);
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<World>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dynamics->setGravity(ToBt<btVector3>(gravity));
    // Static colliders only move when we move them; we refresh their boxes then.
    dynamics->setForceUpdateAllAabbs(false);
    filter = std::make_unique<PairFilter>(*this);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
    placeholder = std::make_unique<btSphereShape>(0.05f);
    std::fill(std::begin(layerMask), std::end(layerMask), ~0u);
}

PhysicsImpl::~PhysicsImpl() {
    // Set before the loops so that RemoveCollider returns before it delivers events.
    destroying = true;
    // The scene destroys its objects before its services, so these are only left when a world
    // goes on its own; they are let go without events.
    while (!colliders.empty()) RemoveCollider(colliders.back().get());
    while (!bodies.empty()) RemoveBody(bodies.back().get());
    // The world goes before the broadphase it points to, and both go while the filter and
    // dispatcher still exist.
    dynamics.reset();
    broadphase.reset();
}

// PhysicsImpl receives *this while the PhysicsWorld is still being constructed, so its constructor
// may keep the reference but not call through it.
PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<PhysicsImpl>(scene, *this)) {}
PhysicsWorld::~PhysicsWorld() = default;

// Finds the scene's physics service or adds it on first use.
PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (PhysicsWorld* w = scene.FindService<PhysicsWorld>()) return *w;
    return scene.AddService<PhysicsWorld>(scene);
}

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->gravity = g;
    // Bullet passes new gravity on to active bodies only. The loop below reaches the sleeping ones
    // too and wakes them so that they react. Bodies not built yet get theirs in LayoutBody.
    impl_->dynamics->setGravity(ToBt<btVector3>(g));
    for (auto& b : impl_->bodies)
        if (b->body && !b->applied.isKinematic && b->applied.useGravity) {
            b->body->setGravity(ToBt<btVector3>(g));
            b->body->activate(true);
        }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::Once("physics:layer-range", log::Level::Warning,
                  "IgnoreLayerCollision: layers are 0 to 31; the call was ignored");
        return;
    }
    // The matrix is kept symmetric: ignoring layers 3 and 5 clears bit 5 of entry 3 and bit 3 of
    // entry 5. This is also why comparing ma alone is enough to notice a change. With a equal to
    // b, both references name the same entry.
    uint32_t& ma = impl_->layerMask[a];
    uint32_t& mb = impl_->layerMask[b];
    uint32_t before = ma;
    if (ignore) {
        ma &= ~(1u << b);
        mb &= ~(1u << a);
    } else {
        ma |= 1u << b;
        mb |= 1u << a;
    }
    if (ma != before) {
        // Pairs already in Bullet's cache were let in under the old matrix, so the next flush adds
        // the objects again.
        impl_->refilterAll = true;
        impl_->pending = true;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->LayersMeet(a, b);
}

void PhysicsWorld::SyncTransforms() {
    // Flush first, so that new bodies and colliders exist before their poses are read. Passing
    // true also refreshes the broadphase boxes, so queries see the moves without a step.
    impl_->Flush();
    impl_->SyncIn(true);
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::ColliderCount() const { return static_cast<int>(impl_->colliders.size()); }
int PhysicsWorld::TouchingPairCount() const { return static_cast<int>(impl_->pairs.size()); }

bool PhysicsImpl::ShouldPair(const RecBase& a, const RecBase& b) const {
    struct Side {
        const BodyRec* body;
        bool trigger, dynamic, shapeless;
    };
    auto classify = [](const RecBase& r) -> Side {
        if (r.kind == RecKind::Body) {
            const auto& body = static_cast<const BodyRec&>(r);
            return {&body, false, !body.applied.isKinematic, body.shapeless};
        }
        const auto& c = static_cast<const ColliderRec&>(r);
        return {c.body, c.desc.trigger, false, false};
    };
    Side sa = classify(a), sb = classify(b);
    if (sa.shapeless || sb.shapeless) return false;
    if (sa.body && sa.body == sb.body) return false;
    if (!LayersMeet(a.layer, b.layer)) return false;
    if (sa.trigger || sb.trigger) return sa.body || sb.body;
    return sa.dynamic || sb.dynamic;
}

// ============================== registration ==============================

void PhysicsImpl::AddBody(Rigidbody& rb) {
    // Creates just the record; the Bullet body is built at the next flush. index is the record's
    // place in bodies and lets RemoveBody find it without a search.
    auto rec = std::make_unique<BodyRec>();
    rec->impl = this;
    rec->component = &rb;
    rec->handle = &rb;
    rec->index = bodies.size();
    rec->layer = rb.gameObject().layer();
    rb.rec_ = rec.get();
    bodies.push_back(std::move(rec));
    pending = true;
    bodiesChanged = true;
}

void PhysicsImpl::RemoveBody(BodyRec* r) {
    Rigidbody& rb = *r->component;
    // The velocity goes back to the component, where BuildBody picks it up if the component is
    // registered again. A kinematic body's stored velocity is left as it is.
    if (r->body && !r->applied.isKinematic) {
        rb.velocity_ = ToVec3(r->body->getLinearVelocity());
        rb.angularVelocity_ = ToVec3(r->body->getAngularVelocity());
    }
    // Its colliders stay where they are in the scene and find a new place at the next flush:
    // another body above, or static. Their overlaps carry on.
    for (ColliderRec* c : r->colliders) {
        // Only triggers and concave meshes have their own object. Solid shapes were part of the
        // body's shape and stay with their records until they are placed again.
        if (c->object) {
            dynamics->removeCollisionObject(c->object);
            delete c->object;
            c->object = nullptr;
        }
        // Cleared so that the later UnplaceCollider does not reach for the deleted body.
        c->body = nullptr;
        c->childIndex = -1;
        c->needsPlacing = true;
        pending = true;
    }
    if (r->inWorld) {
        // Must come before the removal, while the body still has its shape and pose, so that
        // whatever rested on it wakes.
        WakeAround(*r->body);
        dynamics->removeRigidBody(r->body);
    }
    delete r->body;
    delete r->compound;
    rb.rec_ = nullptr;
    size_t i = r->index;
    // The last record fills the gap: removing 1 of 4 moves record 3 to slot 1, and its index must
    // follow. The move assignment destroys the record r points to, so r is not used from here on.
    if (i + 1 != bodies.size()) {
        bodies[i] = std::move(bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
    pending = true;
    bodiesChanged = true;
}

void PhysicsImpl::AddCollider(Collider& c) {
    auto rec = std::make_unique<ColliderRec>();
    rec->impl = this;
    rec->id = nextColliderId++;
    rec->component = &c;
    rec->handle = &c;
    rec->index = colliders.size();
    rec->layer = c.gameObject().layer();
    c.rec_ = rec.get();
    ColliderRec*& first = byObject[&c.gameObject()];
    rec->nextHere = first;
    first = rec.get();
    colliders.push_back(std::move(rec));
    pending = true;
    c.transform().Watch();
}

void PhysicsImpl::RemoveCollider(ColliderRec* r, bool deliver) {
    Collider& c = *r->component;
    // The overlaps end here. The sides that remain hear of it once our records are consistent.
    std::vector<Handle<Collider>> remaining;
    std::vector<uint64_t> keys = r->pairs;
    for (uint64_t key : keys) {
        Pair* found = pairs.Find(key);
        if (!found) continue;
        Pair& p = *found;
        bool isA = p.a == r;
        if (p.trigger && (isA ? p.enteredB : p.enteredA)) remaining.push_back((isA ? p.b : p.a)->handle);
        ErasePair(key);
    }
    UnplaceCollider(*r);
    if (auto here = byObject.find(&c.gameObject()); here != byObject.end()) {
        ColliderRec** link = &here->second;
        while (*link && *link != r) link = &(*link)->nextHere;
        if (*link) *link = r->nextHere;
        if (!here->second) byObject.erase(here);
    }
    c.rec_ = nullptr;
    size_t i = r->index;
    if (i + 1 != colliders.size()) {
        colliders[i] = std::move(colliders.back());
        colliders[i]->index = i;
    }
    colliders.pop_back();
    if (!deliver || destroying || scene.tearingDown()) return;
    Handle<Collider> departing = &c;
    for (const Handle<Collider>& h : remaining) DeliverToSide(h, departing, false);
}

// ============================== flush: building and placing ==============================

void PhysicsImpl::Flush() {
    if (!pending && !refilterAll) return;
    // Cleared before the work, so a request raised during the flush, such as a kinematic switch
    // found in LayoutBody, stays pending for the next one.
    pending = false;
    // Bodies come first because ResolveBody finds only built ones, and BuildBody marks the
    // colliders that may now belong to it.
    for (size_t i = 0; i < bodies.size(); ++i)
        if (!bodies[i]->body) BuildBody(*bodies[i]);
    if (bodiesChanged) {
        bodiesChanged = false;
        // Write-back order: a body below another dynamic body writes after it.
        for (auto& b : bodies) {
            b->nested = false;
            b->depth = 0;
            for (GameObject* p = b->component->transform().parent(); p; p = p->transform().parent()) {
                ++b->depth;
                // Any registered body above counts here, kinematic or dynamic. depth counts the
                // ancestors and sets the order in which WriteBack handles nested bodies.
                if (Rigidbody* above = p->GetComponent<Rigidbody>(); above && above->rec_) b->nested = true;
            }
        }
    }
    // Placing must precede the layout below: a solid collider merely joins its body's list here
    // and requests the layout that builds it in.
    for (size_t i = 0; i < colliders.size(); ++i)
        if (colliders[i]->needsPlacing) PlaceCollider(*colliders[i]);
    for (auto& b : bodies)
        if (b->needsLayout) LayoutBody(*b);
    if (refilterAll) {
        refilterAll = false;
        // Adding an object again makes Bullet look for its pairs afresh, which is when PairFilter
        // is asked.
        for (auto& b : bodies) ReaddBody(*b);
        for (auto& c : colliders) ReaddObject(*c);
    }
}

void PhysicsImpl::BuildBody(BodyRec& r) {
    Rigidbody& rb = *r.component;
    r.applied = FieldsOf(rb);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, placeholder.get(), btVector3(0, 0, 0));
    info.m_friction = 0.6f;
    // Asleep only when nearly still: Bullet's own thresholds would stop a slow slide midway.
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    r.body = new btRigidBody(info);
    r.body->setUserPointer(static_cast<RecBase*>(&r));
    Transform& t = rb.transform();
    btTransform pose = PoseOf(t);
    r.body->setWorldTransform(pose);
    r.body->setInterpolationWorldTransform(pose);
    r.placedPosition = t.position();
    r.placedRotation = t.rotation();
    r.poseKey = ChainKey(t, nullptr);
    r.scale = t.lossyScale();
    r.layer = rb.gameObject().layer();
    r.needsLayout = true;
    r.preStepVelocity = {};
    Unsettle(r);
    // Colliders at and below this object may now belong to it.
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
        if (c->rec_) c->rec_->needsPlacing = true;
    if (!r.applied.isKinematic) {
        Vec3 v = rb.velocity_, w = rb.angularVelocity_;
        btVector3 lf = LinearFactor(r.applied.constraints), af = AngularFactor(r.applied.constraints);
        r.body->setLinearVelocity(ToBt<btVector3>(v) * lf);
        r.body->setAngularVelocity(ToBt<btVector3>(w) * af);
    }
}

// Walks from the collider's own object towards the root and takes the nearest registered body that
// is already built. With bodies on both car and wheel, a collider on the wheel goes to the wheel.
BodyRec* PhysicsImpl::ResolveBody(const Collider& c) const {
    for (GameObject* o = &c.gameObject(); o; o = o->transform().parent())
        for (const auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->rec_ && rb->rec_->body)
                return rb->rec_;
    return nullptr;
}

void PhysicsImpl::PlaceCollider(ColliderRec& r) {
    // Builds everything from scratch, so it serves a new collider as well as a changed one.
    // UnplaceCollider has to come first, since it frees the old shape before BuildShape overwrites
    // r.shape.
    r.needsPlacing = false;
    UnplaceCollider(r);
    Collider& c = *r.component;
    BodyRec* body = ResolveBody(c);
    Transform& t = c.transform();
    r.desc = c.Describe();
    r.layer = c.gameObject().layer();
    r.scale = t.lossyScale();
    bool dynamicBody = body && !body->applied.isKinematic;
    r.shape = BuildShape(r, r.scale, dynamicBody);
    // The record now has no shape, object or body. SyncIn still compares its description and
    // places it again when that changes.
    if (!r.shape) return;  // nothing usable; BuildShape said why
    Vec3 offset = Scale(r.desc.center, r.scale);
    bool concave = r.shape->isConcave();
    if (!body) {
        // Without a body each ancestor can move this collider, so the key runs up to the root.
        r.poseKey = ChainKey(t, nullptr);
        r.object = new btCollisionObject();
        r.object->setCollisionShape(r.shape);
        r.object->setUserPointer(static_cast<RecBase*>(&r));
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (r.desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        r.object->setCollisionFlags(flags);
        r.object->setFriction(0.6f);
        Quat q = t.rotation();
        // The centre offset turns with the object: centre (0, 1, 0) at scale 2 is (0, 2, 0), and
        // after a quarter turn about Z it points to (-2, 0, 0).
        r.object->setWorldTransform(
            btTransform(ToBt<btQuaternion>(q), ToBt<btVector3>(t.position() + q * offset)));
        // Static: never simulated, so Bullet skips its box until we move it.
        r.object->setActivationState(ISLAND_SLEEPING);
        // Group 1 and mask -1 let everything through; PairFilter makes the real choice from the
        // records.
        dynamics->addCollisionObject(r.object, 1, -1);
        WakeAround(*r.object);
        return;
    }
    r.body = body;
    body->colliders.push_back(&r);
    GameObject& bodyObject = body->component->gameObject();
    // The key stops below the body, so a moving body does not make its colliders look changed.
    r.poseKey = ChainKey(t, &bodyObject);
    const Transform& bt = bodyObject.transform();
    Quat inv = bt.rotation().Inverse();
    // The pose in the body's space, without scale. With an unturned body at (5, 0, 0), the
    // collider's object at (5, 1, 0) and an offset of (0, 0.5, 0), the result is (0, 1.5, 0).
    r.relRotation = (inv * t.rotation()).Normalized();
    r.relPosition = inv * (t.position() - bt.position()) + r.relRotation * offset;
    if (r.desc.trigger || concave) {
        // Its own object, carried along with the body.
        r.object = new btCollisionObject();
        r.object->setCollisionShape(r.shape);
        r.object->setUserPointer(static_cast<RecBase*>(&r));
        int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (r.desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        r.object->setCollisionFlags(flags);
        r.object->setFriction(0.6f);
        // Kept awake because Bullet skips pairs of two inactive objects, and a carried trigger
        // must still meet static ones.
        r.object->setActivationState(DISABLE_DEACTIVATION);
        btTransform rel(ToBt<btQuaternion>(r.relRotation), ToBt<btVector3>(r.relPosition));
        r.object->setWorldTransform(body->body->getWorldTransform() * rel);
        dynamics->addCollisionObject(r.object, 1, -1);
        return;
    }
    // A solid convex collider gets no object of its own; LayoutBody makes it part of the body's
    // shape.
    body->needsLayout = true;
}

void PhysicsImpl::UnplaceCollider(ColliderRec& r) {
    if (r.object) {
        dynamics->removeCollisionObject(r.object);
        // Wakes what may have rested on a static collider. It reads the object's shape and pose,
        // so it must run before the delete and before FreeShape.
        if (!r.body) WakeAround(*r.object);
        delete r.object;
        r.object = nullptr;
    }
    if (BodyRec* b = r.body) {
        auto& list = b->colliders;
        // Taken off the list first, so that the LayoutBody call below builds the body without it.
        list.erase(std::remove(list.begin(), list.end(), &r), list.end());
        r.body = nullptr;
        // Bullet must never hold a shape we are about to free: lay the body out again now.
        if (std::find(b->solids.begin(), b->solids.end(), &r) != b->solids.end()) LayoutBody(*b);
    }
    r.childIndex = -1;
    // Last, once neither an object nor a body's compound refers to the shape.
    FreeShape(r);
}

void PhysicsImpl::ReaddObject(ColliderRec& r) {
    if (!r.object) return;
    // Removing the object drops its cached pairs, and adding it lets PairFilter judge them anew.
    dynamics->removeCollisionObject(r.object);
    dynamics->addCollisionObject(r.object, 1, -1);
}

void PhysicsImpl::WakeAround(const btCollisionObject& obj) {
    if (!obj.getCollisionShape()) return;
    btVector3 lo, hi;
    // Works on the bounding box with a little padding, so bodies merely close by may wake too;
    // that costs some work but does no harm.
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    WakeCallback wake;
    broadphase->aabbTest(lo - pad, hi + pad, wake);
}

// ============================== bodies ==============================

void PhysicsImpl::LayoutBody(BodyRec& b) {
    b.needsLayout = false;
    Unsettle(b);
    if (b.inWorld) {
        dynamics->removeRigidBody(b.body);
        b.inWorld = false;
    }
    b.solids.clear();
    for (ColliderRec* c : b.colliders) {
        c->childIndex = -1;
        if (!c->object && c->shape) b.solids.push_back(c);
    }
    btCompoundShape* old = b.compound;
    b.compound = nullptr;
    btCollisionShape* shape = placeholder.get();
    b.shapeless = b.solids.empty();
    if (b.solids.size() == 1 && IsIdentity(b.solids[0]->relPosition, b.solids[0]->relRotation)) {
        shape = b.solids[0]->shape;
    } else if (!b.solids.empty()) {
        b.compound = new btCompoundShape(b.solids.size() > 8, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderRec* c = b.solids[i];
            b.compound->addChildShape(
                btTransform(ToBt<btQuaternion>(c->relRotation), ToBt<btVector3>(c->relPosition)), c->shape);
            c->childIndex = static_cast<int>(i);
        }
        shape = b.compound;
    }
    b.body->setCollisionShape(shape);
    delete old;
    ApplyBodyFields(b, true);
    dynamics->addRigidBody(b.body, 1, -1);
    b.inWorld = true;
    // Adding resets gravity to the world's; ours may be off.
    b.body->setGravity(ToBt<btVector3>(b.applied.useGravity && !b.applied.isKinematic ? gravity : Vec3{}));
}

void PhysicsImpl::SetDamping(BodyRec& b) {
    // Bullet's damping depends on the step length, so Step calls this again for each built body
    // when dt changes.
    b.body->setDamping(DampingFor(b.applied.drag, stepLength), DampingFor(b.applied.angularDrag, stepLength));
}

// Brings the Bullet body in line with the component's fields. Only a kinematic switch takes the
// body out of the world (its pairs must be filtered again); the rest changes in place.
void PhysicsImpl::ApplyBodyFields(BodyRec& b, bool configureAll) {
    Rigidbody& rb = *b.component;
    Unsettle(b);
    BodyFields was = b.applied;
    BodyFields now = FieldsOf(rb);
    b.applied = now;
    btRigidBody* body = b.body;
    bool switched = was.isKinematic != now.isKinematic;
    bool readd = switched && b.inWorld;
    if (readd) dynamics->removeRigidBody(body);
    if (switched && now.isKinematic) {
        // Stops where it is; its velocity waits for the switch back.
        rb.velocity_ = ToVec3(body->getLinearVelocity());
        rb.angularVelocity_ = ToVec3(body->getAngularVelocity());
    }
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    btVector3 lf = LinearFactor(now.constraints), af = AngularFactor(now.constraints);
    if (now.isKinematic) {
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->forceActivationState(DISABLE_DEACTIVATION);
        if (switched) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
    } else {
        float mass = std::max(now.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        body->getCollisionShape()->calculateLocalInertia(mass, inertia);
        body->setMassProps(mass, inertia);
        body->setCollisionFlags(flags);
        if (configureAll || switched || was.canSleep != now.canSleep) {
            body->forceActivationState(now.canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
            body->setDeactivationTime(0);
        }
        body->activate(true);
        if (switched) {
            body->setInterpolationWorldTransform(body->getWorldTransform());
            body->setLinearVelocity(ToBt<btVector3>(rb.velocity_) * lf);
            body->setAngularVelocity(ToBt<btVector3>(rb.angularVelocity_) * af);
        } else if (was.constraints != now.constraints) {
            body->setLinearVelocity(body->getLinearVelocity() * lf);
            body->setAngularVelocity(body->getAngularVelocity() * af);
        }
    }
    body->setLinearFactor(lf);
    body->setAngularFactor(af);
    body->updateInertiaTensor();
    SetDamping(b);
    int bodyFlags = body->getFlags();
    body->setFlags(now.useGravity ? bodyFlags & ~BT_DISABLE_WORLD_GRAVITY
                                  : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(ToBt<btVector3>(now.useGravity && !now.isKinematic ? gravity : Vec3{}));
    if (switched) {
        // A triangle mesh is carried as its own object by a kinematic body but becomes a hull on a
        // dynamic one.
        for (ColliderRec* c : b.colliders)
            if (c->desc.kind == ShapeKind::TriangleMesh) {
                c->needsPlacing = true;
                pending = true;
            }
    }
    if (readd) {
        dynamics->addRigidBody(body, 1, -1);
        body->setGravity(ToBt<btVector3>(now.useGravity && !now.isKinematic ? gravity : Vec3{}));
    }
}

void PhysicsImpl::ReaddBody(BodyRec& b) {
    if (!b.inWorld) return;
    Unsettle(b);
    dynamics->removeRigidBody(b.body);
    dynamics->addRigidBody(b.body, 1, -1);
    // What held it up may no longer meet it.
    if (!b.applied.isKinematic) b.body->activate(true);
    b.body->setGravity(ToBt<btVector3>(b.applied.useGravity && !b.applied.isKinematic ? gravity : Vec3{}));
    for (ColliderRec* c : b.colliders) ReaddObject(*c);
}

// ============================== the step: fields in, poses in, poses out ==============================

void PhysicsImpl::Step(float dt) {
    if (!(dt > 0)) return;
    if (dt != stepLength) {
        stepLength = dt;
        for (auto& b : bodies) {
            Unsettle(*b);
            if (b->body) SetDamping(*b);
        }
    }
    ++step;
    Flush();
    SyncIn(false);
    overlaps.clear();
    dynamics->stepSimulation(dt, 0, dt);
    WriteBack();
    ScanPairs();
    Deliver();
}

void PhysicsImpl::UpdateStandalonePose(ColliderRec& c) {
    Transform& t = c.component->transform();
    Vec3 s = t.lossyScale();
    // Scale is baked into the shape, so a new scale needs a rebuild, not just a new pose.
    if (!Near(s, c.scale)) {
        c.needsPlacing = true;
        pending = true;
        return;
    }
    // Bodies asleep on it or in it must notice, where it was and where it goes.
    WakeAround(*c.object);
    Quat q = t.rotation();
    c.object->setWorldTransform(btTransform(
        ToBt<btQuaternion>(q), ToBt<btVector3>(t.position() + q * Scale(c.desc.center, c.scale))));
    // The step does not refresh the boxes of inactive objects, because the world's forced update
    // is turned off.
    dynamics->updateSingleAabb(c.object);
    WakeAround(*c.object);
}

void PhysicsImpl::MarkMoved() {
    for (Transform* t : scene.movedTransforms()) MarkBelow(t->gameObject());
    scene.ClearMoved();
}

void PhysicsImpl::MarkBelow(GameObject& o) {
    if (auto here = byObject.find(&o); here != byObject.end())
        for (ColliderRec* c = here->second; c; c = c->nextHere) c->poseDirty = true;
    for (GameObject* child : o.transform().children())
        if (child->transform().watched()) MarkBelow(*child);
}

// Everything the game changed since the last step, in one pass over the records: editor
// fields and layers written directly, then poses. A collider's pose is only looked at when its
// transform or one above it changed (the scene lists the transforms it watches for us).
void PhysicsImpl::SyncIn(bool forQuery) {
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        if (!b.body) continue;
        if (!(FieldsOf(*b.component) == b.applied)) ApplyBodyFields(b);
        GameObject& o = b.component->gameObject();
        if (o.layer() != b.layer) {
            b.layer = o.layer();
            ReaddBody(b);
        }
        if (!b.inWorld) continue;
        Transform& t = o.transform();
        uint64_t key = ChainKey(t, nullptr);
        if (key != b.poseKey) {
            b.poseKey = key;
            Unsettle(b);
            Vec3 s = t.lossyScale();
            if (!Near(s, b.scale)) {
                b.scale = s;
                for (ColliderRec* c : b.colliders) {
                    c->needsPlacing = true;
                    pending = true;
                }
            }
            Vec3 p = t.position();
            Quat q = t.rotation();
            btTransform pose(ToBt<btQuaternion>(q), ToBt<btVector3>(p));
            // A kinematic body pushes at the speed it is moved, unless it jumped: then it is
            // placed there, as a dynamic body moved by the game always is (keeping its velocity).
            bool jump = !b.applied.isKinematic ||
                        (p - b.placedPosition).SqrLength() > kKinematicJump * kKinematicJump ||
                        Angle(q, b.placedRotation) * kDeg2Rad > kKinematicTurn;
            b.placedPosition = p;
            b.placedRotation = q;
            b.body->setWorldTransform(pose);
            if (jump) b.body->setInterpolationWorldTransform(pose);
            if (!b.applied.isKinematic) b.body->activate(true);
            if (forQuery) dynamics->updateSingleAabb(b.body);
        }
        b.preStepVelocity = b.applied.isKinematic ? Vec3{} : ToVec3(b.body->getLinearVelocity());
        if (!forQuery && b.applied.isKinematic && b.stillSteps < 2) ++b.stillSteps;
    }
    if (pending) Flush();
    MarkMoved();
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderRec& c = *colliders[i];
        if (c.needsPlacing) continue;
        ShapeDesc d = c.component->Describe();
        if (!(d == c.desc)) {
            if (d.trigger != c.desc.trigger) EndPairsOf(c);
            c.needsPlacing = true;
            pending = true;
            continue;
        }
        GameObject& o = c.component->gameObject();
        if (o.layer() != c.layer) {
            c.layer = o.layer();
            ReaddObject(c);
        }
        if (!c.shape) continue;
        Transform& t = o.transform();
        if (!c.body) {
            if (!c.poseDirty) continue;
            c.poseDirty = false;
            uint64_t key = ChainKey(t, nullptr);
            if (key != c.poseKey) {
                c.poseKey = key;
                if (ResolveBody(*c.component)) {  // re-parented under a body
                    c.needsPlacing = true;
                    pending = true;
                    continue;
                }
                UpdateStandalonePose(c);
            }
            continue;
        }
        BodyRec& b = *c.body;
        GameObject& bodyObject = b.component->gameObject();
        uint64_t key = c.poseKey;
        if (c.poseDirty) {
            c.poseDirty = false;
            key = ChainKey(t, &bodyObject);
        }
        if (key != c.poseKey) {
            c.poseKey = key;
            if (ResolveBody(*c.component) != &b) {  // re-parented away from its body
                c.needsPlacing = true;
                pending = true;
                continue;
            }
            Vec3 s = t.lossyScale();
            if (!Near(s, c.scale)) {
                c.needsPlacing = true;
                pending = true;
                continue;
            }
            const Transform& bt = bodyObject.transform();
            Quat inv = bt.rotation().Inverse();
            c.relRotation = (inv * t.rotation()).Normalized();
            c.relPosition =
                inv * (t.position() - bt.position()) + c.relRotation * Scale(c.desc.center, c.scale);
            if (c.childIndex >= 0 && b.compound) {
                b.compound->updateChildTransform(
                    c.childIndex,
                    btTransform(ToBt<btQuaternion>(c.relRotation), ToBt<btVector3>(c.relPosition)), true);
                Unsettle(b);
            } else if (!c.object) {
                b.needsLayout = true;  // was the body's own shape; now offset, so it needs a compound
                pending = true;
            }
        }
        if (c.object) {
            btTransform rel(ToBt<btQuaternion>(c.relRotation), ToBt<btVector3>(c.relPosition));
            c.object->setWorldTransform(b.body->getWorldTransform() * rel);
            if (forQuery) dynamics->updateSingleAabb(c.object);
        }
    }
    if (pending) Flush();
}

void PhysicsImpl::WriteBack() {
    // Copies Bullet's pose to the transform. The key is taken after the write, otherwise the next
    // SyncIn would take it for a move by the game and place the body again.
    auto write = [](BodyRec& b) {
        const btTransform& w = b.body->getWorldTransform();
        Transform& t = b.component->transform();
        b.placedPosition = ToVec3(w.getOrigin());
        b.placedRotation = ToQuat(w.getRotation());
        t.SetPositionAndRotation(b.placedPosition, b.placedRotation);
        b.poseKey = ChainKey(t, nullptr);
    };
    std::vector<BodyRec*> nested;
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        // Kinematic bodies are driven by their transforms, so nothing flows back for them.
        if (!b.inWorld || b.applied.isKinematic) continue;
        if (b.nested) {
            // Written even asleep: a body above it may have moved, and this one must not ride along.
            nested.push_back(&b);
            continue;
        }
        // A sleeping body has not moved, so its transform is left untouched.
        if (b.body->isActive()) write(b);
    }
    if (nested.empty()) return;
    // Writing a parent also moves what hangs below it, so shallow bodies go first: depth 1 before
    // depth 3. The deeper write then restores its own world pose and stores a key that includes
    // the parent's new version.
    std::stable_sort(nested.begin(), nested.end(),
                     [](BodyRec* x, BodyRec* y) { return x->depth < y->depth; });
    for (BodyRec* b : nested) write(*b);
}

}  // namespace bh
