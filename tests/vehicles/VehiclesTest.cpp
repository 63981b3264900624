// The revenge vehicles and their missiles on a small flat field, against a stand-in rival that
// records what they ask of it and stand-in tower sites that count their blasts: a missile that
// cannot catch its target, a walk that stops short, a raised barrel, two towers close together,
// the aircraft's last shot, the land mine's blinking, and the one cycle of vehicles.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Colliders.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"

#include "game/BuildingSite.h"
#include "game/CameraRequests.h"
#include "game/Revenge.h"
#include "game/SaveKeys.h"
#include "rivals/Competitors.h"
#include "support/Frames.h"
#include "support/TempDir.h"
#include "vehicles/Cannon.h"
#include "vehicles/FighterAircraft.h"
#include "vehicles/LandMine.h"
#include "vehicles/Missile.h"
#include "vehicles/Tank.h"
#include "vehicles/VehicleParts.h"
#include "vehicles/VehicleScenarios.h"

namespace bh {
namespace {

using testing::kFrame;

// The rival as its vehicle sees it.
class FakeCaptain : public Behaviour<FakeCaptain>, public RevengeCaptain {
  public:
    int Blasts = 0, Finished = 0;
    std::vector<std::string> Poses;
    Handle<GameObject> Seat;
    bool Shown = true;
    void ManageExplodeBridge() override { ++Blasts; }
    void FinishedWar() override { ++Finished; }
    void AnimationClip(std::string_view Clip, bool Value) override {
        Poses.push_back(std::string(Clip) + (Value ? " on" : " off"));
    }
    void Ride(GameObject* Seat_, bool Shown_) override {
        Seat = Seat_;
        Shown = Shown_;
        if (Seat_) gameObject().transform().SetParent(Seat_);
    }
};

// A tower site that stands until a missile blows it up.
class FakeSite : public Behaviour<FakeSite>, public BuildingSite {
  public:
    int Blasts = 0;
    bool Standing = true;
    BuildingCounter SiteKind() const override { return BuildingCounter::Tower; }
    bool IsComplete() const override { return Standing; }
    bool IsStanding() const override { return Standing; }
    Routine ExplodeTower(float Timer) override {
        co_await Seconds(Timer);
        Standing = false;
        ++Blasts;
    }
    void Detected(bool, GameObject*) override {}
    int BricksToFinish() const override { return 0; }
    int StationedSoldiers() const override { return 0; }
    void UpdateCapacity(int) override {}
    void ResetCapacity() override {}
};

// The camera director as the strike sees it: the framings asked for, in the order they start.
class FakeCamera : public Behaviour<FakeCamera>, public CameraRequests {
  public:
    struct Asked {
        CameraKind Kind;
        Handle<GameObject> Subject;
        bool Follow;
        float At;
    };
    std::vector<Asked> Framings;
    void ResetFollow() override {}
    void ShakeCamera(float) override {}
    void ManageMask(std::string_view) override {}
    const Asked* Now() const { return Framings.empty() ? nullptr : &Framings.back(); }

  protected:
    Routine Request(CameraKind kind, FrameTarget target, FrameMove move) override {
        Handle<FakeCamera> self(this);
        co_await Seconds(move.Delay);
        if (self) Framings.push_back({kind, target.Subject, move.Follow, Time().time()});
    }
};

struct Revenge : ::testing::Test {
    Scene library;  // templates, as the content library holds them: active, in no played scene
    Scene scene;
    GameObject* captain = nullptr;
    FakeCaptain* rival = nullptr;
    GameObject* missileTemplate = nullptr;
    GameObject* bridge = nullptr;
    GameObject* head = nullptr;
    GameObject* bunker = nullptr;

    void SetUp() override {
        log::ResetOnce();
        auto& nav = scene.AddService<Navigation>(scene);
        GameObject& ground = scene.CreateObject("Ground");
        auto& surface = ground.AddComponent<NavSurface>();
        surface.Size = {120, 1, 120};
        surface.Center = {0, -0.5f, 0};
        ASSERT_TRUE(nav.Bake().Ok);
        captain = &scene.CreateObject("Rival");
        rival = &captain->AddComponent<FakeCaptain>();
        missileTemplate = MissileTemplate(Missile::Types::Tank, 20, 180);
        bridge = &scene.CreateObject("Bridge");
        bridge->transform().SetPosition({0, 0, 20});
        head = &scene.CreateObject("Point_Competitors");
        head->transform().SetPosition({0, 0, 24});
        bunker = &scene.CreateObject("Bunker");
        bunker->transform().SetPosition({0, 0, 40});
    }

    GameObject* MissileTemplate(Missile::Types type, float speed, float turn) {
        GameObject& o = library.CreateObject("Missile Template");
        auto& m = o.AddComponent<Missile>();
        m.Type = type;
        m.Speed = speed;
        m.RotationSpeed = turn;
        return &o;
    }
    // A tower plot with its site below it.
    GameObject& Plot(Vec3 at, FakeSite** site = nullptr) {
        GameObject& plot = scene.CreateObject("Plot Tower");
        plot.transform().SetPosition(at);
        GameObject& building = scene.CreateObject("Building", &plot);
        FakeSite& s = building.AddComponent<FakeSite>();
        if (site) *site = &s;
        return plot;
    }
    VehicleOrders Orders() {
        return {.Captain = captain, .Bunker = bunker, .Bridge = bridge, .BridgeHead = head};
    }
    template <class V>
    V& Vehicle(const std::string& name, Vec3 at, float speed = 8) {
        GameObject& o = scene.CreateObject(name);
        o.transform().SetPosition(at);
        auto& agent = o.AddComponent<NavAgent>();
        agent.Speed = speed;
        agent.Acceleration = 40;
        agent.Radius = 0.9f;
        return o.AddComponent<V>();
    }
    void Run(float seconds) { testing::RunFor(scene, seconds); }
    template <class F>
    bool RunUntil(float seconds, F done) {
        return testing::RunUntil(scene, seconds, done);
    }
    size_t Missiles() {
        size_t n = 0;
        scene.ForEachObject([&](GameObject& o) {
            if (o.activeInHierarchy() && o.GetComponent<Missile>()) ++n;
        });
        return n;
    }
};

// ---------------------------------------------------------------- the missile

// A capped-turn missile circles a target inside its turn radius, and a slower one never catches
// a craft that flees: each ends on its aim point, exploded, within its life.
TEST_F(Revenge, AMissileThatCannotCatchItsTargetSnapsOntoItAndExplodesWithinItsLife) {
    struct Case {
        const char* name;
        Vec3 target;  // from the missile at the origin, which points along +z
        Vec3 flight;  // the target's own speed
        float speed, turn;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 20}, {}, 20, 180},
        {"beside it, inside its turn", {3, 0, 0.5f}, {}, 30, 30},
        {"fleeing faster", {0, 0, 10}, {0, 0, 40}, 20, 180},
        {"fleeing sideways", {0, 0, 10}, {35, 0, 0}, 20, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& plot = Plot(c.target);
        GameObject* t = MissileTemplate(Missile::Types::Tank, c.speed, c.turn);
        Missile* m = LaunchMissile(scene, t, {0, 0, 0}, Quat::Identity(),
                                   {.Target = &plot, .Captain = captain, .TypeTarget = "Tower"});
        ASSERT_NE(m, nullptr);
        m->LifeTime = 5;
        Handle<GameObject> flying = &m->gameObject();
        FakeSite* site = plot.GetComponentInChildren<FakeSite>();
        float flown = 0;
        const bool hit = RunUntil(8, [&] {
            plot.transform().SetPosition(plot.transform().position() + c.flight * kFrame);
            flown += kFrame;
            return site->Blasts > 0;
        });
        EXPECT_TRUE(hit) << "the tower was hit";
        EXPECT_LE(flown, 5.2f) << "within its life";
        Run(2.5f);
        EXPECT_FALSE(flying) << "the missile is gone after its hit";
        scene.Destroy(&plot);
    }
}

TEST_F(Revenge, AMissileWhoseKindHasNoRowForItsTargetIsDestroyedAtTheHit) {
    GameObject& plot = Plot({0, 0, 6});
    Missile* m = LaunchMissile(scene, missileTemplate, {0, 0, 0}, Quat::Identity(),
                               {.Target = &plot, .Captain = captain, .TypeTarget = "Bridge"});
    Handle<GameObject> flying = &m->gameObject();
    ASSERT_TRUE(RunUntil(3, [&] { return !flying; })) << "no row: destroyed, never left flying";
    EXPECT_EQ(plot.GetComponentInChildren<FakeSite>()->Blasts, 0);
    EXPECT_EQ(rival->Blasts, 0);
}

// ---------------------------------------------------------------- arrivals

// A walker that stops short of its exact point (the point off the mesh) or that cannot get
// anywhere still ends its walk: on its partial path's end, or at its give-up time.
TEST_F(Revenge, AWalkThatStopsShortEndsAtTheEndOfItsPathOrItsGiveUpTime) {
    struct Case {
        const char* name;
        Vec3 goal;
        float within, giveUp;
        bool agent;
        float endsBy;
    };
    const Case cases[] = {
        {"reached", {10, 0, 0}, 0.1f, 30, true, 4},
        {"off the mesh: a partial path", {70, 0, 0}, 0.1f, 30, true, 15},
        {"no agent: the give-up time", {10, 0, 0}, 0.1f, 2, false, 2.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& o = scene.CreateObject("Walker");
        NavAgent* agent = nullptr;
        if (c.agent) {
            agent = &o.AddComponent<NavAgent>();
            agent->Speed = 6;
            agent->Acceleration = 40;
        }
        GameObject& goal = scene.CreateObject("Goal");
        goal.transform().SetPosition(c.goal);
        const float t0 = scene.time().time();
        const vehicle::Trip trip = vehicle::Drive(agent, o, &goal, c.within, t0, c.giveUp);
        float ended = -1;
        RunUntil(c.endsBy + 1, [&] {
            if (vehicle::Over(trip, o, agent, scene.time().time())) ended = scene.time().time() - t0;
            return ended >= 0;
        });
        EXPECT_GE(ended, 0) << "the walk ended";
        EXPECT_LE(ended, c.endsBy);
        scene.Destroy(&o);
        scene.Destroy(&goal);
        Run(kFrame);
    }
}

// ---------------------------------------------------------------- the tank and the jeep

TEST_F(Revenge, TwoTowersWithinReachTakeTwoShotsWithoutMovingAndTheListOrderIsKept) {
    FakeSite *near = nullptr, *far = nullptr;
    // Listed far one first: the tank keeps the list's order, not the nearest first.
    GameObject& farPlot = Plot({-6, 0, 12}, &far);
    GameObject& nearPlot = Plot({6, 0, 8}, &near);
    Tank& tank = Vehicle<Tank>("Tank", {0, 0, 0});
    tank.Missile = missileTemplate;
    tank.ListTowers = {&farPlot, &nearPlot};
    tank.SetData(Orders());
    EXPECT_EQ(tank.Target.Get(), &farPlot);
    const Vec3 at = tank.transform().position();
    ASSERT_TRUE(RunUntil(1, [&] { return tank.Shots() == 2; }));
    EXPECT_LT(PlanarDistance(tank.transform().position(), at), 0.5f) << "both shots from where it stood";
    EXPECT_EQ(rival->Seat.Get(), &tank.gameObject()) << "the tank carries its captain";
    EXPECT_FALSE(rival->Shown);
    ASSERT_TRUE(RunUntil(5, [&] { return far->Blasts == 1 && near->Blasts == 1; })) << "each tower hit once";
    // Then the bridge: the mine at its middle, the blast at its far end, and home.
    ASSERT_TRUE(RunUntil(20, [&] { return rival->Blasts == 1; }));
    EXPECT_LE(PlanarDistance(tank.transform().position(), head->transform().position()), 0.3f)
        << "it blows the bridge from its far end";
    EXPECT_EQ(rival->Finished, 0);
    ASSERT_TRUE(RunUntil(20, [&] { return rival->Finished == 1; }));
    EXPECT_FALSE(captain->transform().parent()) << "the captain left the tank before it went";
    Run(kFrame);
    EXPECT_EQ(scene.Find("Tank"), nullptr);
}

// Each shot at a tower is ridden from its launch to its hit, arcing over from its launch climb;
// 1 s after the hit the camera is back on the vehicle for its next shot.
TEST_F(Revenge, TheCameraRidesEachShotToItsTowerThenGoesBackToTheVehicle) {
    struct Case {
        const char* name;
        Tank::Type type;
        Missile::Types missile;
        CameraKind back;
    };
    const Case cases[] = {{"tank", Tank::Type::Tank, Missile::Types::Tank, CameraKind::Tank},
                          {"jeep", Tank::Type::Jeep, Missile::Types::Jeep, CameraKind::Jeep}};
    GameObject& director = scene.CreateObject("Main Camera");
    auto& camera = director.AddComponent<FakeCamera>();
    ProvideCameraRequests(scene, camera, camera);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.Framings.clear();
        FakeSite* site = nullptr;
        GameObject& plot = Plot({0, 0, 14}, &site);
        Tank& tank = Vehicle<Tank>(c.name, {0, 0, 0});
        GameObject* shot = MissileTemplate(c.missile, 10, 60);
        shot->GetComponent<Missile>()->LaunchClimb = 45;
        tank.Missile = shot;
        tank.Types = c.type;
        tank.ListTowers = {&plot};
        tank.SetData(Orders());
        Handle<GameObject> flying;
        float highest = 0, launched = 0;
        int ridden = 0, flown = 0;
        ASSERT_TRUE(RunUntil(6, [&] {
            if (!flying)
                scene.ForEachObject([&](GameObject& o) {
                    if (o.GetComponent<Missile>() && o.activeInHierarchy() && !flying) {
                        flying = &o;
                        launched = scene.time().time();
                    }
                });
            if (flying && site->Blasts == 0) {
                highest = std::max(highest, flying->transform().position().y);
                ++flown;
                const FakeCamera::Asked* now = camera.Now();
                if (now && now->Kind == CameraKind::Missile && now->Follow && now->Subject == flying)
                    ++ridden;
            }
            return site->Blasts > 0;
        }));
        const float hit = scene.time().time();
        EXPECT_GE(hit - launched, 1.3f) << "a flight long enough to watch";
        EXPECT_GT(highest, 2.5f) << "it arcs over from its launch climb (the tower's foot is at 0)";
        // Every frame of its flight but the first two (the launcher's glance, then the ride starts).
        EXPECT_GE(ridden, flown - 3) << "ridden from launch to hit";
        ASSERT_TRUE(RunUntil(1.5f, [&] { return camera.Now()->Kind == c.back; })) << "back on the vehicle";
        EXPECT_EQ(camera.Now()->Subject.Get(), &tank.gameObject());
        EXPECT_NEAR(camera.Now()->At - hit, 1.0f, 0.05f);
        captain->transform().SetParent(nullptr);  // the rival rides it: he stays for the next case
        scene.Destroy(&tank.gameObject());
        scene.Destroy(&plot);
        Run(2.5f);
    }
}

TEST_F(Revenge, TheJeepWaitsForEachHitItsWheelsStillWhileItWaits) {
    FakeSite* first = nullptr;
    GameObject& a = Plot({0, 0, 6}, &first);
    GameObject& b = Plot({2, 0, 6});
    Tank& jeep = Vehicle<Tank>("Jeep", {0, 0, 0});
    jeep.Types = Tank::Type::Jeep;
    jeep.Missile = MissileTemplate(Missile::Types::Jeep, 20, 180);
    GameObject& wheel = scene.CreateObject("Wheel", &jeep.gameObject());
    jeep.Wheels = {&wheel};
    jeep.ListTowers = {&a, &b};
    jeep.SetData(Orders());
    EXPECT_EQ(rival->Poses.front(), "Driving on");
    ASSERT_TRUE(RunUntil(1, [&] { return jeep.Shots() == 1; }));
    // It stands until its missile hits and 1 s after: no second shot, no state, no spin.
    const Quat still = wheel.transform().localRotation();
    ASSERT_TRUE(RunUntil(3, [&] { return first->Blasts == 1; }));
    Run(0.5f);
    EXPECT_EQ(jeep.Shots(), 1);
    EXPECT_FALSE(jeep.GoToTarget || jeep.GoToBridge || jeep.GoToBunker);
    EXPECT_EQ(wheel.transform().localRotation(), still);
    ASSERT_TRUE(RunUntil(1, [&] { return jeep.Shots() == 2; })) << "the next tower 1 s after the hit";
    ASSERT_TRUE(RunUntil(40, [&] { return rival->Finished == 1; }));
    EXPECT_EQ(rival->Poses.back(), "Driving off");
}

// ---------------------------------------------------------------- the cannon

// A raised barrel never points within 0.99 of a flat direction: it aims by the horizontal parts.
TEST_F(Revenge, ARaisedBarrelFiresOnceItPointsAtTheTowerWithHeightsIgnored) {
    for (float raised : {0.0f, 25.0f, 60.0f}) {
        SCOPED_TRACE(raised);
        rival->Blasts = 0;
        GameObject& plot = Plot({10, 0, 20});
        Cannon& cannon = Vehicle<Cannon>("Cannon", {0, 0, 0});
        cannon.Missile = MissileTemplate(Missile::Types::Cannon, 20, 180);
        cannon.AimGiveUp = 100;  // the aim alone must fire it
        GameObject& gun = scene.CreateObject("Barrel", &cannon.gameObject());
        gun.transform().SetLocalPosition({0, 1, 0});
        const float r = raised * 3.14159265f / 180;
        gun.transform().SetRotation(Quat::LookRotation({0, std::sin(r), std::cos(r)}));
        cannon.Gun = &gun;
        GameObject& seat = scene.CreateObject("Point_Captain", &cannon.gameObject());
        cannon.Point_Captain = &seat;
        cannon.ListTowers = {&plot};
        VehicleOrders orders = Orders();
        orders.Bridge = &cannon.gameObject();  // it stands at the bridge already
        cannon.SetData(orders);
        EXPECT_EQ(rival->Seat.Get(), &seat);
        EXPECT_TRUE(rival->Shown) << "its rival pushes it, shown";
        ASSERT_TRUE(RunUntil(6, [&] { return cannon.Shots() == 1; })) << "it fired";
        EXPECT_NEAR(gun.transform().forward().y, std::sin(r), 0.02f) << "the barrel kept its raise";
        EXPECT_EQ(cannon.NextTower, 1);
        // The hit asks for the next tower 2 s later: none, so it leaves the bridge and the mine.
        ASSERT_TRUE(RunUntil(30, [&] { return rival->Blasts == 1; }));
        ASSERT_TRUE(RunUntil(30, [&] { return rival->Finished > 0; }));
        captain->transform().SetParent(nullptr);
        rival->Finished = 0;
        scene.Destroy(&plot);
        Run(kFrame);
    }
}

// ---------------------------------------------------------------- the aircraft

TEST_F(Revenge, TheAircraftsLastMissileIsTheOneAtTheLastTowerAndItsPointsTakeTurns) {
    GameObject& a = Plot({0, 0, 30});
    GameObject& b = Plot({20, 0, 40});
    GameObject& o = scene.CreateObject("FighterAircraft");
    auto& plane = o.AddComponent<FighterAircraft>();
    plane.Missile = MissileTemplate(Missile::Types::FighterAircraft, 30, 240);
    plane.Height = 8;
    plane.FireDistance = 10;
    plane.BridgeDistance = 5;
    GameObject& left = scene.CreateObject("Point L", &o);
    GameObject& right = scene.CreateObject("Point R", &o);
    plane.MissilesPoint = {&left, &right};
    plane.ListTowers = {&a, &b};
    plane.SetData(Orders());
    std::vector<bool> last;
    ASSERT_TRUE(RunUntil(40, [&] {
        if (plane.Shots() > static_cast<int>(last.size())) last.push_back(plane.LastShotWasLast());
        return rival->Blasts == 1;
    })) << "its missile blows the bridge";
    ASSERT_EQ(last.size(), 3u) << "two towers and the bridge";
    EXPECT_FALSE(last[0]) << "the first tower's missile lets the camera go back to it";
    EXPECT_TRUE(last[1]) << "the last tower's does not";
    EXPECT_EQ(plane.NextMissilesPoint, 1) << "left, right, left";
    // Home, it tells its captain and is gone: where it stood last is read while it is there.
    const Handle<GameObject> flying = &o;
    Vec3 landedAt;
    ASSERT_TRUE(RunUntil(40, [&] {
        if (flying) landedAt = o.transform().position();
        return rival->Finished == 1;
    })) << "home on the bunker";
    EXPECT_FALSE(flying) << "gone once home";
    EXPECT_LT(Distance(landedAt, bunker->transform().position()), 0.2f);
}

// Everything in reach as it takes off (towers by the bridge, the bridge by the rival): it still
// fires a second apart at least, and at the bridge, whose blast ends the war, only once the
// towers are down.
TEST_F(Revenge, TheAircraftWithEveryTargetInReachFiresASecondApartAndAtTheBridgeLast) {
    FakeSite *first = nullptr, *second = nullptr;
    GameObject& a = Plot({6, 0, 14}, &first);
    GameObject& b = Plot({-6, 0, 16}, &second);
    GameObject& o = scene.CreateObject("FighterAircraft");
    auto& plane = o.AddComponent<FighterAircraft>();
    plane.Missile = MissileTemplate(Missile::Types::FighterAircraft, 30, 240);
    plane.Height = 8;
    plane.ListTowers = {&a, &b};
    plane.SetData(Orders());
    std::vector<float> shotAt;
    int downAtBridgeShot = -1;
    ASSERT_TRUE(RunUntil(40, [&] {
        if (plane.Shots() > static_cast<int>(shotAt.size())) {
            shotAt.push_back(scene.time().time());
            if (shotAt.size() == 3) downAtBridgeShot = first->Blasts + second->Blasts;
        }
        return rival->Blasts == 1;
    })) << "its missile blows the bridge";
    ASSERT_EQ(shotAt.size(), 3u);
    EXPECT_GE(shotAt[1] - shotAt[0], 0.99f);
    EXPECT_GE(shotAt[2] - shotAt[1], 0.99f);
    EXPECT_EQ(downAtBridgeShot, 2) << "both towers down before the bridge is fired at";
}

// ---------------------------------------------------------------- the land mine

TEST_F(Revenge, TheMinesLightRisesInHalfASecondThenPulsesBetweenATenthAndFull) {
    GameObject& o = scene.CreateObject("Land Mine");
    GameObject& light = scene.CreateObject("Light", &o);
    auto& mine = o.AddComponent<LandMine>();
    mine.Signal = &light.AddComponent<MeshRenderer>();
    Run(0.5f);
    EXPECT_GE(mine.Transparency, 0.97f);
    float low = 1, high = 0;
    for (int i = 0; i < 120; ++i) {
        Run(kFrame);
        low = std::min(low, mine.Transparency);
        high = std::max(high, mine.Transparency);
    }
    EXPECT_NEAR(low, 0.1f, 0.04f);
    EXPECT_GE(high, 0.99f);
    EXPECT_NEAR(light.GetComponent<MeshRenderer>()->GetMaterial()->Color.a, mine.Transparency, 1e-5f);
}

// ---------------------------------------------------------------- the cycle

// A vehicle that records its orders.
class FakeVehicle : public Behaviour<FakeVehicle>, public ScenarioVehicle {
  public:
    bool Given = false;
    void SetData(const VehicleOrders&) override { Given = true; }
};

TEST_F(Revenge, TheCycleGoesCannonJeepTankAircraftAndAnEditedValueReadsModuloFour) {
    testing::TempDir dir;
    StoreError e;
    auto opened = Store::Open(dir.File("save.db"), e);
    ASSERT_TRUE(opened) << e.message;
    Store* store = &scene.AddService<Store>(std::move(*opened));
    RegisterVehicleScenarios(VehicleScenarioRows());  // as the vehicles folder registers them
    GameObject& o = scene.CreateObject("Commander Rival");
    auto& c = o.AddComponent<Competitors>();
    c.Name = "Rival";
    const char* names[] = {"Cannon", "Jeep", "Tank", "FighterAircraft"};
    Handle<GameObject>* slots[] = {&c.Cannon, &c.Jeep, &c.Tank, &c.FighterAircraft};
    for (int i = 0; i < 4; ++i) {
        GameObject& t = library.CreateObject(names[i]);
        t.AddComponent<FakeVehicle>();
        *slots[i] = &t;
    }
    struct Case {
        int stored;
        const char* sent;
        int next;
    };
    const Case cases[] = {{0, "Cannon", 1},          {1, "Jeep", 2}, {2, "Tank", 3},
                          {3, "FighterAircraft", 0}, {6, "Tank", 3}, {-1, "FighterAircraft", 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        c.StartRoutine(c.TypeOfRevenge(0, k.stored));
        Run(0.1f);
        ASSERT_TRUE(c.DefaultVehicle);
        EXPECT_EQ(c.DefaultVehicle->name(), k.sent);
        EXPECT_TRUE(c.DefaultVehicle->GetComponent<FakeVehicle>()->Given);
        EXPECT_EQ(store->GetInt(SaveKeys::AttackScenario), k.next);
        scene.Destroy(c.DefaultVehicle.Get());
    }
}

}  // namespace
}  // namespace bh
