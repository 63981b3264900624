#pragma once
// What the renderer draws in one frame, gathered from the scene without touching OpenGL (so it is
// tested headless and measured on its own).
//
// Every active, enabled MeshRenderer on a layer the camera shows becomes one instance: its world
// matrix (the object's placement times its Size) and its material's colour. Instances are grouped
// into batches by shape (or mesh file), texture and surface motion, so one draw call covers every tile of
// every owner colour on one kind of mesh; colours travel per instance. Materials whose colour is not fully
// opaque go into separate, blended batches that cast no shadow.
//
// World-space texts (labels without a RectTransform: a price over a plot), billboards and
// particles are gathered in the same walk. HUD trees (roots with a Canvas) are skipped: the HUD
// draws them. The meshes below an enabled Outline go a second time into outline batches, after
// the blended ones.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Effects.h"
#include "platform/render/Mat4.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/ui/HudDraw.h"
#include "platform/ui/WorldTag.h"

namespace bh {

class Scene;
class Camera;
class Text;
class Texture;

struct RenderInstance {
    Mat4 Model;
    bh::Color Tint;
};
static_assert(sizeof(RenderInstance) == 20 * sizeof(float), "instances are uploaded as they are");

struct RenderBatch {
    PrimitiveShape Shape = PrimitiveShape::Box;
    std::string Mesh;  // a mesh file drawn instead of Shape (see MeshRenderer::Mesh)
    // Culling: 0 treats the mesh as filling the unit box; a mesh file's batch sets its own
    // bounding radius here.
    float MeshRadius = 0;
    const Texture* MainTexture = nullptr;  // null: plain colour
    bool Transparent = false;
    SurfaceMotion Surface = SurfaceMotion::Solid;
    size_t First = 0;  // range in RenderList::Instances
    size_t Count = 0;
    // An outline's batch (render/Outline.h): blended, drawn after everything else, casting no
    // shadow; its instances carry the outline's colour.
    OutlineMode Outline = OutlineMode::None;
};

struct RenderList {
    std::vector<RenderInstance> Instances;  // batch by batch
    std::vector<RenderBatch> Batches;       // opaque batches first
    std::vector<Particle> Billboards;       // billboards and particles
    std::vector<WorldLabel> Labels;
    std::vector<TagClearZone> TagClearZones;  // where the labels' tags fade (ui/WorldTag.h)
    // Bounds of every instance's origin (for fitting the shadow map); empty when min > max.
    Vec3 BoundsMin{1e30f, 1e30f, 1e30f};
    Vec3 BoundsMax{-1e30f, -1e30f, -1e30f};
};

// The volume a camera (or the sun's shadow box) sees, as six planes taken from its
// view-projection matrix (OpenGL clip space).
struct Frustum {
    float Planes[6][4] = {};  // a x + b y + c z + d >= 0 inside, (a, b, c) of unit length
    static Frustum FromMatrix(const Mat4& viewProjection);
    bool Touches(Vec3 centre, float radius) const;
};

// A bounding sphere of an instance's mesh: every primitive fits the unit box around the origin;
// a mesh file has its own radius, stretched by the largest scale.
inline float InstanceRadius(const Mat4& m, float meshRadius = 0) {
    auto sq = [&](int c) {
        return m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] + m.m[c * 4 + 2] * m.m[c * 4 + 2];
    };
    if (meshRadius > 0) return meshRadius * std::sqrt(std::max({sq(0), sq(1), sq(2)}));
    return 0.5f * std::sqrt(sq(0) + sq(1) + sq(2));
}

// Copies the instances of `list` whose bounds touch `frustum` into `instances`, batch by batch,
// into `batches` (ranges into `instances`; batches left empty are dropped). `opaqueOnly` skips
// blended batches and moving surfaces (the shadow pass).
void CullInstances(const RenderList& list, const Frustum& frustum, bool opaqueOnly,
                   std::vector<RenderInstance>& instances, std::vector<RenderBatch>& batches);

// Reuses the memory of an earlier frame's list. `cullingMask`: layers drawn, a bit per layer.
class RenderCollector {
  public:
    void Collect(const Scene& scene, int cullingMask, RenderList& out);
    // True gathers every renderer as its primitive Shape, batched as if no mesh file were named.
    void IgnoreMeshFiles(bool ignore) { ignoreMeshFiles_ = ignore; }

  private:
    struct Bucket {
        PrimitiveShape Shape;
        std::string Mesh;
        const Texture* MainTexture;
        bool Transparent;
        SurfaceMotion Surface;
        std::vector<RenderInstance> Items;
        OutlineMode Outline = OutlineMode::None;
    };
    // `outline`: the enabled outline the object lies under, if any.
    void Visit(const GameObject& object, const Mat4& parent, int cullingMask, const Outline* outline,
               RenderList& out);
    Bucket& BucketFor(PrimitiveShape shape, const std::string& mesh, const Texture* texture, bool transparent,
                      SurfaceMotion surface, OutlineMode outline = OutlineMode::None);

    std::vector<Bucket> buckets_;
    bool ignoreMeshFiles_ = false;
};

}  // namespace bh
