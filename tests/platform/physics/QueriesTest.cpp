// Ray casts (also from a screen point through the camera) and box overlaps.

#include <algorithm>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/physics/PhysicsTestSupport.h"

namespace bh {
namespace {

using namespace test;

std::set<std::string> Names(const std::vector<Collider*>& found) {
    std::set<std::string> names;
    for (Collider* c : found) names.insert(c->gameObject().name());
    return names;
}

TEST(PhysicsQueries, RaycastHitsOnlyTheMaskedLayers) {
    Scene scene;
    GameObject& near = StaticBox(scene, "Near", {0, 0, 5}, {1, 1, 1});
    near.SetLayer(3);
    GameObject& far = StaticBox(scene, "Far", {0, 0, 10}, {1, 1, 1});
    far.SetLayer(5);
    GameObject& mist = StaticBox(scene, "Mist", {0, 0, 2}, {1, 1, 1}, true);
    mist.SetLayer(3);
    auto& world = PhysicsWorld::Of(scene);
    Ray ray{{0, 0, 0}, {0, 0, 1}};

    struct Case {
        const char* name;
        float maxDistance;
        int mask;
        QueryTriggers triggers;
        const char* expected;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {"everything, triggers by default", kInfiniteDistance, kAllLayers, QueryTriggers::UseGlobal, "Mist",
         1.5f},
        {"everything solid", kInfiniteDistance, kAllLayers, QueryTriggers::Ignore, "Near", 4.5f},
        {"the far layer only", kInfiniteDistance, 1 << 5, QueryTriggers::UseGlobal, "Far", 9.5f},
        {"a layer nobody is on", kInfiniteDistance, 1 << 7, QueryTriggers::UseGlobal, nullptr, 0},
        {"too short to reach", 4.0f, 1 << 3, QueryTriggers::Ignore, nullptr, 0},
        {"just long enough", 4.6f, 1 << 3, QueryTriggers::Ignore, "Near", 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = world.Raycast(ray, c.maxDistance, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->gameObject()->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1, 1e-4f);
        EXPECT_EQ(hit->rigidbody(), nullptr);
    }

    // The global switch for triggers.
    world.QueriesHitTriggers = false;
    EXPECT_EQ(world.Raycast(ray)->gameObject(), &near);
    EXPECT_EQ(world.Raycast(ray, kInfiniteDistance, kAllLayers, QueryTriggers::Collide)->gameObject(), &mist);
}

TEST(PhysicsQueries, RaycastTellsTheCollidersOfOneBodyApartByLayer) {
    Scene scene;
    GameObject& tank = scene.CreateObject("Tank");
    tank.transform().SetPosition({0, 0, 10});
    tank.AddComponent<Rigidbody>().IsKinematic = true;
    GameObject& armour = scene.CreateObject("Armour", &tank);
    armour.transform().SetLocalPosition({0, 0, -2});
    armour.AddComponent<BoxCollider>();
    armour.SetLayer(3);
    GameObject& turret = scene.CreateObject("Turret", &tank);
    turret.AddComponent<SphereCollider>();
    turret.SetLayer(6);
    auto& world = PhysicsWorld::Of(scene);
    Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto first = world.Raycast(ray);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject(), &armour);
    EXPECT_EQ(first->rigidbody(), tank.GetComponent<Rigidbody>());
    EXPECT_EQ(first->transform(), &tank.transform());
    auto turretOnly = world.Raycast(ray, kInfiniteDistance, 1 << 6);
    ASSERT_TRUE(turretOnly);
    EXPECT_EQ(turretOnly->gameObject(), &turret);
    EXPECT_NEAR(turretOnly->distance, 9.5f, 1e-3f);

    // Moved by its transform: seen at the new place after the next step.
    tank.transform().SetPosition({20, 0, 10});
    Steps(scene, 1);
    EXPECT_FALSE(world.Raycast(ray));
    EXPECT_TRUE(world.Raycast({{20, 0, 0}, {0, 0, 1}}));
}

TEST(PhysicsQueries, RaycastFromAScreenPointThroughTheCamera) {
    Scene scene;
    Camera::SetScreenSize(1080, 1920);
    GameObject& eye = scene.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({0, 10, -10});
    eye.transform().LookAt({0, 0, 0});
    eye.AddComponent<Camera>();
    GameObject& target = StaticBox(scene, "Target", {0, 0, 0}, {1, 1, 1});
    target.SetLayer(2);
    StaticBox(scene, "Wall", {0, 5, -5}, {1, 1, 1}).SetLayer(9);  // right in the middle of the view
    auto& world = PhysicsWorld::Of(scene);

    Vec2 middle{540, 960};
    auto hit = world.RaycastFromScreen(middle, 100, 1 << 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject(), &target);
    // The ray meets the box's upper slanted view: its top face or its front face.
    EXPECT_TRUE(std::fabs(hit->point.y - 0.5f) < 1e-3f || std::fabs(hit->point.z + 0.5f) < 1e-3f);
    EXPECT_EQ(world.RaycastFromScreen(middle, 100)->gameObject()->name(), "Wall");
    // A corner of the screen looks past the box; too short a ray stops before it.
    EXPECT_FALSE(world.RaycastFromScreen({10, 10}, 100, 1 << 2));
    EXPECT_FALSE(world.RaycastFromScreen(middle, 10, 1 << 2));

    // Without any camera there is nothing to cast from.
    eye.SetActive(false);
    EXPECT_FALSE(world.RaycastFromScreen(middle, 100));
}

TEST(PhysicsQueries, OverlapBoxFindsWhatIsInsideIt) {
    Scene scene;
    GameObject& pebble = scene.CreateObject("Pebble");  // wholly inside
    pebble.transform().SetPosition({0.5f, 0.5f, 0});
    pebble.AddComponent<SphereCollider>().Radius = 0.1f;
    StaticBox(scene, "Plank", {2.2f, 0, 0}, {1, 0.2f, 0.2f});  // pokes in from the side
    StaticBox(scene, "Far", {5, 0, 0}, {1, 1, 1});             // outside
    StaticBox(scene, "Hidden", {0, -0.5f, 0}, {0.5f, 0.5f, 0.5f}).SetLayer(7);
    StaticBox(scene, "Aura", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, true);
    GameObject& cart = DynamicBox(scene, "Cart", {-1.6f, 0, 0});  // a body, asleep or not
    cart.GetComponent<Rigidbody>()->UseGravity = false;
    // A body's child collider outside the box does not drag the body's other collider in.
    GameObject& pole = scene.CreateObject("Pole", &cart);
    pole.transform().SetLocalPosition({0, 0, 5});
    pole.AddComponent<BoxCollider>();

    auto& world = PhysicsWorld::Of(scene);
    // Everything was created this frame, before any step: found all the same.
    Vec3 half{2, 1, 1};
    EXPECT_EQ(Names(world.OverlapBox({0, 0, 0}, half)),
              (std::set<std::string>{"Pebble", "Plank", "Hidden", "Aura", "Cart"}));
    EXPECT_EQ(Names(world.OverlapBox({0, 0, 0}, half, Quat::Identity(), ~(1 << 7), QueryTriggers::Ignore)),
              (std::set<std::string>{"Pebble", "Plank", "Cart"}));
    // Turned a quarter around y, the box is 2 deep and 1 wide: the plank and the cart are outside.
    EXPECT_EQ(
        Names(world.OverlapBox({0, 0, 0}, half, Quat::Euler(0, 90, 0), kAllLayers, QueryTriggers::Ignore)),
        (std::set<std::string>{"Pebble", "Hidden"}));
    EXPECT_TRUE(world.OverlapBox({0, 50, 0}, half).empty());
    // Each collider once.
    auto all = world.OverlapBox({0, 0, 0}, {10, 10, 10});
    EXPECT_EQ(all.size(), Names(all).size());
    EXPECT_EQ(all.size(), 7u);
}

// A collider is where its transform and those above it put it, however long it stood still: moving
// an object far above it, re-parenting it, moving a child of a kinematic body that has long stood
// still, or moving that body itself. A moved object destroyed before the step leaves the others
// to be followed.
TEST(PhysicsQueries, CollidersFollowWhatMovesAboveThem) {
    struct Case {
        const char* name;
        bool kinematicMiddle;  // the object between root and target carries a kinematic body
        std::function<void(Scene&, GameObject& root, GameObject& target)> move;
        Vec3 expected;  // where the target's collider is to be found afterwards
    };
    const Case cases[] = {
        {"the root two levels above moved",
         false,
         [](Scene&, GameObject& root, GameObject&) {
             root.transform().SetPosition({0, 0, 6});
         },
         {0, 0, 6}},
        {"re-parented under an object elsewhere, keeping its local place",
         false,
         [](Scene& scene, GameObject&, GameObject& target) {
             GameObject& elsewhere = scene.CreateObject("Elsewhere");
             elsewhere.transform().SetPosition({0, 0, 9});
             target.transform().SetParent(&elsewhere, false);
         },
         {0, 0, 9}},
        {"a child of a kinematic body at rest moved",
         true,
         [](Scene&, GameObject&, GameObject& target) {
             target.transform().SetLocalPosition({0, 0, 4});
         },
         {0, 0, 4}},
        {"the kinematic body at rest moved",
         true,
         [](Scene&, GameObject&, GameObject& target) {
             target.transform().parent()->transform().SetPosition({0, 0, 7});
         },
         {0, 0, 7}},
        {"a moved sibling destroyed before the step",
         false,
         [](Scene& scene, GameObject& root, GameObject&) {
             root.transform().SetPosition({0, 0, 5});
             GameObject& gone = *root.transform().Find("Middle/Sibling");
             gone.transform().SetPosition({3, 0, 5});
             scene.DestroyImmediate(&gone);
         },
         {0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        GameObject& root = scene.CreateObject("Root");
        GameObject& middle = scene.CreateObject("Middle", &root);
        if (c.kinematicMiddle) middle.AddComponent<Rigidbody>().IsKinematic = true;
        GameObject& target = scene.CreateObject("Target", &middle);
        target.AddComponent<BoxCollider>();
        GameObject& sibling = scene.CreateObject("Sibling", &middle);
        sibling.transform().SetLocalPosition({0, 3, 0});
        sibling.AddComponent<BoxCollider>();
        auto& world = PhysicsWorld::Of(scene);
        Steps(scene, 30);  // long enough to stand still
        c.move(scene, root, target);
        RunFrame(scene, kStep);
        auto hit = world.Raycast({c.expected + Vec3{5, 0, 0}, {-1, 0, 0}}, 10);
        EXPECT_TRUE(hit.has_value());
        if (!hit) continue;
        EXPECT_EQ(hit->collider->gameObject().name(), "Target");
        EXPECT_NEAR(hit->point.x, c.expected.x + 0.5f, 1e-3f);
    }
}

}  // namespace
}  // namespace bh
