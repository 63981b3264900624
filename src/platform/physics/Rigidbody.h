#pragma once
// A rigid body: makes its object and the colliders below it (down to the next body) move as one
// under physics. A collider with no body above it is static.
//
// Dynamic bodies are moved by Bullet and write their pose into the transform after each step;
// moving such a transform places the body there, keeping its velocity. Kinematic bodies follow
// their transform: moved a little each step they push dynamic bodies at the speed they are moved
// and are never pushed back; moved more than 2 units or turned more than 60 degrees in one step
// they are placed, pushing nothing on the way.
//
// Velocity persists across kinematic switches: a dynamic body made kinematic stops where it is,
// keeping its velocity aside; made dynamic again it carries on with that velocity. A velocity set
// while kinematic replaces the kept one, so a body can be launched the moment it is released.
// Mass, drag, gravity and constraints persist too. Forces and impulses on a kinematic body are
// ignored, as on a body whose object is inactive.
//
// The public fields are the editor-set values. The game may write them directly (the world
// applies them at its next step) or through the setters, which apply at once.

#include <cstdint>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

namespace detail {
struct BodyRec;
struct PhysicsImpl;
}  // namespace detail

// The usual numbering of force modes, so that content can name them by number.
enum class ForceMode : int {
    Force = 0,           // newtons, spread over the next step (mass matters)
    Impulse = 1,         // newton-seconds, at once (mass matters)
    VelocityChange = 2,  // metres per second, at once (mass ignored)
    Acceleration = 5,    // metres per second squared, over the next step (mass ignored)
};

// Freezing is along world axes.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) &
                                             static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<int>(set) & static_cast<int>(flags)) != 0;
}

class Rigidbody : public Behaviour<Rigidbody> {
  public:
    float Mass = 1;
    float Drag = 0;  // each step the velocity becomes v / (1 + Drag * dt)
    float AngularDrag = 0.05f;
    bool UseGravity = true;
    bool IsKinematic = false;
    RigidbodyConstraints Constraints = RigidbodyConstraints::None;
    bool CanSleep = true;  // false: the body never goes to sleep

    static constexpr auto Fields() {
        return std::tuple{Field{"Mass", &Rigidbody::Mass},
                          Field{"Drag", &Rigidbody::Drag},
                          Field{"AngularDrag", &Rigidbody::AngularDrag},
                          Field{"UseGravity", &Rigidbody::UseGravity},
                          Field{"IsKinematic", &Rigidbody::IsKinematic},
                          Field{"Constraints", &Rigidbody::Constraints},
                          Field{"CanSleep", &Rigidbody::CanSleep}};
    }

    Rigidbody() = default;
    // A copy has the editor values and starts at rest; the live body is never shared.
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass() const { return Mass; }
    void SetMass(float mass);
    float drag() const { return Drag; }
    void SetDrag(float drag);
    float angularDrag() const { return AngularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return UseGravity; }
    void SetUseGravity(bool on);
    bool isKinematic() const { return IsKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return Constraints; }
    void SetConstraints(RigidbodyConstraints c);

    // Linear velocity in world units per second; angular velocity in radians per second around
    // world axes. Frozen axes read and stay zero.
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(Vec3 w);

    // The body's pose. Moving or turning through the body keeps its velocity.
    Vec3 position() const;
    Quat rotation() const;
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // A push away from `center`, applied at the point of the body nearest to it. Its strength
    // falls linearly from `force` at the centre to nothing at `radius`; a radius of 0 (or less)
    // gives the full force to this body wherever it is. upwardsModifier lowers the apparent
    // centre by that many units, so the push also lifts.
    void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct detail::PhysicsImpl;
    void ApplyFields();
    detail::BodyRec* rec_ = nullptr;
    // Kept while the body is not in the world (inactive object, or before it is built).
    Vec3 velocity_;
    Vec3 angularVelocity_;
};

}  // namespace bh
