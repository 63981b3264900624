// Trigger volumes: one enter and one leave per overlap on both sides, child colliders, the rule
// for sides that go away while inside, changes made from inside handlers, the layer matrix.

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/physics/PhysicsTestSupport.h"

namespace bh {
namespace {

using namespace test;

// Every side that stayed heard as many leaves as enters from each other side, and never a leave
// first. Sides that went away hear no leave.
void ExpectBalanced(const EventLog& log, const std::set<std::string>& departed = {}) {
    std::map<std::string, int> open;
    for (const std::string& e : log) {
        size_t a = e.find(':'), b = e.rfind(':');
        std::string self = e.substr(0, a);
        std::string kind = e.substr(a + 1, b - a - 1);
        std::string key = self + "<-" + e.substr(b + 1);
        if (kind == "enter") {
            EXPECT_EQ(open[key]++, 0) << "second enter without a leave: " << e;
        } else if (kind == "exit") {
            EXPECT_FALSE(departed.count(self)) << "a departing side heard a leave: " << e;
            EXPECT_EQ(open[key]--, 1) << "leave without an enter: " << e;
        }
    }
    for (const auto& [key, n] : open) {
        if (!departed.count(key.substr(0, key.find("<-")))) {
            EXPECT_EQ(n, 0) << "still inside: " << key;
        }
    }
}

TEST(PhysicsTriggers, KinematicCapsuleWalkedThroughEntersAndLeavesOnceOnBothSides) {
    struct Case {
        const char* name;
        bool childCollider;  // the capsule sits on a child of the body's object
    };
    for (Case c : {Case{"collider on the body", false}, Case{"collider on a child", true}}) {
        SCOPED_TRACE(c.name);
        Scene scene;
        EventLog log;
        StaticBox(scene, "Gate", {0, 1, 0}, {2, 2, 2}, true).AddComponent<PhysicsEvents>(&log);
        GameObject& walker = scene.CreateObject("Walker");
        walker.transform().SetPosition({-5, 1, 0});
        walker.AddComponent<Rigidbody>().IsKinematic = true;
        walker.AddComponent<PhysicsEvents>(&log);
        GameObject& shape = c.childCollider ? scene.CreateObject("Feet", &walker) : walker;
        shape.AddComponent<CapsuleCollider>().Radius = 0.4f;
        if (c.childCollider) shape.AddComponent<PhysicsEvents>(&log);

        std::vector<float> enteredAt, leftAt;
        auto& gate = *scene.Find("Gate")->GetComponent<PhysicsEvents>();
        gate.onEnter = [&](Collider&) { enteredAt.push_back(walker.transform().position().x); };
        gate.onExit = [&](Collider&) { leftAt.push_back(walker.transform().position().x); };
        for (int i = 0; i < 100; ++i) {
            walker.transform().Translate({0.1f, 0, 0});
            RunFrame(scene, kStep);
        }
        const std::string who = c.childCollider ? "Feet" : "Walker";
        EventLog expected = {"Gate:enter:" + who, who + ":enter:Gate"};
        if (c.childCollider) expected.push_back("Walker:enter:Gate");
        expected.push_back("Gate:exit:" + who);
        expected.push_back(who + ":exit:Gate");
        if (c.childCollider) expected.push_back("Walker:exit:Gate");
        EXPECT_EQ(log, expected) << ::testing::PrintToString(log);
        // Enter when the capsule (radius 0.4) first reaches into the box (half width 1).
        ASSERT_EQ(enteredAt.size(), 1u);
        ASSERT_EQ(leftAt.size(), 1u);
        EXPECT_NEAR(enteredAt[0], -1.4f, 0.15f);
        EXPECT_NEAR(leftAt[0], 1.4f, 0.15f);
    }
}

TEST(PhysicsTriggers, EachColliderOfABodyEntersAndLeavesOnItsOwn) {
    Scene scene;
    EventLog log;
    StaticBox(scene, "Gate", {0, 1, 0}, {2, 2, 2}, true).AddComponent<PhysicsEvents>(&log);
    GameObject& train = scene.CreateObject("Train");
    train.transform().SetPosition({-5, 1, 0});
    train.AddComponent<Rigidbody>().IsKinematic = true;
    for (float x : {0.0f, -3.0f}) {
        GameObject& car = scene.CreateObject(x == 0 ? "Engine" : "Wagon", &train);
        car.transform().SetLocalPosition({x, 0, 0});
        car.AddComponent<BoxCollider>().Size = {1, 1, 1};
    }
    std::vector<std::pair<std::string, float>> order;
    scene.Find("Gate")->GetComponent<PhysicsEvents>()->onEnter = [&](Collider& c) {
        order.emplace_back(c.gameObject().name(), train.transform().position().x);
    };
    for (int i = 0; i < 150; ++i) {
        train.transform().Translate({0.1f, 0, 0});
        RunFrame(scene, kStep);
    }
    // The engine leads by 3 units, so it enters 3 units of travel before the wagon.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].first, "Engine");
    EXPECT_EQ(order[1].first, "Wagon");
    EXPECT_NEAR(order[1].second - order[0].second, 3, 0.15f);
    EXPECT_EQ(Count(log, "Gate:enter:Engine"), 1);
    EXPECT_EQ(Count(log, "Gate:exit:Engine"), 1);
    EXPECT_EQ(Count(log, "Gate:exit:Wagon"), 1);
}

TEST(PhysicsTriggers, ASideThatGoesAwayWhileInsideEndsTheOverlap) {
    // The rule (Physics.h): the side that remains gets one leave at once; the departing side
    // gets none; coming back while still inside is a new overlap.
    struct Case {
        const char* name;
        bool visitorGoes;  // otherwise the volume goes
        std::function<void(Scene&, GameObject&)> take;
        std::function<void(Scene&, GameObject&)> restore;  // null: gone for good
        bool atEndOfFrame;  // the leave comes when the frame flushes its destructions
    };
    const Case cases[] = {
        {"visitor deactivated", true, [](Scene&, GameObject& o) { o.SetActive(false); },
         [](Scene&, GameObject& o) { o.SetActive(true); }, false},
        {"volume deactivated", false, [](Scene&, GameObject& o) { o.SetActive(false); },
         [](Scene&, GameObject& o) { o.SetActive(true); }, false},
        {"visitor's collider disabled", true,
         [](Scene&, GameObject& o) { o.GetComponent<Collider>()->SetEnabled(false); },
         [](Scene&, GameObject& o) { o.GetComponent<Collider>()->SetEnabled(true); }, false},
        {"visitor's parent deactivated", true,
         [](Scene&, GameObject& o) { o.transform().parent()->SetActive(false); },
         [](Scene&, GameObject& o) { o.transform().parent()->SetActive(true); }, false},
        {"visitor destroyed", true, [](Scene& s, GameObject& o) { s.Destroy(&o); }, nullptr, true},
        {"volume destroyed at once", false, [](Scene& s, GameObject& o) { s.DestroyImmediate(&o); }, nullptr,
         false},
        {"visitor's collider removed", true,
         [](Scene& s, GameObject& o) { s.Destroy(o.GetComponent<Collider>()); }, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        EventLog log;
        GameObject& volume = StaticBox(scene, "Volume", {0, 1, 0}, {4, 2, 4}, true);
        volume.AddComponent<PhysicsEvents>(&log);
        GameObject& group = scene.CreateObject("Group");
        GameObject& visitor = KinematicCapsule(scene, "Visitor", {0, 1, 0});
        visitor.transform().SetParent(&group);
        visitor.AddComponent<PhysicsEvents>(&log);
        Steps(scene, 3);
        ASSERT_EQ(log, (EventLog{"Volume:enter:Visitor", "Visitor:enter:Volume"}));
        log.clear();

        GameObject& goes = c.visitorGoes ? visitor : volume;
        const std::string stays = c.visitorGoes ? "Volume:exit:Visitor" : "Visitor:exit:Volume";
        c.take(scene, goes);
        EXPECT_EQ(log, c.atEndOfFrame ? EventLog{} : EventLog{stays});
        Steps(scene, 5);
        EXPECT_EQ(log, EventLog{stays}) << ::testing::PrintToString(log);
        if (!c.restore) continue;
        log.clear();
        c.restore(scene, goes);
        Steps(scene, 2);
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, (EventLog{"Visitor:enter:Volume", "Volume:enter:Visitor"}))
            << ::testing::PrintToString(log);
    }
}

TEST(PhysicsTriggers, ChangesMadeInsideHandlersAreSafeAndKeepEventsPaired) {
    // Every visitor crosses two overlapping volumes in the same step. Handlers destroy, deactivate
    // and create objects while more events for them are still queued.
    Scene scene;
    EventLog log;
    for (const char* name : {"West", "East"}) {
        GameObject& v = StaticBox(scene, name, {name[0] == 'W' ? -0.5f : 0.5f, 1, 0}, {2, 2, 2}, true);
        v.AddComponent<PhysicsEvents>(&log);
    }
    std::vector<GameObject*> visitors;
    for (int i = 0; i < 6; ++i) {
        GameObject& v = KinematicCapsule(scene, "V" + std::to_string(i), {0, 1, 10.0f + i});
        v.AddComponent<PhysicsEvents>(&log);
        visitors.push_back(&v);
    }
    auto& west = *scene.Find("West")->GetComponent<PhysicsEvents>();
    int spawned = 0;
    west.onEnter = [&](Collider& other) {
        const std::string n = other.gameObject().name();
        if (n == "V0") scene.DestroyImmediate(&other.gameObject());  // the other side, at once
        if (n == "V1") scene.Destroy(&other.gameObject());           // at the end of the frame
        if (n == "V2") other.gameObject().SetActive(false);
        if (n == "V3") other.SetEnabled(false);
        if (n == "V4") {
            // A new body inside the volumes, made from inside the event.
            KinematicCapsule(scene, "Spawned" + std::to_string(spawned++), {0, 1, 0})
                .AddComponent<PhysicsEvents>(&log);
        }
    };
    // A visitor that takes itself away from inside its own enter.
    visitors[5]->GetComponent<PhysicsEvents>()->onEnter = [&](Collider&) { visitors[5]->SetActive(false); };

    for (GameObject* v : visitors) v->transform().SetPosition({0, 1, 0});
    Steps(scene, 3);
    // Then everything still alive walks out.
    for (GameObject* v : {visitors[4], scene.Find("Spawned0")}) v->transform().SetPosition({0, 1, 50});
    Steps(scene, 3);
    ExpectBalanced(log, {"V0", "V1", "V2", "V3", "V5"});
    EXPECT_EQ(Count(log, "West:exit:V0"), 1);  // taken away at once from inside the enter
    EXPECT_EQ(Count(log, "V4:enter:West"), 1);
    EXPECT_EQ(Count(log, "V4:exit:West"), 1);
    EXPECT_EQ(Count(log, "Spawned0:enter:East"), 1);
    EXPECT_EQ(Count(log, "Spawned0:exit:East"), 1);
    EXPECT_EQ(Count(log, "West:exit:V1"), 1);  // destroyed at the end of the frame: still one leave
    EXPECT_EQ(spawned, 1);
}

TEST(PhysicsTriggers, ContactHandlersMayDestroyWhatTheyTouch) {
    Scene scene;
    EventLog log;
    Floor(scene).AddComponent<PhysicsEvents>(&log);
    for (int i = 0; i < 5; ++i) DynamicBox(scene, "Bomb" + std::to_string(i), {i * 2.0f, 1, 0});
    auto& floor = *scene.Find("Floor")->GetComponent<PhysicsEvents>();
    floor.onContact = [&](const Collision& c) {
        if (c.gameObject().name() == "Bomb0")
            scene.DestroyImmediate(&c.gameObject());
        else
            scene.Destroy(&c.gameObject());
    };
    Steps(scene, 60);
    EXPECT_EQ(PhysicsWorld::Of(scene).BodyCount(), 0);
    EXPECT_EQ(log.size(), 5u);
}

TEST(PhysicsTriggers, DynamicBodyFallingIntoAVolumeAndStatics) {
    Scene scene;
    EventLog log;
    Floor(scene);
    StaticBox(scene, "Pool", {0, 0.5f, 0}, {4, 1, 4}, true).AddComponent<PhysicsEvents>(&log);
    // Two colliders without a body never meet: this static box inside the pool is silent.
    StaticBox(scene, "Rock", {1, 0.5f, 1}, {0.5f, 0.5f, 0.5f}).AddComponent<PhysicsEvents>(&log);
    GameObject& ball = scene.CreateObject("Ball");
    ball.transform().SetPosition({0, 3, 0});
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<PhysicsEvents>(&log);
    Steps(scene, 250);
    ASSERT_TRUE(ball.GetComponent<Rigidbody>()->IsSleeping());
    // Asleep inside the pool: still inside, no leave.
    EXPECT_EQ(log, (EventLog{"Pool:enter:Ball", "Ball:enter:Pool", "Ball:contact:Floor"}))
        << ::testing::PrintToString(log);

    // A static volume moved by its transform: leaves the sleeping ball, then comes back.
    log.clear();
    GameObject& pool = *scene.Find("Pool");
    pool.transform().SetPosition({10, 0.5f, 0});
    Steps(scene, 2);
    pool.transform().SetPosition({0, 0.5f, 0});
    Steps(scene, 2);
    EXPECT_EQ(log, (EventLog{"Pool:exit:Ball", "Ball:exit:Pool", "Pool:enter:Ball", "Ball:enter:Pool"}))
        << ::testing::PrintToString(log);
}

TEST(PhysicsTriggers, TriggersOfABodyTravelWithIt) {
    Scene scene;
    EventLog log;
    StaticBox(scene, "Post", {5, 1, 0}, {0.5f, 2, 0.5f}).AddComponent<PhysicsEvents>(&log);
    GameObject& cart = scene.CreateObject("Cart");
    cart.transform().SetPosition({0, 1, 0});
    auto& rb = cart.AddComponent<Rigidbody>();
    rb.UseGravity = false;
    cart.AddComponent<BoxCollider>();
    cart.AddComponent<PhysicsEvents>(&log);
    GameObject& sensor = scene.CreateObject("Sensor", &cart);
    sensor.transform().SetLocalPosition({2, 0, 0});
    auto& range = sensor.AddComponent<SphereCollider>();
    range.Radius = 0.5f;
    range.IsTrigger = true;
    rb.SetVelocity({2, 0, 0});
    // The sensor (2 ahead of the body) reaches the post first; the body itself never meets its
    // own sensor. After 1.5 s the body is 3 along, the sensor on the post.
    Steps(scene, 75);
    EXPECT_EQ(log, (EventLog{"Post:enter:Sensor", "Cart:enter:Post"})) << ::testing::PrintToString(log);
}

TEST(PhysicsTriggers, TurningATriggerSolidEndsItsOverlapsOnBothSides) {
    Scene scene;
    EventLog log;
    GameObject& pad = StaticBox(scene, "Pad", {0, 0, 0}, {2, 2, 2}, true);
    pad.AddComponent<PhysicsEvents>(&log);
    KinematicCapsule(scene, "Walker", {0, 0, 0}).AddComponent<PhysicsEvents>(&log);
    Steps(scene, 2);
    log.clear();
    pad.GetComponent<BoxCollider>()->IsTrigger = false;  // written directly
    Steps(scene, 2);
    EXPECT_EQ(log, (EventLog{"Pad:exit:Walker", "Walker:exit:Pad"})) << ::testing::PrintToString(log);
    log.clear();
    pad.GetComponent<BoxCollider>()->SetIsTrigger(true);
    Steps(scene, 2);
    EXPECT_EQ(log, (EventLog{"Pad:enter:Walker", "Walker:enter:Pad"})) << ::testing::PrintToString(log);
}

TEST(PhysicsTriggers, LayerMatrixFiltersContactsAndTriggers) {
    Scene scene;
    EventLog log;
    auto& world = PhysicsWorld::Of(scene);
    world.IgnoreLayerCollision(3, 4);
    EXPECT_TRUE(world.GetIgnoreLayerCollision(4, 3));
    EXPECT_FALSE(world.GetIgnoreLayerCollision(3, 3));
    GameObject& floor = Floor(scene);
    floor.SetLayer(4);
    GameObject& zone = StaticBox(scene, "Zone", {0, 2, 0}, {3, 1, 3}, true);
    zone.SetLayer(4);
    zone.AddComponent<PhysicsEvents>(&log);
    GameObject& ghost = DynamicBox(scene, "Ghost", {0, 4, 0});
    ghost.SetLayer(3);
    ghost.AddComponent<PhysicsEvents>(&log);
    GameObject& solid = DynamicBox(scene, "Solid", {5, 4, 0});
    solid.AddComponent<PhysicsEvents>(&log);
    Steps(scene, 100);
    EXPECT_LT(ghost.transform().position().y, -5);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.03f);
    EXPECT_EQ(Count(log, "Ghost:enter:Zone"), 0);
    EXPECT_EQ(Count(log, "Ghost:contact:Floor"), 0);

    // Back on a layer that meets the floor (a layer change is picked up at the next step).
    ghost.transform().SetPosition({0, 4, 0});
    ghost.GetComponent<Rigidbody>()->SetVelocity({});
    ghost.SetLayer(0);
    Steps(scene, 100);
    EXPECT_NEAR(ghost.transform().position().y, 0.5f, 0.03f);
    EXPECT_EQ(Count(log, "Ghost:enter:Zone"), 1);
    EXPECT_EQ(Count(log, "Ghost:contact:Floor"), 1);

    // Changing the matrix later applies to pairs already touching.
    world.IgnoreLayerCollision(0, 4);
    Steps(scene, 50);
    EXPECT_LT(ghost.transform().position().y, -1);
}

}  // namespace
}  // namespace bh
