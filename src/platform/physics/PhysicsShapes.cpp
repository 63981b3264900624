// Bullet shapes from collider descriptions, sized by the object's world scale.

#include <algorithm>
#include <cmath>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace bh::detail {

namespace {

constexpr float kMinExtent = 1e-3f;  // a collider scaled to nothing still needs a valid shape

// Lets negative box sizes and scales count by magnitude, since Bullet expects positive half
// extents.
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

void Report(const Collider& c, const std::string& what) {
    // The key joins object name and message, so two objects of the same name with the same problem
    // share one key, while a second problem on one object has its own.
    std::string name = c.gameObject().name();
    log::Once("physics:mesh:" + name + ":" + what, log::Level::Warning,
              "MeshCollider on \"" + name + "\": " + what);
}

// Checks the mesh once per build; a bad mesh is reported and takes no part.
bool UsableMesh(const Collider& c, const CollisionMesh* m, bool needTriangles) {
    if (!m) {
        Report(c, "no mesh; the collider takes no part");
        return false;
    }
    if (m->Vertices.empty()) {
        Report(c, "the mesh has no vertices; the collider takes no part");
        return false;
    }
    // A single NaN or infinity would spoil the shape's bounds, and with them the broadphase.
    for (const Vec3& v : m->Vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            Report(c, "the mesh has a vertex that is not a finite number; the collider takes no part");
            return false;
        }
    // A hull is made from the vertices alone, so its indices are not looked at.
    if (!needTriangles) return true;
    if (m->Indices.size() < 3 || m->Indices.size() % 3 != 0) {
        Report(c, "the mesh has " + std::to_string(m->Indices.size()) +
                      " triangle indices, not a positive multiple of 3; the collider takes no part");
        return false;
    }
    // Bullet reads the vertex array through these indices without checking them, so one that is
    // too large would read past its end.
    for (uint32_t i : m->Indices)
        if (i >= m->Vertices.size()) {
            Report(c, "triangle index " + std::to_string(i) + " is out of range (" +
                          std::to_string(m->Vertices.size()) + " vertices); the collider takes no part");
            return false;
        }
    return true;
}

}  // namespace

// The caller owns the returned shape and releases it through FreeShape, along with the mesh data
// kept in the record. Null means that the collider has no usable shape.
btCollisionShape* PhysicsImpl::BuildShape(ColliderRec& r, Vec3 scale, bool forDynamicBody) {
    const ShapeDesc& d = r.desc;
    Vec3 s = Abs(scale);
    switch (d.kind) {
        case ShapeKind::Box: {
            // Bullet wants half extents: size 2 at scale 3 gives 3.
            Vec3 h = Scale(Abs(d.size), s) * 0.5f;
            h = {std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)};
            auto* box = new btBoxShape(ToBt<btVector3>(h));
            // The margin sits inside the box; small boxes need a small one.
            box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
            return box;
        }
        case ShapeKind::Sphere: {
            // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 2, 3)
            // becomes 1.5.
            float radius = std::max(std::fabs(d.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
            return new btSphereShape(radius);
        }
        case ShapeKind::Capsule: {
            // 0, 1 and 2 are X, Y and Z. The scale along that axis stretches the height; the
            // larger of the other two widens the radius.
            int axis = std::clamp(d.direction, 0, 2);
            float along = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
            float across =
                axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
            float radius = std::max(std::fabs(d.radius) * across, kMinExtent);
            // Bullet's capsule height leaves out the two round caps. Height 2 with radius 0.5
            // leaves a cylinder of 1; height 0.8 leaves 0, which is a plain sphere.
            float cylinder = std::max(0.0f, std::fabs(d.height) * along - 2 * radius);
            if (axis == 0) return new btCapsuleShapeX(radius, cylinder);
            if (axis == 2) return new btCapsuleShapeZ(radius, cylinder);
            return new btCapsuleShape(radius, cylinder);
        }
        case ShapeKind::ConvexMesh:
        case ShapeKind::TriangleMesh: {
            const auto& mc = static_cast<const MeshCollider&>(*r.component);
            r.mesh = mc.Mesh;
            // Bullet does not simulate a triangle mesh as a moving dynamic body, so a dynamic body
            // gets the hull in either case.
            bool hull = d.kind == ShapeKind::ConvexMesh || forDynamicBody;
            if (!UsableMesh(mc, r.mesh.get(), !hull)) return nullptr;
            if (d.kind == ShapeKind::TriangleMesh && forDynamicBody)
                Report(mc,
                       "a mesh that is not convex cannot move as a dynamic body; its hull is used instead");
            const CollisionMesh& m = *r.mesh;
            if (hull) {
                auto* shape = new btConvexHullShape();
                // The false puts off the bounds update per point; recalcLocalAabb does it once
                // after the loop.
                for (const Vec3& v : m.Vertices) shape->addPoint(ToBt<btVector3>(Scale(v, s)), false);
                shape->recalcLocalAabb();
                shape->optimizeConvexHull();
                shape->setMargin(0.01f);
                return shape;
            }
            // Bullet keeps pointers into meshVertices and meshIndices instead of copying them.
            // Both must stay unchanged until the shape is deleted.
            r.meshVertices.clear();
            r.meshVertices.reserve(m.Vertices.size() * 3);
            for (const Vec3& v : m.Vertices) {
                Vec3 p = Scale(v, s);
                r.meshVertices.insert(r.meshVertices.end(), {p.x, p.y, p.z});
            }
            r.meshIndices.assign(m.Indices.begin(), m.Indices.end());
            // Counts are in triangles and vertices, strides in bytes: 6 indices make 2 triangles,
            // each 3 ints apart.
            r.meshArray = new btTriangleIndexVertexArray(
                static_cast<int>(r.meshIndices.size() / 3), r.meshIndices.data(), 3 * sizeof(int),
                static_cast<int>(m.Vertices.size()), r.meshVertices.data(), 3 * sizeof(float));
            return new btBvhTriangleMeshShape(r.meshArray, true);
        }
    }
    return nullptr;
}

// The order runs from user to used: the shape refers to meshArray, which refers to the two
// vectors. Null members are fine, so it also serves a record that got no shape. No Bullet object
// may still hold the shape by now.
void PhysicsImpl::FreeShape(ColliderRec& r) {
    delete r.shape;
    r.shape = nullptr;
    delete r.meshArray;
    r.meshArray = nullptr;
    r.meshVertices.clear();
    r.meshIndices.clear();
    r.mesh.reset();
}

}  // namespace bh::detail
