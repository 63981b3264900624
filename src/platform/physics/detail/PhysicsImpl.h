#pragma once
// Internal to platform/physics: the records behind bodies and colliders and the world's state.
// Bullet types are only named here; the .cpp files of platform/physics include Bullet.
//
// Sections: records | pairs and events | the world's state and operations

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btPersistentManifold;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTriangleIndexVertexArray;
struct btOverlapFilterCallback;

namespace bh::detail {

// ---- records ----

enum class RecKind : uint8_t { Body, Collider };

// What the user pointer of every Bullet object of ours points at.
struct RecBase {
    RecKind kind;
    int layer = 0;  // the layer the Bullet object was filtered with
    explicit RecBase(RecKind k) : kind(k) {}
};

struct BodyRec;

struct ColliderRec : RecBase {
    ColliderRec() : RecBase(RecKind::Collider) {}
    PhysicsImpl* impl = nullptr;
    uint32_t id = 0;
    Collider* component = nullptr;
    Handle<Collider> handle;
    size_t index = 0;  // in PhysicsImpl::colliders

    ShapeDesc desc;  // as built
    std::shared_ptr<const CollisionMesh> mesh;
    btCollisionShape* shape = nullptr;  // null: no usable shape, the collider takes no part
    btTriangleIndexVertexArray* meshArray = nullptr;
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    Vec3 scale{1, 1, 1};  // world scale the shape was built for

    // Placement. Own object: static colliders, triggers of bodies and triangle meshes of bodies.
    // Otherwise the shape is the body's own shape or a child of its compound.
    btCollisionObject* object = nullptr;
    BodyRec* body = nullptr;
    int childIndex = -1;  // in the body's compound, -1 when not a compound child
    Vec3 relPosition;     // attached: shape pose relative to the body
    Quat relRotation;
    uint64_t poseKey = 0;  // static: chain to the root; attached: chain up to the body's object

    bool needsPlacing = true;         // attachment to resolve and shape to (re)build
    bool poseDirty = false;           // its transform or one above it changed since the last look
    ColliderRec* nextHere = nullptr;  // the next collider on the same object (PhysicsImpl::byObject)
    std::vector<uint64_t> pairs;
};

struct BodyFields {
    float mass = 1, drag = 0, angularDrag = 0;
    bool useGravity = true, isKinematic = false, canSleep = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool operator==(const BodyFields&) const = default;
};

struct BodyRec : RecBase {
    BodyRec() : RecBase(RecKind::Body) {}
    PhysicsImpl* impl = nullptr;
    Rigidbody* component = nullptr;
    Handle<Rigidbody> handle;
    size_t index = 0;  // in PhysicsImpl::bodies

    btRigidBody* body = nullptr;          // null until built
    btCompoundShape* compound = nullptr;  // owned when the body has more than one shape or offsets
    bool shapeless = false;               // no solid collider: a placeholder shape that meets nothing
    bool inWorld = false;
    bool needsLayout = true;
    bool nested = false;  // a dynamic body above it: written back after it
    int depth = 0;
    BodyFields applied;
    uint64_t poseKey = 0;
    Vec3 placedPosition;  // the pose last taken from the transform
    Quat placedRotation;
    Vec3 scale{1, 1, 1};
    Vec3 preStepVelocity;
    // Kinematic: steps its pose and shape have stayed as they are (counted up to 2). From 2 on
    // Bullet's velocity and box for it would come out as at the last step, so they are kept.
    int stillSteps = 0;
    bool resting() const { return stillSteps >= 2; }
    std::vector<ColliderRec*> colliders;  // everything attached
    std::vector<ColliderRec*> solids;     // the body's own shape, in compound child order
};

// ---- pairs and events ----

struct Pair {
    uint64_t key = 0;
    ColliderRec* a = nullptr;  // lower id
    ColliderRec* b = nullptr;
    uint32_t serial = 0;
    uint32_t seenStep = 0;
    bool trigger = false;
    bool enteredA = false;
    bool enteredB = false;
};

// The pairs being tracked: dense storage for sweeping, an open-addressing index for look-ups.
// Pointers into it are valid until the next Insert or Erase.
class PairTable {
  public:
    Pair* Find(uint64_t key);
    Pair& Insert(const Pair& p);  // p.key must be absent and non-zero
    void Erase(uint64_t key);
    std::vector<Pair>& all() { return dense_; }
    size_t size() const { return dense_.size(); }

  private:
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    size_t SlotOf(uint64_t key) const;  // the slot holding key, or one past the table
    void Grow();
    std::vector<Pair> dense_;
    std::vector<uint64_t> keys_;     // 0: empty slot
    std::vector<uint32_t> indices_;  // into dense_
    int shift_ = 64;
};

// A trigger pair of two convex shapes, measured during Bullet's collision pass without a
// manifold (an overlap test needs no contact points).
struct Overlap {
    const btCollisionObject* a;
    const btCollisionObject* b;
    float distance;  // negative: overlapping
};

enum class EventKind : uint8_t { TriggerExit, TriggerEnter, Contact };

struct ContactData {
    Vec3 normal;   // from b toward a
    Vec3 impulse;  // on a
    Vec3 velocityA, velocityB;
    ContactPoint points[4];
    int count = 0;
};

struct Event {
    EventKind kind;
    uint64_t key = 0;
    uint32_t serial = 0;
    Handle<Collider> a, b;
    bool enteredA = false, enteredB = false;  // exits: which sides had their enter
    ContactData contact;
};

// ---- the world's state and operations ----

struct PhysicsImpl {
    PhysicsImpl(Scene& scene, PhysicsWorld& world);
    ~PhysicsImpl();

    Scene& scene;
    PhysicsWorld& world;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btCollisionShape> placeholder;

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    // The colliders of each object that has any, chained through nextHere.
    std::unordered_map<const GameObject*, ColliderRec*> byObject;
    PairTable pairs;
    std::vector<Overlap> overlaps;  // this step's trigger measurements
    std::vector<Event> exits, enters, contacts;
    uint32_t layerMask[32];  // bit j of layerMask[i]: layers i and j meet
    uint32_t nextColliderId = 1;
    uint32_t nextSerial = 1;
    uint32_t step = 0;
    float stepLength = 0.02f;    // last fixed step, for drag and accelerations
    bool pending = false;        // something to build or place
    bool refilterAll = false;    // the layer matrix changed
    bool bodiesChanged = false;  // write-back order to recompute
    bool delivering = false;
    std::vector<Event> batch;  // events being delivered
    bool destroying = false;
    Vec3 gravity{0, -9.81f, 0};

    // Registration (components' OnEnable / OnDisable).
    void AddBody(Rigidbody& rb);
    void RemoveBody(BodyRec* rec);
    void AddCollider(Collider& c);
    // deliver: tell the sides that remain (not from a destructor: the collider is half gone).
    void RemoveCollider(ColliderRec* rec, bool deliver = true);

    // The step and its parts (PhysicsWorld.cpp).
    void Step(float dt);
    void Flush();
    void SyncIn(bool forQuery);
    void MarkMoved();  // the scene's moved transforms: their colliders and those below are to be looked at
    void MarkBelow(GameObject& o);
    void Unsettle(BodyRec& b) { b.stillSteps = -1; }  // changed: the next step starts the count again
    void WriteBack();

    // Bodies.
    void BuildBody(BodyRec& rec);
    void LayoutBody(BodyRec& rec);
    void ApplyBodyFields(BodyRec& rec, bool configureAll = false);
    void ReaddBody(BodyRec& rec);
    void SetDamping(BodyRec& rec);

    // Colliders.
    void PlaceCollider(ColliderRec& rec);
    void UnplaceCollider(ColliderRec& rec);
    BodyRec* ResolveBody(const Collider& c) const;
    void ReaddObject(ColliderRec& rec);
    void UpdateStandalonePose(ColliderRec& rec);
    void WakeAround(const btCollisionObject& obj);
    bool LayersMeet(int a, int b) const { return (layerMask[a & 31] >> (b & 31)) & 1u; }
    bool ShouldPair(const RecBase& a, const RecBase& b) const;

    // Shapes (PhysicsShapes.cpp).
    btCollisionShape* BuildShape(ColliderRec& rec, Vec3 scale, bool forDynamicBody);
    void FreeShape(ColliderRec& rec);

    // Pairs and events (PhysicsEvents.cpp).
    void ScanPairs();
    void Observe(ColliderRec* ca, ColliderRec* cb, float minDistance, const btPersistentManifold* m);
    void Deliver();
    void ErasePair(uint64_t key);
    void EndPairsOf(ColliderRec& rec);
    ColliderRec* ColliderOfObject(const btCollisionObject* obj, int childIndex) const;
    bool SideActive(const ColliderRec& rec) const;
    void DeliverTrigger(ColliderRec* self, Handle<Collider> selfHandle, Collider& other, bool enter);
    void DeliverToSide(Handle<Collider> self, Handle<Collider> other, bool enter);
    void DeliverContact(const Event& e);
    void Deliver(Collision& collision, Handle<Collider> self, Handle<Collider> other);
    static uint64_t PairKey(uint32_t a, uint32_t b) {
        return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
    }

    bool QueryHitsTriggers(QueryTriggers q) const {
        return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && world.QueriesHitTriggers);
    }
};

// Conversions to and from Bullet's types, written so that this header needs none of them:
// ToBt<btVector3>(v), ToBt<btQuaternion>(q), ToVec3(btv), ToQuat(btq).
template <class T>
T ToBt(Vec3 v) {
    return T(v.x, v.y, v.z);
}
template <class T>
T ToBt(Quat q) {
    return T(q.x, q.y, q.z, q.w);
}
template <class V>
Vec3 ToVec3(const V& v) {
    return {v.x(), v.y(), v.z()};
}
template <class Q>
Quat ToQuat(const Q& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// Sum over a transform and its parents (up to, not including, `stop`) of versions and identities:
// it changes whenever anything in that chain moves, turns, scales or is re-parented.
uint64_t ChainKey(const Transform& t, const GameObject* stop);

}  // namespace bh::detail
