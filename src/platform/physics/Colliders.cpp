/*
 * Turns the editable fields of box, sphere, capsule and mesh colliders into shape descriptions and
 * keeps the physics world in step with them. Enabling registers a collider with its scene's world;
 * disabling or destroying takes it out. Each setter writes its field, then ShapeChanged compares a
 * fresh Describe() with the description in the shared record rec_ and asks for a rebuild only on a
 * difference.
 */
#include "platform/physics/Colliders.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace bh {

using namespace detail;

// ---- Collider ----

Collider::~Collider() {
    if (rec_) rec_->impl->RemoveCollider(rec_, false);
}

void Collider::OnEnable() { PhysicsWorld::Of(scene()).impl().AddCollider(*this); }

void Collider::OnDisable() {
    if (rec_) rec_->impl->RemoveCollider(rec_);
}

void Collider::ShapeChanged() {
    if (!rec_ || rec_->needsPlacing) return;  // built from the fields when placed
    ShapeDesc d = Describe();
    // Setting a value the shape already has, say radius 0.5 over 0.5, stops here, so no rebuild
    // happens and current overlaps go on undisturbed.
    if (d == rec_->desc) return;
    PhysicsImpl& impl = *rec_->impl;
    // A pair fixes whether it is a trigger overlap when it is created, so pairs made under the old
    // setting must end before the collider is placed again.
    if (d.trigger != rec_->desc.trigger) impl.EndPairsOf(*rec_);
    rec_->needsPlacing = true;
    impl.pending = true;
    impl.Flush();
}

void Collider::SetIsTrigger(bool trigger) {
    // The field must be written first, as ShapeChanged reads it back through Describe().
    IsTrigger = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vec3 c) {
    Center = c;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // The record's body link counts only once placed; until then the parent chain is searched,
    // nearest object first.
    if (rec_ && !rec_->needsPlacing) return rec_->body ? rec_->body->component : nullptr;
    // Not placed yet: the body it will join.
    for (GameObject* o = &gameObject(); o; o = o->transform().parent())
        for (const auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    Vec3 p = transform().position();
    if (!rec_ || !rec_->shape) return {p, p};
    btTransform pose;
    if (rec_->object) {
        pose = rec_->object->getWorldTransform();
    } else if (rec_->body && rec_->body->body) {
        // A collider without its own collision object is posed relative to its body: with an
        // unrotated body at (0, 5, 0) and relPosition (1, 0, 0), the box is taken around (1, 5,
        // 0).
        pose = rec_->body->body->getWorldTransform() *
               btTransform(ToBt<btQuaternion>(rec_->relRotation), ToBt<btVector3>(rec_->relPosition));
    } else {
        return {p, p};
    }
    btVector3 lo, hi;
    rec_->shape->getAabb(pose, lo, hi);
    return {ToVec3(lo), ToVec3(hi)};
}

bool Collider::CompareTag(std::string_view tag) const { return gameObject().CompareTag(tag); }

// ---- shapes ----

void BoxCollider::SetSize(Vec3 s) {
    Size = s;
    ShapeChanged();
}

ShapeDesc BoxCollider::Describe() const {
    // Fields a shape doesn't use keep their defaults, so they never make two descriptions differ.
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.trigger = IsTrigger;
    d.center = Center;
    d.size = Size;
    return d;
}

void SphereCollider::SetRadius(float r) {
    Radius = r;
    ShapeChanged();
}

ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeKind::Sphere;
    d.trigger = IsTrigger;
    d.center = Center;
    d.radius = Radius;
    return d;
}

void CapsuleCollider::SetRadius(float r) {
    // Through setters, a new radius and a new height on a placed capsule mean two rebuilds.
    Radius = r;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
    Height = h;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    Direction = axis;
    ShapeChanged();
}

ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeKind::Capsule;
    d.trigger = IsTrigger;
    d.center = Center;
    d.radius = Radius;
    d.height = Height;
    d.direction = Direction;
    return d;
}

void MeshCollider::SetConvex(bool convex) {
    Convex = convex;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    Mesh = std::move(mesh);
    ShapeChanged();
}

ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = Convex ? ShapeKind::ConvexMesh : ShapeKind::TriangleMesh;
    d.trigger = IsTrigger;
    d.center = Center;
    // Only the address is compared, so a different mesh object triggers a rebuild even when its
    // contents are equal.
    d.mesh = Mesh.get();
    return d;
}

std::shared_ptr<const CollisionMesh> CollisionMesh::Box(Vec3 size) {
    auto m = std::make_shared<CollisionMesh>();
    Vec3 h = size * 0.5f;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: for size (2, 4, 6), corner 5 is (1, -2,
    // 3).
    for (int i = 0; i < 8; ++i)
        m->Vertices.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Two triangles per face, wound outward.
    m->Indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

GameObject& Collider::bodyObject() const {
    Rigidbody* body = attachedRigidbody();
    return body ? body->gameObject() : gameObject();
}

}  // namespace bh
