// Rigid bodies: resting and contacts, kinematic switching, constraints, forces and explosions,
// activation, fields written directly, cloning.

#include <cmath>

#include <gtest/gtest.h>

#include "platform/physics/PhysicsTestSupport.h"

namespace bh {
namespace {

using namespace test;

TEST(PhysicsBodies, BoxDroppedOnFloorRestsAndSendsOneContact) {
    Scene scene;
    EventLog log;
    Floor(scene).AddComponent<PhysicsEvents>(&log);
    GameObject& box = DynamicBox(scene, "Box", {0, 3, 0});
    auto& events = box.AddComponent<PhysicsEvents>(&log);
    Steps(scene, 200);

    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(box.GetComponent<Rigidbody>()->velocity().Length(), 0.05f);
    // One contact on each side, however long it rests there.
    EXPECT_EQ(log, (EventLog{"Floor:contact:Box", "Box:contact:Floor"})) << ::testing::PrintToString(log);

    ASSERT_EQ(events.contacts.size(), 1u);
    const Collision& c = events.contacts[0];
    // It fell 2.5 m: about 7 m/s downward relative to the floor, pushed back up.
    EXPECT_NEAR(c.relativeVelocity().y, -std::sqrt(2 * 9.81f * 2.5f), 0.5f);
    EXPECT_GT(c.impulse().y, 0);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1, 1e-3f);
    // Found in the step it sank in: at most one step of fall (7 m/s * 0.02 s) below the top.
    EXPECT_NEAR(c.GetContact(0).point.y, 0, 0.1f);
    EXPECT_LT(c.GetContact(0).separation, 0);
}

TEST(PhysicsBodies, BounceAfterSeparationIsANewContact) {
    Scene scene;
    EventLog log;
    Floor(scene);
    GameObject& box = DynamicBox(scene, "Box", {0, 0.5f, 0});
    box.AddComponent<PhysicsEvents>(&log);
    Steps(scene, 30);
    ASSERT_EQ(Count(log, "Box:contact:Floor"), 1);
    // Thrown up: it leaves the floor and lands again.
    box.GetComponent<Rigidbody>()->SetVelocity({0, 5, 0});
    Steps(scene, 150);
    EXPECT_EQ(Count(log, "Box:contact:Floor"), 2);
}

TEST(PhysicsBodies, ChildCollidersMoveWithTheirBodyAndNameThemselvesInContacts) {
    Scene scene;
    EventLog log;
    Floor(scene);
    GameObject& body = scene.CreateObject("Cart");
    body.transform().SetPosition({0, 2, 0});
    body.AddComponent<PhysicsEvents>(&log);
    // Two wheels below the body's origin; the body's own object has no collider.
    for (float x : {-1.0f, 1.0f}) {
        GameObject& wheel = scene.CreateObject(x < 0 ? "WheelL" : "WheelR", &body);
        wheel.transform().SetLocalPosition({x, -0.5f, 0});
        wheel.AddComponent<SphereCollider>().Radius = 0.25f;
    }
    body.AddComponent<Rigidbody>();
    body.GetComponent<Rigidbody>()->Constraints = RigidbodyConstraints::FreezeRotation;
    Steps(scene, 150);
    // Wheels touch the floor, so the body's origin rests 0.75 above it.
    EXPECT_NEAR(body.transform().position().y, 0.75f, 0.03f);
    EXPECT_EQ(Count(log, "Cart:contact:Floor"), 2) << ::testing::PrintToString(log);
    EXPECT_EQ(body.GetComponentInChildren<SphereCollider>()->attachedRigidbody(),
              body.GetComponent<Rigidbody>());

    // A wheel taken off (re-parented to the world) stays where it is as a static collider; the
    // cart, left on one wheel, tips over.
    GameObject& wheel = *body.transform().Find("WheelR");
    wheel.transform().SetParent(nullptr);
    Steps(scene, 1);
    EXPECT_EQ(wheel.GetComponent<SphereCollider>()->attachedRigidbody(), nullptr);
    Vec3 kept = wheel.transform().position();
    body.GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::None);
    Steps(scene, 100);
    EXPECT_EQ(wheel.transform().position(), kept);
    EXPECT_GT(Angle(body.transform().rotation(), Quat::Identity()), 10.0f);
}

TEST(PhysicsBodies, ABodyBelowAnotherMovesOnItsOwn) {
    Scene scene;
    Floor(scene);
    GameObject& parent = DynamicBox(scene, "Parent", {0, 5, 0});
    parent.GetComponent<Rigidbody>()->UseGravity = false;
    GameObject& child = DynamicBox(scene, "Child", {3, 0.5f, 0});
    child.transform().SetParent(&parent);
    GameObject& rider = scene.CreateObject("Rider", &parent);  // kinematic: carried along
    rider.transform().SetLocalPosition({-3, 0, 0});
    rider.AddComponent<Rigidbody>().IsKinematic = true;
    rider.AddComponent<SphereCollider>();
    Steps(scene, 150);
    ASSERT_TRUE(child.GetComponent<Rigidbody>()->IsSleeping());
    // The parent flies off; the child, asleep on the floor, stays.
    parent.GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
    Steps(scene, 50);
    EXPECT_NEAR(parent.transform().position().z, 5, 0.01f);
    EXPECT_NEAR(Distance(child.transform().position(), {3, 0.5f, 0}), 0, 0.03f);
    EXPECT_NEAR(Distance(rider.transform().position(), parent.transform().position() + Vec3{-3, 0, 0}), 0,
                1e-3f);
}

TEST(PhysicsBodies, KinematicSwitchKeepsVelocityAndSettings) {
    Scene scene;
    GameObject& box = DynamicBox(scene, "Box", {0, 10, 0});
    auto& rb = *box.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity({2, 0, 0});
    Steps(scene, 10);
    Vec3 before = box.transform().position();
    EXPECT_NEAR(before.x, 0.4f, 1e-3f);

    // Kinematic: it stops and follows its transform only; the velocity waits.
    rb.SetIsKinematic(true);
    Steps(scene, 10);
    EXPECT_NEAR(Distance(box.transform().position(), before), 0, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 2, 1e-4f);
    rb.AddForce({0, 100, 0}, ForceMode::Impulse);  // ignored while kinematic
    box.transform().SetPosition({5, 10, 0});
    Steps(scene, 1);
    auto hit = PhysicsWorld::Of(scene).Raycast({{5, 20, 0}, {0, -1, 0}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject(), &box);

    // Back to dynamic: same velocity, still no gravity.
    rb.SetIsKinematic(false);
    EXPECT_NEAR(rb.velocity().x, 2, 1e-4f);
    Steps(scene, 10);
    EXPECT_NEAR(box.transform().position().x, 5.4f, 1e-3f);
    EXPECT_NEAR(box.transform().position().y, 10, 1e-4f);

    // A velocity set while kinematic is the one it is released with.
    rb.SetIsKinematic(true);
    rb.SetVelocity({0, 0, -3});
    Steps(scene, 5);
    rb.IsKinematic = false;  // written directly: applied at the next step
    Steps(scene, 10);
    EXPECT_NEAR(box.transform().position().z, -0.6f, 1e-3f);
    EXPECT_NEAR(box.transform().position().x, 5.4f, 1e-3f);
}

TEST(PhysicsBodies, KinematicBodyPushesDynamicOnesAndIsNotPushedBack) {
    Scene scene;
    Floor(scene);
    GameObject& crate = DynamicBox(scene, "Crate", {2, 0.5f, 0});
    GameObject& pusher = KinematicCapsule(scene, "Pusher", {0, 0.9f, 0});
    Steps(scene, 20);
    for (int i = 0; i < 50; ++i) {
        pusher.transform().Translate({0.04f, 0, 0});
        RunFrame(scene, kStep);
    }
    EXPECT_NEAR(pusher.transform().position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(pusher.transform().position().y, 0.9f, 1e-6f);
    EXPECT_GT(crate.transform().position().x, 2.8f);
}

TEST(PhysicsBodies, AKinematicBodyPlacedFarAwayDoesNotFlingWhatItLandsOn) {
    Scene scene;
    Floor(scene);
    GameObject& crate = DynamicBox(scene, "Crate", {0, 0.5f, 0});
    GameObject& lift = scene.CreateObject("Lift");
    lift.transform().SetPosition({-10, 0.5f, 0});
    lift.AddComponent<Rigidbody>().IsKinematic = true;
    lift.AddComponent<BoxCollider>();
    Steps(scene, 20);
    // Placed half into the crate: the crate is pushed out, not shot away at 10 units per step.
    lift.transform().SetPosition({-0.6f, 0.5f, 0});
    Steps(scene, 2);
    EXPECT_LT(crate.GetComponent<Rigidbody>()->velocity().Length(), 10.0f);
    EXPECT_LT(crate.transform().position().x, 2.0f);
}

TEST(PhysicsBodies, FrozenRotationHoldsWhileFreeRotationTopples) {
    Scene scene;
    Floor(scene);
    Quat tilt = Quat::Euler(0, 0, 30);
    GameObject& frozen = DynamicBox(scene, "Frozen", {-3, 2, 0});
    GameObject& loose = DynamicBox(scene, "Loose", {3, 2, 0});
    for (GameObject* o : {&frozen, &loose}) o->transform().SetRotation(tilt);
    frozen.GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
    Steps(scene, 150);
    EXPECT_LT(Angle(frozen.transform().rotation(), tilt), 0.01f);
    // Resting on an edge it cannot fall flat, so its lowest corner sits on the floor.
    EXPECT_NEAR(frozen.transform().position().y, 0.5f * (std::cos(30 * kDeg2Rad) + std::sin(30 * kDeg2Rad)),
                0.03f);
    EXPECT_GT(Angle(loose.transform().rotation(), tilt), 20.0f);

    // Torque and off-centre pushes do not turn it either; frozen positions stay put.
    auto& rb = *frozen.GetComponent<Rigidbody>();
    rb.SetConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX);
    Vec3 at = frozen.transform().position();
    rb.AddTorque({0, 50, 0}, ForceMode::Impulse);
    rb.AddForceAtPosition({10, 0, 10}, at + Vec3{0, 0.5f, 0}, ForceMode::Impulse);
    Steps(scene, 10);
    EXPECT_LT(Angle(frozen.transform().rotation(), tilt), 0.01f);
    EXPECT_NEAR(frozen.transform().position().x, at.x, 1e-4f);
    EXPECT_GT(frozen.transform().position().z, at.z + 0.5f);
}

TEST(PhysicsBodies, ExplosionForceWithRadiusZeroPushesEveryBodyFully) {
    struct Case {
        const char* name;
        Vec3 position;
        float radius;
        float upwards;
        float expectedSpeed;  // impulse 10 on mass 1; 0 when out of reach
    };
    // The blast is at the origin; boxes are 1 unit, so the nearest point is 0.5 nearer.
    const Case cases[] = {
        {"far, radius 0", {100.5f, 0, 0}, 0, 0, 10},
        {"near, radius 0", {3.5f, 0, 0}, 0, 0, 10},
        {"outside the radius", {100.5f, 0, 0}, 5, 0, 0},
        {"half way into the radius", {3.0f, 0, 0}, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        GameObject& box = DynamicBox(scene, "Piece", c.position);
        auto& rb = *box.GetComponent<Rigidbody>();
        rb.UseGravity = false;
        // Right after creation, before any step: the body is built on demand.
        rb.AddExplosionForce(10, {0, 0, 0}, c.radius, c.upwards, ForceMode::Impulse);
        Vec3 v = rb.velocity();
        EXPECT_NEAR(v.Length(), c.expectedSpeed, 1e-3f);
        if (c.expectedSpeed > 0) {
            EXPECT_GT(v.x, 0);
        }
    }

    // The upwards modifier lifts a body level with the blast; a kinematic body is not moved.
    Scene scene;
    GameObject& level = DynamicBox(scene, "Level", {5.5f, 0, 0});
    GameObject& fixed = DynamicBox(scene, "Fixed", {-5.5f, 0, 0});
    fixed.GetComponent<Rigidbody>()->IsKinematic = true;
    for (GameObject* o : {&level, &fixed})
        o->GetComponent<Rigidbody>()->AddExplosionForce(10, {0, 0, 0}, 0, 2, ForceMode::Impulse);
    Vec3 v = level.GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.Length(), 10, 1e-3f);
    EXPECT_NEAR(v.y / v.x, 2 / 5.0f, 1e-3f);
    EXPECT_EQ(fixed.GetComponent<Rigidbody>()->velocity(), Vec3{});
}

TEST(PhysicsBodies, ForceModesScaleWithMassAsExpected) {
    Scene scene;
    GameObject& heavy = DynamicBox(scene, "Heavy", {0, 0, 0});
    auto& rb = *heavy.GetComponent<Rigidbody>();
    rb.UseGravity = false;
    rb.Mass = 4;
    rb.AddForce({8, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb.velocity().x, 2, 1e-4f);
    rb.AddForce({1, 0, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb.velocity().x, 3, 1e-4f);
    // A force acts over the next step: 40 N on 4 kg for 0.02 s.
    rb.AddForce({0, 40, 0});
    Steps(scene, 1);
    EXPECT_NEAR(rb.velocity().y, 0.2f, 1e-4f);
    rb.AddForce({0, 0, 10}, ForceMode::Acceleration);
    Steps(scene, 1);
    EXPECT_NEAR(rb.velocity().z, 0.2f, 1e-4f);
}

TEST(PhysicsBodies, GravityAndDrag) {
    Scene scene;
    GameObject& floating = DynamicBox(scene, "Floating", {0, 10, 0});
    floating.GetComponent<Rigidbody>()->UseGravity = false;
    GameObject& falling = DynamicBox(scene, "Falling", {5, 10, 0});
    GameObject& braked = DynamicBox(scene, "Braked", {10, 10, 0});
    auto& brake = *braked.GetComponent<Rigidbody>();
    brake.UseGravity = false;
    brake.Drag = 2;
    brake.SetVelocity({10, 0, 0});
    Steps(scene, 50);
    EXPECT_EQ(floating.transform().position().y, 10);
    EXPECT_NEAR(falling.transform().position().y, 10 - 0.5f * 9.81f, 0.15f);
    // v / (1 + 2 * 0.02) per step, 50 steps.
    EXPECT_NEAR(brake.velocity().x, 10 * std::pow(1 / 1.04f, 50), 0.01f);

    // Gravity switched on in flight.
    floating.GetComponent<Rigidbody>()->SetUseGravity(true);
    Steps(scene, 10);
    EXPECT_LT(floating.GetComponent<Rigidbody>()->velocity().y, -1.5f);
}

TEST(PhysicsBodies, CreatedInactiveDoesNothingUntilActivated) {
    Scene scene;
    EventLog log;
    Floor(scene);
    GameObject& holder = scene.CreateObject("Holder", nullptr, false);
    GameObject& box = scene.CreateObject("Box", &holder);
    box.transform().SetPosition({0, 3, 0});
    box.AddComponent<Rigidbody>();
    box.AddComponent<BoxCollider>();
    box.AddComponent<PhysicsEvents>(&log);
    StaticBox(scene, "Zone", {0, 3, 0}, {3, 3, 3}, true).AddComponent<PhysicsEvents>(&log);
    Steps(scene, 50);
    auto& world = PhysicsWorld::Of(scene);
    EXPECT_EQ(box.transform().position().y, 3);
    EXPECT_EQ(world.BodyCount(), 0);
    EXPECT_FALSE(
        world.Raycast({{0, 10, 0}, {0, -1, 0}}, 20, kAllLayers, QueryTriggers::Ignore)->gameObject() == &box);
    EXPECT_TRUE(log.empty());

    holder.SetActive(true);
    Steps(scene, 100);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.03f);
    EXPECT_EQ(log, (EventLog{"Zone:enter:Box", "Box:enter:Zone", "Zone:exit:Box", "Box:exit:Zone",
                             "Box:contact:Floor"}))
        << ::testing::PrintToString(log);
}

TEST(PhysicsBodies, FieldsWrittenAfterCreationApplyAtTheNextStep) {
    // Content is loaded by adding a component to a live object and then setting its fields.
    Scene scene;
    Floor(scene);
    GameObject& slab = scene.CreateObject("Slab");
    slab.transform().SetPosition({0, 2, 0});
    auto& rb = slab.AddComponent<Rigidbody>();
    auto& box = slab.AddComponent<BoxCollider>();
    box.Size = {2, 0.4f, 2};
    box.Center = {0, 0.3f, 0};
    rb.Mass = 50;
    Steps(scene, 100);
    // Centre 0.3 above the origin, half height 0.2: the origin rests 0.1 below the floor's top.
    EXPECT_NEAR(slab.transform().position().y, -0.1f, 0.03f);
    auto hit = PhysicsWorld::Of(scene).Raycast({{0, 5, 0}, {0, -1, 0}});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.4f, 0.03f);

    // Resized at run time through the setter: the body rises to stand on the new shape.
    box.SetSize({2, 1.4f, 2});
    Steps(scene, 100);
    EXPECT_NEAR(slab.transform().position().y, 0.4f, 0.05f);
}

TEST(PhysicsBodies, ClonesMoveOnTheirOwn) {
    Scene scene;
    Floor(scene);
    GameObject& original = DynamicBox(scene, "Rock", {0, 1, 0});
    GameObject& piece = scene.CreateObject("Piece", &original);
    piece.transform().SetLocalPosition({0, 1, 0});
    piece.AddComponent<BoxCollider>();
    Steps(scene, 50);
    Vec3 rest = original.transform().position();

    GameObject& copy = scene.Instantiate(original, {5, 4, 0}, Quat::Identity());
    EXPECT_EQ(PhysicsWorld::Of(scene).BodyCount(), 2);
    copy.GetComponent<Rigidbody>()->SetVelocity({0, 0, 1});
    Steps(scene, 100);
    EXPECT_NEAR(Distance(original.transform().position(), rest), 0, 0.01f);
    EXPECT_NEAR(copy.transform().position().y, rest.y, 0.05f);
    EXPECT_GT(copy.transform().position().z, 0.3f);
}

TEST(PhysicsBodies, RemovingTheFloorWakesWhatSleepsOnIt) {
    Scene scene;
    GameObject& floor = Floor(scene);
    GameObject& box = DynamicBox(scene, "Box", {0, 0.5f, 0});
    Steps(scene, 200);
    ASSERT_TRUE(box.GetComponent<Rigidbody>()->IsSleeping());
    scene.Destroy(&floor);
    Steps(scene, 30);
    EXPECT_LT(box.transform().position().y, -0.5f);

    // A body that may not sleep never does.
    GameObject& awake = DynamicBox(scene, "Awake", {10, -100, 0});
    awake.GetComponent<Rigidbody>()->CanSleep = false;
    awake.GetComponent<Rigidbody>()->UseGravity = false;
    Steps(scene, 200);
    EXPECT_FALSE(awake.GetComponent<Rigidbody>()->IsSleeping());
}

TEST(PhysicsBodies, MeshColliders) {
    Scene scene;
    // A static triangle-mesh floor and a dynamic body with a convex hull.
    GameObject& ground = scene.CreateObject("Ground");
    ground.transform().SetPosition({0, -1, 0});
    auto& groundMesh = ground.AddComponent<MeshCollider>();
    groundMesh.Mesh = CollisionMesh::Box({20, 2, 20});
    GameObject& rock = scene.CreateObject("Rock");
    rock.transform().SetPosition({0, 3, 0});
    rock.AddComponent<Rigidbody>();
    auto& hull = rock.AddComponent<MeshCollider>();
    hull.Convex = true;
    hull.Mesh = CollisionMesh::Box({1, 1, 1});
    // Not convex on a dynamic body: its hull is used, and that is said once.
    GameObject& odd = scene.CreateObject("Odd");
    odd.transform().SetPosition({3, 3, 0});
    odd.AddComponent<Rigidbody>();
    odd.AddComponent<MeshCollider>().Mesh = CollisionMesh::Box({1, 1, 1});
    // A broken mesh is reported by name and takes no part.
    auto broken = std::make_shared<CollisionMesh>(*CollisionMesh::Box({1, 1, 1}));
    broken->Indices[4] = 99;
    GameObject& bad = scene.CreateObject("BadMesh");
    bad.transform().SetPosition({-3, 0.5f, 0});
    bad.AddComponent<MeshCollider>().Mesh = broken;
    GameObject& empty = scene.CreateObject("NoMesh");
    empty.AddComponent<MeshCollider>();

    std::vector<std::string> lines;
    log::ResetOnce();
    log::SetSink([&](log::Level, std::string_view m) { lines.emplace_back(m); });
    Steps(scene, 150);
    log::SetSink({});

    EXPECT_NEAR(rock.transform().position().y, 0.5f, 0.04f);
    EXPECT_NEAR(odd.transform().position().y, 0.5f, 0.04f);
    EXPECT_FALSE(PhysicsWorld::Of(scene).Raycast({{-3, 5, 0}, {0, -1, 0}})->gameObject() == &bad);
    auto mentions = [&](const std::string& what) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(what) != l.npos; });
    };
    EXPECT_EQ(mentions("\"BadMesh\": triangle index 99 is out of range (8 vertices)"), 1);
    EXPECT_EQ(mentions("\"NoMesh\": no mesh"), 1);
    EXPECT_EQ(mentions("\"Odd\": a mesh that is not convex"), 1);
}

}  // namespace
}  // namespace bh
