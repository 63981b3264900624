/*
 * Checks how a scene's components become the lists that drawing works from. RenderCollector fills
 * a RenderList in which each batch is a range, First and Count, into one shared array of
 * instances, and CullInstances copies the visible part of it into a second pair of arrays. The
 * tests build objects through the fixture, collect, and then compare batches with instances, so
 * the order of batches and the tiling of their ranges matter as much as the counts. The last test
 * asks a particle effect for its particles at given times, without a collector or any frames.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Effects.h"
#include "platform/render/Outline.h"
#include "platform/render/RenderList.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WorldTag.h"

namespace bh {
namespace {

// The test framework builds a new fixture for each test, so every scene starts empty. Renderers
// hold plain pointers to the materials here, which a test may still change before it collects. The
// collector and the list stay the same over repeated collections within a test, so leftovers from
// an earlier pass would show up in the counts.
struct RenderListFixture : ::testing::Test {
    Scene scene;
    Material red{"Red", {1, 0, 0, 1}};
    Material blue{"Blue", {0, 0, 1, 1}};
    // The alpha of one half is what the tests rely on to get a blended batch.
    Material glass{"Glass", {1, 1, 1, 0.5f}};
    Texture skin{2, 2, "Skin"};
    // It has no texture until a test sets MainTexture. Until then it can share a batch with the
    // plain materials.
    Material skinned{"Skinned", {1, 1, 1, 1}};
    RenderCollector collector;
    RenderList list;

    // The position is local, so it is relative to the parent when one is given. The component
    // comes back by reference so that a test can set its Mesh, its Size or its enabled state
    // afterwards.
    MeshRenderer& Add(const char* name, PrimitiveShape shape, Material* m, GameObject* parent = nullptr,
                      Vec3 pos = {}) {
        GameObject& o = scene.CreateObject(name, parent);
        o.transform().SetLocalPosition(pos);
        auto& r = o.AddComponent<MeshRenderer>();
        r.Shape = shape;
        r.SharedMaterial = m;
        return r;
    }
    // A mask of -1 has all bits set and so lets every layer through.
    void Collect(int mask = -1) { collector.Collect(scene, mask, list); }
    // Adds up the batches instead of asking for the size of the instance array, so that a test can
    // compare the two.
    size_t Drawn() const {
        size_t n = 0;
        for (const RenderBatch& b : list.Batches) n += b.Count;
        return n;
    }
};

TEST_F(RenderListFixture, OneBatchPerShapeAndTextureWhateverTheColours) {
    skinned.MainTexture = &skin;
    // The colours alternate, which gives 250 of each, counted again further down.
    for (int i = 0; i < 500; ++i) Add("Tile", PrimitiveShape::Box, i % 2 ? &red : &blue);
    for (int i = 0; i < 50; ++i) Add("Soldier", PrimitiveShape::Capsule, &red);
    Add("Commander", PrimitiveShape::Capsule, &skinned);
    Add("Window", PrimitiveShape::Box, &glass);
    for (int i = 0; i < 3; ++i)
        Add("Stone", PrimitiveShape::Sphere, i % 2 ? &red : &blue).Mesh = "meshes/Rock.obj";
    Collect();
    // Boxes, capsules, textured capsules, rocks, and the blended box last.
    ASSERT_EQ(list.Batches.size(), 5u);
    // 500 boxes, 50 capsules, 1 commander, 1 window and 3 stones make 555.
    EXPECT_EQ(Drawn(), 555u);
    EXPECT_EQ(list.Instances.size(), 555u);
    int rockBatches = 0;
    for (const RenderBatch& b : list.Batches)
        if (b.Mesh == "meshes/Rock.obj") {
            // The stones have two colours and the sphere shape, yet the mesh file they name puts
            // them all in one batch.
            ++rockBatches;
            EXPECT_EQ(b.Count, 3u);
        }
    EXPECT_EQ(rockBatches, 1);
    EXPECT_TRUE(list.Batches.back().Transparent);
    for (size_t i = 0; i + 1 < list.Batches.size(); ++i) EXPECT_FALSE(list.Batches[i].Transparent);
    int reds = 0, blues = 0;
    for (const RenderBatch& b : list.Batches) {
        // The window is a box too, so the blended batch has to be left out for the count of 500 to
        // hold.
        if (b.Shape == PrimitiveShape::Box && !b.Transparent) {
            EXPECT_EQ(b.Count, 500u);
            for (size_t i = b.First; i < b.First + b.Count; ++i) {
                // Each comparison adds 0 or 1. Colour belongs to the instance, which is why it
                // does not split the batch.
                reds += list.Instances[i].Tint == red.Color;
                blues += list.Instances[i].Tint == blue.Color;
            }
        }
        if (b.MainTexture) {
            EXPECT_EQ(b.MainTexture, &skin);
        }
    }
    EXPECT_EQ(reds, 250);
    EXPECT_EQ(blues, 250);
    // Ranges tile the instance array without gaps.
    size_t next = 0;
    // Each batch must begin where the one before ended. Together with the equal totals above, this
    // means every instance belongs to exactly one batch.
    for (const RenderBatch& b : list.Batches) {
        EXPECT_EQ(b.First, next);
        next += b.Count;
    }
}

TEST_F(RenderListFixture, SkipsHiddenDisabledCulledAndHudObjects) {
    Add("Shown", PrimitiveShape::Box, &red);
    Add("Disabled", PrimitiveShape::Box, &red).SetEnabled(false);
    GameObject& parent = scene.CreateObject("Inactive parent");
    Add("Child of inactive", PrimitiveShape::Box, &red, &parent);
    // The child itself stays active, so it must be skipped because of its parent.
    parent.SetActive(false);
    Add("On layer 9", PrimitiveShape::Box, &red).gameObject().SetLayer(9);
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    Add("Under the HUD", PrimitiveShape::Box, &red, &canvas);
    // The mask has every bit except bit 9, which leaves only the first box.
    Collect(~(1 << 9));
    EXPECT_EQ(Drawn(), 1u);
    Collect(-1);
    EXPECT_EQ(Drawn(), 2u) << "the layer-9 box shows once the camera's mask has layer 9";
    // A renderer without a material draws white rather than vanishing.
    Add("Bare", PrimitiveShape::Sphere, nullptr);
    Collect();
    EXPECT_EQ(Drawn(), 3u);
}

TEST_F(RenderListFixture, WorldMatrixCarriesParentsAndSize) {
    GameObject& island = scene.CreateObject("Island");
    island.transform().SetLocalPosition({10, 0, 0});
    island.transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    island.transform().SetLocalScale({2, 2, 2});
    MeshRenderer& tile = Add("Tile", PrimitiveShape::Box, &red, &island, {1, 0, 0});
    // Size stretches the unit box before the object's own transform applies, so the corner (0.5,
    // 0.5, 0.5) becomes (0.5, 0.25, 1.5).
    tile.Size = {1, 0.5f, 3};
    Collect();
    ASSERT_EQ(list.Instances.size(), 1u);
    const Mat4& m = list.Instances[0].Model;
    // The corner (0.5, 0.5, 0.5) of the unit box goes where the transforms say.
    Vec3 expected =
        island.transform().TransformPoint(tile.transform().localPosition() + Vec3{0.5f, 0.25f, 1.5f});
    // In the island's space the corner lies at (1.5, 0.25, 1.5). The island doubles that to (3,
    // 0.5, 3), turns it about y and moves it by 10 along x. Adding the tile's position is enough
    // because the tile has no rotation or scale of its own.
    Vec3 got = m.TransformPoint({0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(got.x, expected.x, 1e-4f);
    EXPECT_NEAR(got.y, expected.y, 1e-4f);
    EXPECT_NEAR(got.z, expected.z, 1e-4f);
    // Moving the parent moves the drawing next frame.
    island.transform().SetLocalPosition({0, 5, 0});
    // The reference m points into the old instances, so the list is read anew after this. The tile
    // sits at height 0 in the island and turning about y keeps it there, which leaves the island's
    // 5.
    Collect();
    EXPECT_NEAR(list.Instances[0].Model.Translation().y, 5, 1e-4f);
}

TEST_F(RenderListFixture, GathersBillboardsParticlesAndWorldTexts) {
    GameObject& glow = scene.CreateObject("Glow");
    glow.transform().SetPosition({1, 2, 3});
    glow.AddComponent<Billboard>().Size = 2;
    GameObject& price = scene.CreateObject("Price");
    price.AddComponent<Text>().Value = "100";
    scene.CreateObject("Empty label").AddComponent<Text>();
    GameObject& fx = scene.CreateObject("FX");
    auto& p = fx.AddComponent<ParticleEffect>();
    p.Count = 8;
    p.Duration = 0;  // a burst: all at once
    Collect();
    ASSERT_EQ(list.Labels.size(), 1u) << "empty labels are not drawn";
    EXPECT_EQ(list.Labels[0].Label->Value, "100");
    // One billboard from the glow and eight from the burst. The checks on entry 0 also need the
    // component's billboard to come before the particles.
    ASSERT_EQ(list.Billboards.size(), 1u + 8u);
    EXPECT_EQ(list.Billboards[0].Position, (Vec3{1, 2, 3}));
    EXPECT_EQ(list.Billboards[0].Size, 2);
    EXPECT_EQ(list.Labels[0].Tag, nullptr) << "a plain label has no tag";
    auto& tag = price.AddComponent<WorldTag>();
    // The tag was added after the first pass, so the list has to be collected again before the
    // label can carry it.
    Collect();
    ASSERT_EQ(list.Labels.size(), 1u);
    EXPECT_EQ(list.Labels[0].Tag, &tag) << "a label travels with the tag on its object";
}

TEST_F(RenderListFixture, AnOutlineDrawsItsMeshesAgainLastInItsColourOnlyWhileOn) {
    GameObject& commander = scene.CreateObject("Commander");
    Add("Body", PrimitiveShape::Capsule, &red, &commander);
    Add("Hat", PrimitiveShape::Cylinder, &skinned, &commander);
    Add("Glass", PrimitiveShape::Box, &glass);
    Add("Wall", PrimitiveShape::Box, &blue);
    auto& outline = commander.AddComponent<Outline>();
    outline.OutlineColor = {1, 0.2f, 0.2f, 0.8f};
    // Being enabled and having a mode are separate switches, and the outline shows only when both
    // are on.
    struct Case {
        bool on;
        OutlineMode mode;
    } cases[] = {{false, OutlineMode::Hidden},
                 {true, OutlineMode::None},
                 {true, OutlineMode::Hidden},
                 {true, OutlineMode::Visible}};
    for (const Case& c : cases) {
        outline.SetEnabled(c.on);
        outline.Mode = c.mode;
        Collect();
        size_t outlined = 0;
        // The flag seenOutline stays set once an outline batch has passed, so any ordinary batch
        // after it turns afterOthers false. The glass is blended as well and must still come
        // first.
        bool afterOthers = true, seenOutline = false;
        for (const RenderBatch& b : list.Batches) {
            if (b.Outline == OutlineMode::None) {
                afterOthers = afterOthers && !seenOutline;
                continue;
            }
            seenOutline = true;
            EXPECT_EQ(b.Outline, c.mode);
            EXPECT_TRUE(b.Transparent) << "blended, and so casting no shadow";
            for (size_t i = b.First; i < b.First + b.Count; ++i)
                EXPECT_EQ(list.Instances[i].Tint, outline.OutlineColor);
            outlined += b.Count;
        }
        const bool shows = c.on && c.mode != OutlineMode::None;
        EXPECT_EQ(outlined, shows ? 2u : 0u) << "the body and the hat, not the wall nor the glass";
        EXPECT_TRUE(afterOthers) << "outlines come after every other batch";
        // The four renderers are drawn in every case, and outlines come on top of them: 6
        // instances when shown, otherwise 4.
        EXPECT_EQ(Drawn(), 4u + outlined);
    }
}

TEST_F(RenderListFixture, CullingKeepsWhatTheCameraCanSee) {
    // A camera at the origin looking along +z, 60 degrees high, square screen.
    const Mat4 viewProj = Mat4::Perspective(60, 1, 0.3f, 100) * Mat4::View({0, 0, 0}, Quat::Identity());
    const Frustum f = Frustum::FromMatrix(viewProj);
    Add("Ahead", PrimitiveShape::Box, &red, nullptr, {0, 0, 10});
    Add("Behind", PrimitiveShape::Box, &red, nullptr, {0, 0, -10});
    // At a depth of 10 the view reaches 10 times the tangent of 30 degrees to each side, about
    // 5.8, so -50 is well outside. The wall below is centred at -20 but is 40 wide, so its edge
    // reaches x = 0.
    Add("Far left", PrimitiveShape::Box, &red, nullptr, {-50, 0, 10});
    Add("Beyond the far clip", PrimitiveShape::Box, &red, nullptr, {0, 0, 150});
    // Its centre is off to the side but its size reaches into the view.
    Add("Wide wall", PrimitiveShape::Box, &blue, nullptr, {-20, 0, 10}).Size = {40, 1, 1};
    Add("Glass ahead", PrimitiveShape::Box, &glass, nullptr, {0, 1, 10});
    Collect();
    std::vector<RenderInstance> kept;
    std::vector<RenderBatch> batches;
    CullInstances(list, f, false, kept, batches);
    // The box ahead, the wall and the glass remain. Red and blue share a batch, so only the
    // blending makes a second one.
    EXPECT_EQ(kept.size(), 3u);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].Count, 2u) << "the box ahead and the wall";
    EXPECT_TRUE(batches[1].Transparent);
    // The same two vectors are passed again, so the smaller counts also show that the old contents
    // were replaced.
    CullInstances(list, f, true, kept, batches);
    EXPECT_EQ(kept.size(), 2u) << "blended things cast no shadow";
    EXPECT_EQ(batches.size(), 1u);
}

// The sea and the surf move in the shader: they batch apart from still things of the same mesh,
// and cast no shadow. Drawn as shapes (the benchmark's comparison), mesh files batch with their
// shape again.
TEST_F(RenderListFixture, MovingSurfacesBatchApartAndCastNoShadow) {
    // The sea has full alpha and the same box shape as the plot, so only its Surface can keep the
    // two in separate batches.
    Material sea{"Sea", {0, 0, 1, 1}};
    sea.Surface = SurfaceMotion::Water;
    Material surf{"Surf", {1, 1, 1, 0.8f}};
    surf.Surface = SurfaceMotion::Foam;
    Add("Plot", PrimitiveShape::Box, &red, nullptr, {0, 0, 10});
    Add("Sea", PrimitiveShape::Box, &sea, nullptr, {0, -1, 10});
    Add("Surf", PrimitiveShape::Box, &surf, nullptr, {0, -1, 12});
    Add("Stone", PrimitiveShape::Box, &blue, nullptr, {1, 0, 10}).Mesh = "models/Stone.obj";
    Collect();
    ASSERT_EQ(list.Batches.size(), 4u);
    int water = 0, foam = 0;
    for (const RenderBatch& b : list.Batches) {
        water += b.Surface == SurfaceMotion::Water;
        foam += b.Surface == SurfaceMotion::Foam;
        if (b.Surface == SurfaceMotion::Foam) {
            EXPECT_TRUE(b.Transparent);
        }
    }
    EXPECT_EQ(water, 1);
    EXPECT_EQ(foam, 1);

    const Mat4 viewProj = Mat4::Perspective(60, 1, 0.3f, 100) * Mat4::View({0, 0, 0}, Quat::Identity());
    std::vector<RenderInstance> kept;
    std::vector<RenderBatch> batches;
    CullInstances(list, Frustum::FromMatrix(viewProj), true, kept, batches);
    // The surf would be left out for its blending alone. The sea is opaque, so its absence shows
    // that motion by itself rules out a shadow.
    ASSERT_EQ(batches.size(), 2u) << "the plot and the stone cast shadows; the sea and the surf do not";
    for (const RenderBatch& b : batches) EXPECT_EQ(b.Surface, SurfaceMotion::Solid);

    // The stone never had a shape set besides the box, so without its file it falls into the same
    // batch as the plot. The sea and the surf stay apart.
    collector.IgnoreMeshFiles(true);
    Collect();
    ASSERT_EQ(list.Batches.size(), 3u) << "the stone joins the plot's boxes";
    EXPECT_TRUE(list.Batches[0].Mesh.empty());
    EXPECT_EQ(list.Batches[0].Count, 2u);
}

// Effects: placed by their emission time, spread without random numbers, gone after their life.
TEST(ParticleEffects, BurstRisesSpreadsFadesAndEnds) {
    Scene scene;
    GameObject& o = scene.CreateObject("FX");
    o.transform().SetPosition({0, 1, 0});
    auto& p = o.AddComponent<ParticleEffect>();
    p.Count = 12;
    // With no duration all twelve leave at time 0, and without gravity they fly straight, so
    // distance is simply speed times time.
    p.Duration = 0;
    p.Lifetime = 1;
    p.Gravity = 0;
    p.SpreadAngle = 30;
    std::vector<Particle> at0, at05, at2;
    // Time is an argument, so any moment can be asked for directly: the start, halfway through the
    // life of 1, and after its end.
    p.ParticlesAt(0.0, at0);
    p.ParticlesAt(0.5, at05);
    p.ParticlesAt(2.0, at2);
    ASSERT_EQ(at0.size(), 12u);
    ASSERT_EQ(at05.size(), 12u);
    EXPECT_TRUE(at2.empty());
    for (size_t i = 0; i < at05.size(); ++i) {
        Vec3 d = at05[i].Position - Vec3{0, 1, 0};
        EXPECT_NEAR(d.Length(), p.StartSpeed * 0.5f, 1e-3f);
        // Inside the 30-degree cone around up.
        EXPECT_GE(d.Normalized().y, std::cos(30 * kDeg2Rad) - 1e-4f);
        // The same index is taken to mean the same particle at both times, which lets its fading
        // and shrinking be compared.
        EXPECT_LT(at05[i].Tint.a, at0[i].Tint.a);
        EXPECT_LT(at05[i].Size, at0[i].Size);
    }
    // Not all in one direction.
    EXPECT_GT(Distance(at05[0].Position, at05[5].Position), 0.1f);
    // The same call twice gives the same particles: nothing random.
    std::vector<Particle> again;
    p.ParticlesAt(0.5, again);
    EXPECT_EQ(again[3].Position, at05[3].Position);
    // A loop keeps going; a stopped effect shows nothing.
    p.Loop = true;
    // A loop needs a real duration to repeat, and 100.2 lies many rounds after the first emission.
    p.Duration = 0.5f;
    std::vector<Particle> late;
    p.ParticlesAt(100.2, late);
    EXPECT_FALSE(late.empty());
    p.Stop();
    // Emptied so that whatever it holds afterwards can only come from the call made after Stop().
    late.clear();
    p.ParticlesAt(100.2, late);
    EXPECT_TRUE(late.empty());
    EXPECT_FALSE(p.isPlaying());
}

}  // namespace
}  // namespace bh
