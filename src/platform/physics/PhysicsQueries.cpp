// Ray casts and box overlaps against the world, filtered by layer mask and trigger choice.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace bh {

using namespace detail;

namespace {

// Longest ray Bullet is asked to trace; "infinite" rays stop here.
constexpr float kLongestRay = 100000.0f;

// The cast makes kAllLayers (-1) a mask of 32 set bits, and & 31 keeps the shift within its legal
// range. With layer 8 and mask 256, 256 >> 8 is 1, so the collider passes. The layer is read from
// the object itself, so a change made since the last step already counts.
bool Accepts(const ColliderRec& c, int layerMask, bool hitTriggers) {
    if (c.desc.trigger && !hitTriggers) return false;
    return (static_cast<uint32_t>(layerMask) >> (c.component->gameObject().layer() & 31)) & 1u;
}

// Whether an object can hold anything the query accepts; the exact collider is checked per hit.
bool MayAccept(const btBroadphaseProxy* proxy) {
    auto* r =
        static_cast<const RecBase*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
    if (!r) return false;
    // A body without solid colliders still carries the small placeholder sphere as its Bullet
    // shape, which no query may find.
    if (r->kind == RecKind::Body) return !static_cast<const BodyRec*>(r)->shapeless;
    return true;
}

// Bullet calls addSingleResult for hits nearer than the closest so far, so the last collider
// accepted is the nearest one.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const PhysicsImpl& physics, const btVector3& from, const btVector3& to, int layerMask,
               bool withTriggers)
        : ClosestRayResultCallback(from, to), impl(physics), mask(layerMask), triggers(withTriggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayAccept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound body Bullet puts the child's index in m_triangleIndex. A mesh is an
        // object of its own, and ColliderOfObject ignores the index there.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = impl.ColliderOfObject(r.m_collisionObject, child);
        // Handing back the unchanged fraction leaves the ray at its present length, so a rejected
        // collider does not hide what lies behind it.
        if (!c || !Accepts(*c, mask, triggers)) return m_closestHitFraction;
        hit = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const PhysicsImpl& impl;
    int mask;
    bool triggers;
    ColliderRec* hit = nullptr;
};

struct BoxContacts : btCollisionWorld::ContactResultCallback {
    BoxContacts(const PhysicsImpl& physics, const btCollisionObject* probeObject, int layerMask,
                bool withTriggers)
        : impl(physics), probe(probeObject), mask(layerMask), triggers(withTriggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return MayAccept(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;  // near, not touching
        // Bullet may pass the probe as either side; the other side is the one looked up.
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
        int index = probeFirst ? index1 : index0;
        // The wrapper of a compound's child holds the child's index, which is what
        // ColliderOfObject needs to pick the right solid.
        if (other->m_index >= 0) index = other->m_index;
        ColliderRec* c = impl.ColliderOfObject(other->getCollisionObject(), index);
        // One collider can report several contact points; only its first insertion into seen adds
        // it to found.
        if (c && Accepts(*c, mask, triggers) && seen.insert(c).second) found.push_back(c->component);
        return 0;
    }
    const PhysicsImpl& impl;
    const btCollisionObject* probe;
    int mask;
    bool triggers;
    std::unordered_set<const ColliderRec*> seen;
    std::vector<Collider*> found;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask,
                                                QueryTriggers triggers) {
    PhysicsImpl& w = *impl_;
    w.Flush();
    Vec3 dir = ray.direction.Normalized();
    // Written as a negation so that a NaN distance is turned away along with zero and negative
    // ones.
    if (dir.SqrLength() == 0 || !(maxDistance > 0)) return std::nullopt;
    // Keeps the end point finite when maxDistance is infinite.
    float length = std::min(maxDistance, kLongestRay);
    btVector3 from = ToBt<btVector3>(ray.origin);
    btVector3 to = ToBt<btVector3>(ray.origin + dir * length);
    ClosestRay cb(w, from, to, layerMask, w.QueryHitsTriggers(triggers));
    w.dynamics->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return std::nullopt;
    RaycastHit hit;
    hit.collider = cb.hit->component;
    hit.point = ToVec3(cb.m_hitPointWorld);
    hit.normal = ToVec3(cb.m_hitNormalWorld).Normalized();
    // The fraction runs from 0 to 1 along the traced length: 0.25 of a 40 unit ray gives 10. As
    // dir was normalized, this holds for a ray direction of any length.
    hit.distance = cb.m_closestHitFraction * length;
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::RaycastFromScreen(Vec2 screenPoint, float maxDistance, int layerMask,
                                                          const Camera* camera, QueryTriggers triggers) {
    if (!camera) camera = Camera::Main(impl_->scene);
    if (!camera) return std::nullopt;
    return Raycast(camera->ScreenPointToRay(screenPoint), maxDistance, layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation,
                                                int layerMask, QueryTriggers triggers) {
    PhysicsImpl& w = *impl_;
    w.Flush();
    // Negative extents count by size, and a flat box keeps a little thickness: (-2, 0, 1) becomes
    // (2, 0.0001, 1).
    Vec3 h{std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
           std::max(std::fabs(halfExtents.z), 1e-4f)};
    btBoxShape box(ToBt<btVector3>(h));
    // The margin lies inside the box and must stay smaller than its thinnest half: a half extent
    // of 0.02 gives 0.004, one of 1 gives 0.01.
    box.setMargin(std::min(0.01f, 0.2f * std::min({h.x, h.y, h.z})));
    // The probe is never added to the world. It only borrows the box, which is declared first and
    // so outlives it.
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(
        btTransform(ToBt<btQuaternion>(orientation.Normalized()), ToBt<btVector3>(center)));
    BoxContacts cb(w, &probe, layerMask, w.QueryHitsTriggers(triggers));
    w.dynamics->contactTest(&probe, cb);
    // found is a member, so without the move the list would be copied.
    return std::move(cb.found);
}

// ---- hit and contact accessors ----

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.Get();
    return c ? c->attachedRigidbody() : nullptr;
}

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return &rb->transform();
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

GameObject& Collision::gameObject() const { return collider_->gameObject(); }

// Relies on collider_ being set, which Deliver does before each handler call.
Transform& Collision::transform() const {
    return rigidbody_ ? rigidbody_->transform() : collider_->transform();
}

}  // namespace bh
