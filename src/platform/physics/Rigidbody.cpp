/*
 * Bridges a component's editable fields and force calls to the Bullet body held in its BodyRec.
 * Enabling registers the component with the scene's world; disabling or destroying it removes the
 * record. Calls that push or set motion first go through Live, which builds pending work, and then
 * act on the Bullet body only while the applied state is dynamic. Velocities set at other times
 * are kept in the component, whereas forces are dropped. Pose goes through the transform and never
 * touches Bullet here.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace bh {

using namespace detail;

namespace {

// Zeroes the components of v whose axis is frozen, taking the rotation flags when angular is set
// and the position flags otherwise. With FreezePositionY, a linear (1, 2, 3) becomes (1, 0, 3).
Vec3 Masked(Vec3 v, RigidbodyConstraints c, bool angular) {
    using C = RigidbodyConstraints;
    C fx = angular ? C::FreezeRotationX : C::FreezePositionX;
    C fy = angular ? C::FreezeRotationY : C::FreezePositionY;
    C fz = angular ? C::FreezeRotationZ : C::FreezePositionZ;
    return {HasAny(c, fx) ? 0 : v.x, HasAny(c, fy) ? 0 : v.y, HasAny(c, fz) ? 0 : v.z};
}

}  // namespace

// rec_ and both kept velocities are left out on purpose, so they take their defaults. Copying rec_
// would make the copy's destructor remove the original's body.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour<Rigidbody>(o),
      Mass(o.Mass),
      Drag(o.Drag),
      AngularDrag(o.AngularDrag),
      UseGravity(o.UseGravity),
      IsKinematic(o.IsKinematic),
      Constraints(o.Constraints),
      CanSleep(o.CanSleep) {}

Rigidbody::~Rigidbody() {
    if (rec_) rec_->impl->RemoveBody(rec_);
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(scene()).impl().AddBody(*this); }

void Rigidbody::OnDisable() {
    if (rec_) rec_->impl->RemoveBody(rec_);
}

// The live Bullet body when there is one, building what is pending first.
static btRigidBody* Live(BodyRec* rec) {
    if (!rec) return nullptr;
    // Flush may create the body, so rec->body is read again afterwards. It can still be null,
    // which is why callers test the result.
    if (!rec->body || rec->needsLayout) rec->impl->Flush();
    return rec->body;
}

// Pushes the public fields into an already built body at once. The setters write their field first
// because this works from the component's current values.
void Rigidbody::ApplyFields() {
    if (!rec_ || !rec_->body) return;  // read when the body is built
    rec_->impl->ApplyBodyFields(*rec_);
    rec_->impl->Flush();
}

void Rigidbody::SetMass(float mass) {
    Mass = mass;
    ApplyFields();
}
void Rigidbody::SetDrag(float drag) {
    Drag = drag;
    ApplyFields();
}
void Rigidbody::SetAngularDrag(float drag) {
    AngularDrag = drag;
    ApplyFields();
}
void Rigidbody::SetUseGravity(bool on) {
    UseGravity = on;
    ApplyFields();
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    IsKinematic = kinematic;
    ApplyFields();
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    Constraints = c;
    ApplyFields();
}

Vec3 Rigidbody::velocity() const {
    // The test uses the applied state, not the IsKinematic field: the field may have been written
    // directly and not yet have reached the Bullet body.
    if (rec_ && rec_->body && !rec_->applied.isKinematic) return ToVec3(rec_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    v = Masked(v, Constraints, false);
    btRigidBody* body = Live(rec_);
    if (body && !rec_->applied.isKinematic) {
        body->setLinearVelocity(ToBt<btVector3>(v));
        // A zero velocity does not wake a sleeping body; any other must, or the body would stay
        // asleep and not move.
        if (v.SqrLength() > 0) body->activate(true);
        return;
    }
    velocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
    if (rec_ && rec_->body && !rec_->applied.isKinematic) return ToVec3(rec_->body->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    w = Masked(w, Constraints, true);
    btRigidBody* body = Live(rec_);
    if (body && !rec_->applied.isKinematic) {
        body->setAngularVelocity(ToBt<btVector3>(w));
        if (w.SqrLength() > 0) body->activate(true);
        return;
    }
    angularVelocity_ = w;
}

// Dynamic bodies write their pose into the transform after every step, and the world takes a
// moved transform as a move of the body, so the transform is the body's pose.
Vec3 Rigidbody::position() const { return transform().position(); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::MovePosition(Vec3 p) { transform().SetPosition(p); }
void Rigidbody::MoveRotation(Quat q) { transform().SetRotation(q); }

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
    btRigidBody* body = Live(rec_);
    if (!body || rec_->applied.isKinematic) return;
    // An inverse mass of 0 gives mass 0, avoiding a division by zero and turning the
    // mass-independent modes into no push.
    float mass = body->getInvMass() > 0 ? 1.0f / body->getInvMass() : 0.0f;
    btVector3 v = ToBt<btVector3>(f);
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(v);
            break;
        case ForceMode::Acceleration:
            // Scaling by mass cancels Bullet's later division by it: at mass 2, an acceleration of
            // 3 becomes a force of 6 and again yields 3.
            body->applyCentralForce(v * mass);
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(v);
            break;
        case ForceMode::VelocityChange:
            body->applyCentralImpulse(v * mass);
            break;
    }
    body->activate(true);
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
    btRigidBody* body = Live(rec_);
    if (!body || rec_->applied.isKinematic) return;
    btVector3 v = ToBt<btVector3>(t);
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(v);
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(v);
            break;
        case ForceMode::VelocityChange:
            // Adding straight to the angular velocity bypasses the inertia tensor.
            // setAngularVelocity does not apply the angular factor itself, so it is multiplied in
            // here to keep frozen axes still.
            body->setAngularVelocity(body->getAngularVelocity() + v * body->getAngularFactor());
            break;
        case ForceMode::Acceleration:
            // The acceleration is turned into a velocity change immediately, using the last fixed
            // step: 10 rad/s² with a step of 0.02 adds 0.2 rad/s.
            body->setAngularVelocity(body->getAngularVelocity() +
                                     v * body->getAngularFactor() * rec_->impl->stepLength);
            break;
    }
    body->activate(true);
}

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode) {
    btRigidBody* body = Live(rec_);
    if (!body || rec_->applied.isKinematic) return;
    float mass = body->getInvMass() > 0 ? 1.0f / body->getInvMass() : 0.0f;
    btVector3 v = ToBt<btVector3>(f);
    // Bullet expects the point as an offset from the centre of mass, in world axes. A non-zero
    // offset makes the push turn the body as well as move it.
    btVector3 rel = ToBt<btVector3>(worldPoint) - body->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body->applyForce(v, rel);
            break;
        case ForceMode::Acceleration:
            body->applyForce(v * mass, rel);
            break;
        case ForceMode::Impulse:
            body->applyImpulse(v, rel);
            break;
        case ForceMode::VelocityChange:
            body->applyImpulse(v * mass, rel);
            break;
    }
    body->activate(true);
}

void Rigidbody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    btRigidBody* body = Live(rec_);
    if (!body || rec_->applied.isKinematic) return;
    // The point of the body nearest the blast: its bounding box, clamped.
    btVector3 lo, hi;
    body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
    Vec3 mn = ToVec3(lo), mx = ToVec3(hi);
    // The placeholder shape's box says nothing about the body's extent, so the box shrinks to the
    // body's origin.
    if (rec_->shapeless) mn = mx = ToVec3(body->getWorldTransform().getOrigin());
    Vec3 nearest{std::clamp(center.x, mn.x, mx.x), std::clamp(center.y, mn.y, mx.y),
                 std::clamp(center.z, mn.z, mx.z)};
    float distance = Distance(nearest, center);
    float scale = 1;
    if (radius > 0) {
        if (distance > radius) return;
        // At distance 4 with radius 10 the scale is 0.6. A centre inside the box clamps to itself,
        // giving distance 0 and full force.
        scale = 1 - distance / radius;
    }
    // Only the direction uses the lowered centre; the falloff above is measured from the real one.
    Vec3 apparent = center - Vec3::Up() * upwardsModifier;
    Vec3 dir = (nearest - apparent).Normalized();
    // The direction vanishes when the nearest point is the apparent centre, as with a blast inside
    // the box and no lift. The body's origin is tried next, then straight up.
    if (dir.SqrLength() == 0) dir = (ToVec3(body->getWorldTransform().getOrigin()) - apparent).Normalized();
    if (dir.SqrLength() == 0) dir = Vec3::Up();
    AddForceAtPosition(dir * (force * scale), nearest, mode);
}

// Reads the record without Live, so asking never triggers a build. Unbuilt, out-of-world and
// kinematic bodies report false.
bool Rigidbody::IsSleeping() const {
    return rec_ && rec_->body && rec_->inWorld && !rec_->applied.isKinematic && !rec_->body->isActive();
}

void Rigidbody::WakeUp() {
    if (btRigidBody* body = Live(rec_)) body->activate(true);
}

void Rigidbody::Sleep() {
    btRigidBody* body = Live(rec_);
    if (!body || rec_->applied.isKinematic) return;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // A body in DISABLE_DEACTIVATION is brought to rest but keeps that state, so it does not count
    // as sleeping.
    if (body->getActivationState() != DISABLE_DEACTIVATION) body->setActivationState(ISLAND_SLEEPING);
}

}  // namespace bh
