#pragma once
// Triangle meshes for the primitive shapes the renderers draw. Each shape fits the unit box
// (-0.5..0.5 on every axis) so that a MeshRenderer's Size scales it to its extent:
//   Box      the unit cube
//   Cylinder axis along y, diameter 1, height 1
//   Sphere   diameter 1
//   Capsule  axis along y; made for a 1 x 2 x 1 size, where its caps become true half-spheres
//   Cone     base of diameter 1 at y = -0.5, apex at y = +0.5
//   Plane    1 x 1 in x and z at y = 0, facing up
// Triangles wind counter-clockwise seen from outside; normals point outward.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

namespace bh {

struct MeshVertex {
    Vec3 Position;
    Vec3 Normal;
    Vec2 Uv;
    // Multiplies the material's colour: a mesh file paints its parts in its own colours (OBJ's
    // "v x y z r g b"), so a whole market is one instance in one draw call.
    bh::Color Tint = bh::Color::White();
};

struct MeshData {
    std::vector<MeshVertex> Vertices;
    std::vector<uint32_t> Indices;  // three per triangle
};

// Low-poly on purpose: the game's look is faceted, and thousands of tiles stay cheap.
MeshData MakePrimitiveMesh(PrimitiveShape shape);
// Mesh files: Wavefront OBJ, triangulated on reading, in the file's own units. Faces without
// normals get flat ones; faces without texture coordinates get (0, 0); vertices without a colour
// are white. Files larger than kMaxMeshFileBytes are refused, and so are numbers that are not
// finite and colours outside 0..1. On failure returns false and says why in `error` (the caller
// names the file).
constexpr size_t kMaxMeshFileBytes = 16u << 20;
bool LoadObjMesh(const std::filesystem::path& file, MeshData& out, std::string* error);
// The radius of the smallest sphere around the origin that holds every vertex.
float MeshRadius(const MeshData& mesh);

// A camera-facing quad of side 1 centred on the origin, in the xy plane (billboards).
MeshData MakeQuadMesh();

}  // namespace bh
