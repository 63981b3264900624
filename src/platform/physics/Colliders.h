#pragma once
// Colliders: the shapes of scene objects for contacts, triggers and queries.
//
// A collider belongs to the nearest enabled Rigidbody on its own object or above it; with none
// it is static. Static colliders and colliders of kinematic bodies follow their transforms.
// Shapes are sized in the object's local units and scaled by its world scale; Center offsets the
// shape in the object's local space. Shapes are aligned with their object.
//
// Colliders take part while enabled on an active object: one created on an inactive object, or
// disabled, does nothing until it is enabled on an active object. The editor fields may be
// written directly (applied at the world's next step) or through the setters (applied at once).
//
// A collider's layer is its object's layer. Queries test each collider's own layer; for contacts
// of a body, all its solid colliders use the layer of the body's object.

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

class Rigidbody;

namespace detail {
struct ColliderRec;
struct PhysicsImpl;

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

// Everything a collider's shape is built from; the world rebuilds a shape when it changes.
struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    bool trigger = false;
    int direction = 1;
    Vec3 center;
    Vec3 size;  // box: full size
    float radius = 0;
    float height = 0;
    const void* mesh = nullptr;  // identity of a mesh's data
    bool operator==(const ShapeDesc&) const = default;
};
}  // namespace detail

// A world-space box.
struct Bounds {
    Vec3 min;
    Vec3 max;
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool Contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

class Collider : public Component {
  public:
    Vec3 Center;
    bool IsTrigger = false;

    ~Collider() override;

    bool isTrigger() const { return IsTrigger; }
    void SetIsTrigger(bool trigger);
    Vec3 center() const { return Center; }
    void SetCenter(Vec3 c);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The object that stands for this collider in the game: its body's object, else its own.
    GameObject& bodyObject() const;
    // World-space bounding box as the world last placed it; empty (min = max = position) when the
    // collider is not in the world.
    Bounds bounds() const;

    bool CompareTag(std::string_view tag) const;

    void OnEnable() override;
    void OnDisable() override;
    uint8_t StepMask() const override { return 0; }

    virtual detail::ShapeDesc Describe() const = 0;

  protected:
    Collider() = default;
    Collider(const Collider& o) : Component(o), Center(o.Center), IsTrigger(o.IsTrigger) {}
    void ShapeChanged();  // a setter changed the shape: rebuild it now when in the world

  private:
    friend struct detail::PhysicsImpl;
    detail::ColliderRec* rec_ = nullptr;
};

// Cloning and naming for the concrete colliders, as Behaviour gives to game classes.
template <class Self>
class ColliderOf : public Collider {
  public:
    std::unique_ptr<Component> CloneComponent() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
    std::string TypeName() const override { return detail::Demangle(typeid(Self).name()); }
};

class BoxCollider : public ColliderOf<BoxCollider> {
  public:
    Vec3 Size{1, 1, 1};
    static constexpr auto Fields() {
        return std::tuple{Field{"Center", &BoxCollider::Center}, Field{"Size", &BoxCollider::Size},
                          Field{"IsTrigger", &BoxCollider::IsTrigger}};
    }
    Vec3 size() const { return Size; }
    void SetSize(Vec3 s);
    detail::ShapeDesc Describe() const override;
};

class SphereCollider : public ColliderOf<SphereCollider> {
  public:
    float Radius = 0.5f;
    static constexpr auto Fields() {
        return std::tuple{Field{"Center", &SphereCollider::Center}, Field{"Radius", &SphereCollider::Radius},
                          Field{"IsTrigger", &SphereCollider::IsTrigger}};
    }
    float radius() const { return Radius; }
    void SetRadius(float r);
    detail::ShapeDesc Describe() const override;
};

// A cylinder with hemispherical ends; Height is the full length, ends included.
class CapsuleCollider : public ColliderOf<CapsuleCollider> {
  public:
    float Radius = 0.5f;
    float Height = 2;
    int Direction = 1;  // the long axis: 0 x, 1 y, 2 z
    static constexpr auto Fields() {
        return std::tuple{
            Field{"Center", &CapsuleCollider::Center}, Field{"Radius", &CapsuleCollider::Radius},
            Field{"Height", &CapsuleCollider::Height}, Field{"Direction", &CapsuleCollider::Direction},
            Field{"IsTrigger", &CapsuleCollider::IsTrigger}};
    }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
    detail::ShapeDesc Describe() const override;
};

// Triangles in a mesh's local space: three indices per triangle.
struct CollisionMesh {
    std::vector<Vec3> Vertices;
    std::vector<uint32_t> Indices;
    // A closed box of the given full size centred on the origin (handy for tests and stand-ins).
    static std::shared_ptr<const CollisionMesh> Box(Vec3 size);
};

// Convex: the hull of the mesh's vertices, usable on any body. Not convex: the triangles
// themselves, for static colliders and kinematic bodies only; on a dynamic body the hull is used
// instead (reported once). Without a mesh, or with a mesh that has no usable triangles or
// vertices, the collider takes no part (reported once).
class MeshCollider : public ColliderOf<MeshCollider> {
  public:
    bool Convex = false;
    std::shared_ptr<const CollisionMesh> Mesh;
    static constexpr auto Fields() {
        return std::tuple{Field{"Convex", &MeshCollider::Convex},
                          Field{"IsTrigger", &MeshCollider::IsTrigger}};
    }
    void SetConvex(bool convex);
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
    detail::ShapeDesc Describe() const override;
};

}  // namespace bh
