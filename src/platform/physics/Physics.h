#pragma once
// Physics for scene objects: the world service, the results of queries and the contents of
// contact events. Bodies are in Rigidbody.h, colliders in Colliders.h. Bullet is the engine
// underneath; none of its headers is visible from here.
//
// Sections: the step | who receives events | the trigger rule | query and event types | the world
//
// ---- the step ----
// One fixed step of the engine advances the world exactly once (PhysicsWorld::FixedStep, called
// from the frame after the fixed-step callbacks):
//   1. bodies and colliders enabled since the last step are built, attachments are resolved, and
//      editor fields the game wrote directly (Size, Mass, IsKinematic, ...) are applied;
//   2. poses flow in: static colliders and kinematic bodies take the pose of their transforms;
//      a dynamic body whose transform (or a parent's) was moved by the game is moved there,
//      keeping its velocity;
//   3. Bullet steps once, by the fixed step length;
//   4. poses flow out: every awake dynamic body writes its pose into its transform;
//   5. events are delivered: trigger leaves, then trigger enters, then contacts.
// Nothing in Bullet calls game code: contacts are read from Bullet's manifolds after the step
// (overlaps of convex trigger pairs are measured in Bullet's collision pass and only noted there)
// and delivered from our own lists, so objects may be created, moved, deactivated or destroyed
// from any event handler. Such changes reach Bullet at the next step or query, never mid-step.
//
// ---- who receives events ----
// An event between colliders A and B goes to every component of A's object and, when A belongs
// to a body on another object (a child collider), to every component of that body's object;
// then the same on B's side with A as the argument. Components receive events whether or not
// they are enabled (an event can be what enables them), as long as their object is active.
// Pairs that produce events:
//   - trigger events: at least one collider is a trigger and at least one of the two belongs to
//     a body (kinematic or dynamic). Two colliders without a body never meet.
//   - contacts (OnCollisionEnter): two solid colliders, at least one on a dynamic body, when they
//     start touching. Resting on something is one contact, not one per step.
// Colliders of the same body never meet each other. The layer collision matrix filters both kinds.
//
// ---- the trigger rule ----
// An overlap gives one enter on both sides when it begins and one leave on both sides when it
// ends by motion. When it ends because one side stops taking part (its collider is disabled or
// removed, or its object is deactivated or destroyed), the side that remains gets its leave at
// once, from inside the call that removed the other side, with the departing collider as argument
// (still valid during that call); the departing side gets no leave: its components are going to
// sleep or away. A side that never received its enter (an enter still queued in the same
// delivery) gets no leave. Reactivating a side that is still inside gives a fresh enter on both
// sides at the next step. A collider that stops or starts being a trigger ends its overlaps as
// motion would: both sides get a leave with the next step's events. A body that falls asleep
// inside a volume stays inside. While the scene is being torn down no leaves are sent.

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace bh {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

namespace detail {
struct PhysicsImpl;
}

constexpr int kAllLayers = -1;
constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// Whether a query sees trigger colliders. UseGlobal follows PhysicsWorld::QueriesHitTriggers.
enum class QueryTriggers : int { UseGlobal = 0, Ignore = 1, Collide = 2 };

// ---- query and event types ----

struct RaycastHit {
    Handle<Collider> collider;  // reads as gone once the collider is destroyed
    Vec3 point;
    Vec3 normal;  // of the surface hit, pointing back toward the ray's origin side
    float distance = 0;
    Rigidbody* rigidbody() const;  // the hit collider's body, or null
    GameObject* gameObject() const;
    Transform* transform() const;  // the body's transform when there is a body, else the collider's
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;           // points from the other collider toward this one
    float separation = 0;  // negative: penetration depth
};

// What a component receives in OnCollisionEnter: the other side of the contact. Its pointers are
// valid during the call.
class Collision {
  public:
    Collider& collider() const { return *collider_; }
    Rigidbody* rigidbody() const { return rigidbody_; }
    GameObject& gameObject() const;  // the other collider's object
    Transform& transform() const;    // the other body's transform, or its collider's
    // Velocity of this side relative to the other just before they met (zero for static sides).
    Vec3 relativeVelocity() const { return relativeVelocity_; }
    // Total impulse the solver applied on this side in the step they met.
    Vec3 impulse() const { return impulse_; }
    int contactCount() const { return contactCount_; }
    const ContactPoint& GetContact(int i) const { return contacts_[static_cast<size_t>(i)]; }

  private:
    friend struct detail::PhysicsImpl;
    Collider* collider_ = nullptr;
    Rigidbody* rigidbody_ = nullptr;
    Vec3 relativeVelocity_;
    Vec3 impulse_;
    ContactPoint contacts_[4];
    int contactCount_ = 0;
};

// ---- the world ----

// One per scene. Components find it (and create it when it is missing) through Of(); a level
// adds it during its set-up, before any frame runs, so that no other service's step adds it.
class PhysicsWorld : public SceneService {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Of(Scene& scene);

    // One physics step, then its trigger and contact events (app/Frame.cpp).
    void FixedStep(float dt);

    Vec3 gravity() const;
    void SetGravity(Vec3 g);

    // The layer collision matrix: colliders on two ignored layers neither touch nor trigger.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // Whether queries see triggers when they say UseGlobal.
    bool QueriesHitTriggers = true;

    // ---- queries ----
    // They see the world as of the last step or SyncTransforms(), plus any collider enabled since
    // (built on demand at the pose of its transform).
    // Nearest collider along the ray within maxDistance whose object's layer is in layerMask.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfiniteDistance,
                                      int layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    // The ray from `camera` (the main camera when null) through a screen point, as Raycast.
    // No camera: no hit.
    std::optional<RaycastHit> RaycastFromScreen(Vec2 screenPoint, float maxDistance = kInfiniteDistance,
                                                int layerMask = kAllLayers, const Camera* camera = nullptr,
                                                QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Colliders touching or inside the box, each once, in no particular order.
    std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation = Quat::Identity(),
                                      int layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    // Pushes every transform change made since the last step into the world now.
    void SyncTransforms();

    // ---- diagnostics ----
    int BodyCount() const;
    int ColliderCount() const;
    int TouchingPairCount() const;  // overlaps and contacts currently tracked

    detail::PhysicsImpl& impl() { return *impl_; }

  private:
    std::unique_ptr<detail::PhysicsImpl> impl_;
};

}  // namespace bh
