/*
 * Walks the scene tree and flattens its enabled visual components into lists, then trims those
 * lists to what one view can see. Collect empties the output and sends Visit down from each root,
 * carrying the parent's matrix and the outline in force; Visit puts instances into buckets, found
 * by BucketFor, and Collect lays the buckets end to end as batches. CullInstances works on a
 * finished list, with planes from Frustum::FromMatrix, and writes surviving instances with batch
 * ranges of their own. Buckets outlive a call so that their storage is reused.
 */
#include "platform/render/RenderList.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WorldTag.h"

namespace bh {

// The reference points into buckets_, so a later call that appends a bucket may leave it dangling;
// finish with one bucket before asking for the next.
RenderCollector::Bucket& RenderCollector::BucketFor(PrimitiveShape shape, const std::string& mesh,
                                                    const Texture* texture, bool transparent,
                                                    SurfaceMotion surface, OutlineMode outline) {
    // A level has a handful of mesh and texture pairs: a short linear search beats hashing.
    for (Bucket& b : buckets_)
        if (b.Shape == shape && b.MainTexture == texture && b.Transparent == transparent &&
            b.Surface == surface && b.Outline == outline && b.Mesh == mesh)
            return b;
    buckets_.push_back({shape, mesh, texture, transparent, surface, {}, outline});
    return buckets_.back();
}

// `outline` is a by-value pointer, so replacing it here affects this object and its subtree while
// siblings keep the parent's. The caller has already checked that the object is active.
void RenderCollector::Visit(const GameObject& o, const Mat4& parent, int mask, const Outline* outline,
                            RenderList& out) {
    const Transform& t = o.transform();
    const Mat4 world = parent * Mat4::Trs(t.localPosition(), t.localRotation(), t.localScale());
    // A mask of 5 (binary 101) shows layers 0 and 2, and -1 shows all 32. A masked-out layer hides
    // only this object's own components: its children are still visited and tested by their own
    // layers.
    const bool shown = (static_cast<uint32_t>(mask) >> o.layer()) & 1u;
    // Done in a loop of its own so that the outline also covers a MeshRenderer listed before it.
    // An enabled Outline with Mode None replaces an inherited one and so turns the effect off for
    // this subtree.
    for (const auto& c : o.components())
        if (typeid(*c) == typeid(Outline) && c->enabled()) outline = static_cast<const Outline*>(c.get());
    if (shown) {
        for (const auto& c : o.components()) {
            const Component* comp = c.get();
            // Exact type tests: cheaper than dynamic_cast on every component of a large level.
            const std::type_info& type = typeid(*comp);
            if (type == typeid(MeshRenderer)) {
                const auto* r = static_cast<const MeshRenderer*>(comp);
                if (!r->enabled()) continue;
                const Material* m = r->SharedMaterial.Get();
                bh::Color tint = m ? m->Color : bh::Color::White();
                const Texture* tex = m ? m->MainTexture.Get() : nullptr;
                // A named empty string lets the conditional below yield a reference instead of
                // copying the mesh name for each renderer.
                static const std::string kNoMesh;
                Bucket& b = BucketFor(r->Shape, ignoreMeshFiles_ ? kNoMesh : r->Mesh, tex, tint.a < 0.999f,
                                      m ? m->Surface : SurfaceMotion::Solid);
                // Filled before the outline's bucket is looked up, because that lookup may grow
                // buckets_ and invalidate `b`.
                b.Items.push_back({world.ScaledColumns(r->Size), tint});
                if (outline && outline->Mode != OutlineMode::None) {
                    // A visible rim is the mesh grown a little, drawn from inside; a hidden
                    // outline is the mesh itself where it lies behind something.
                    const float grow = outline->Mode == OutlineMode::Visible
                                           ? 1.0f + std::max(0.0f, outline->OutlineWidth) * 0.01f
                                           : 1.0f;
                    // The outline is a second instance without texture, marked transparent so that
                    // it blends and casts no shadow. A width of 2 grows a visible rim by 1 + 2 *
                    // 0.01 = 1.02; a negative width counts as 0.
                    BucketFor(r->Shape, ignoreMeshFiles_ ? kNoMesh : r->Mesh, nullptr, true,
                              SurfaceMotion::Solid, outline->Mode)
                        .Items.push_back({world.ScaledColumns(r->Size * grow), outline->OutlineColor});
                }
                // Only the origin widens the bounds, not the mesh's extent, and only mesh
                // renderers take part.
                Vec3 p = world.Translation();
                out.BoundsMin = {std::min(out.BoundsMin.x, p.x), std::min(out.BoundsMin.y, p.y),
                                 std::min(out.BoundsMin.z, p.z)};
                out.BoundsMax = {std::max(out.BoundsMax.x, p.x), std::max(out.BoundsMax.y, p.y),
                                 std::max(out.BoundsMax.z, p.z)};
            } else if (type == typeid(Billboard)) {
                const auto* b = static_cast<const Billboard*>(comp);
                if (b->enabled()) out.Billboards.push_back({world.Translation(), b->Size, b->Tint});
            } else if (type == typeid(ParticleEffect)) {
                const auto* p = static_cast<const ParticleEffect*>(comp);
                if (p->enabled()) p->Particles(out.Billboards);
            } else if (type == typeid(Text)) {
                const auto* label = static_cast<const Text*>(comp);
                if (label->enabled() && !label->Value.empty())
                    out.Labels.push_back({label, world.Translation(), o.GetComponent<WorldTag>(), &o});
            } else if (type == typeid(TagClearance)) {
                const auto* clear = static_cast<const TagClearance*>(comp);
                if (clear->enabled())
                    out.TagClearZones.push_back(
                        {world.TransformPoint(clear->Offset), clear->Radius, clear->TagOpacity, &o});
            }
        }
    }
    for (const GameObject* child : t.children())
        if (child->activeSelf()) Visit(*child, world, mask, outline, out);
}

Frustum Frustum::FromMatrix(const Mat4& vp) {
    Frustum f;
    // Rows of the matrix: left = w + x, right = w - x, and so on (Gribb and Hartmann).
    auto row = [&](int r, int k) { return vp.at(r, k); };
    // Planes come in pairs per axis: i = 0 gives w + x (left), i = 1 gives w - x (right), and so
    // on up to i = 5, w - z (far).
    for (int i = 0; i < 6; ++i) {
        int axis = i / 2;
        float sign = i % 2 ? -1.0f : 1.0f;
        float n[4];
        for (int k = 0; k < 4; ++k) n[k] = row(3, k) + sign * row(axis, k);
        // Dividing by the normal's length turns the plane's value into a distance, which Touches
        // compares with a radius. A zero normal is left unscaled to avoid dividing by zero.
        float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 4; ++k) f.Planes[i][k] = len > 0 ? n[k] / len : n[k];
    }
    return f;
}

// A sphere is rejected only when it lies wholly behind one plane: with radius 0.5 a distance of
// -0.4 stays and -0.6 goes. Near the frustum's corners a sphere just outside can still pass, which
// costs a draw but loses nothing visible.
bool Frustum::Touches(Vec3 c, float r) const {
    for (const auto& p : Planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

void CullInstances(const RenderList& list, const Frustum& frustum, bool opaqueOnly,
                   std::vector<RenderInstance>& instances, std::vector<RenderBatch>& batches) {
    instances.clear();
    batches.clear();
    for (const RenderBatch& b : list.Batches) {
        if (opaqueOnly && (b.Transparent || b.Surface != SurfaceMotion::Solid)) continue;
        // The copy keeps the shape, texture and other keys; only First and Count are rewritten to
        // index `instances`.
        RenderBatch kept = b;
        kept.First = instances.size();
        for (size_t i = b.First; i < b.First + b.Count; ++i) {
            const RenderInstance& in = list.Instances[i];
            if (frustum.Touches(in.Model.Translation(), InstanceRadius(in.Model, b.MeshRadius)))
                instances.push_back(in);
        }
        kept.Count = instances.size() - kept.First;
        if (kept.Count) batches.push_back(kept);
    }
}

void RenderCollector::Collect(const Scene& scene, int mask, RenderList& out) {
    out.Instances.clear();
    out.Batches.clear();
    out.Billboards.clear();
    out.Labels.clear();
    out.TagClearZones.clear();
    out.BoundsMin = {1e30f, 1e30f, 1e30f};
    out.BoundsMax = {-1e30f, -1e30f, -1e30f};
    // Clearing keeps each vector's capacity, so a steady scene settles into few allocations.
    for (Bucket& b : buckets_) b.Items.clear();

    // The HUD test looks at roots only; a Canvas deeper in a tree does not stop the walk.
    for (const GameObject* root : scene.Roots()) {
        if (!root->activeSelf() || root->GetComponent<Canvas>() || root->GetComponent<RectTransform>())
            continue;
        Visit(*root, Mat4{}, mask, nullptr, out);
    }

    // Opaque first, then blended, then outlines; empty buckets are kept for the next frame but not
    // listed.
    for (int pass = 0; pass < 3; ++pass) {
        // The renderer switches blending on at the first transparent batch and leaves it on for
        // the rest of its loop, so this order must hold.
        for (Bucket& b : buckets_) {
            const int order = b.Outline != OutlineMode::None ? 2 : b.Transparent ? 1 : 0;
            if (b.Items.empty() || order != pass) continue;
            // First is read before the items are appended: an opaque bucket of 3 and a blended one
            // of 2 get the ranges 0..2 and 3..4. The literal 0 is the mesh radius, which the
            // renderer fills in later for mesh files.
            out.Batches.push_back({b.Shape, b.Mesh, 0, b.MainTexture, b.Transparent, b.Surface,
                                   out.Instances.size(), b.Items.size(), b.Outline});
            out.Instances.insert(out.Instances.end(), b.Items.begin(), b.Items.end());
        }
    }
    // A texture that went away leaves a bucket keyed by a stale pointer; drop empty ones now and
    // then so they cannot pile up.
    if (buckets_.size() > 64) std::erase_if(buckets_, [](const Bucket& b) { return b.Items.empty(); });
}

}  // namespace bh
