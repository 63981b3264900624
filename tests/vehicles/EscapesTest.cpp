// The escape helicopter, the player's missile launcher and its missile, on an empty field with a
// stand-in war that counts how often an escape is closed: the helicopter's speeds and the end of
// its flight, the rack's shorter way round, the one shot, the missile that homes after its climb's
// time cap, and the missile that cannot catch the helicopter but still ends the war.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include "game/Escapes.h"
#include "game/WarServices.h"
#include "support/CountingWar.h"
#include "support/Frames.h"
#include "vehicles/Helicopter.h"
#include "vehicles/Missile.h"
#include "vehicles/MissileLauncher.h"
#include "vehicles/PlayerAnswers.h"

namespace bh {
namespace {

using testing::kFrame;

// A craft that stands still and counts its bursts.
class FakeCraft : public Behaviour<FakeCraft>, public EscapeCraft {
  public:
    int Bursts = 0;
    void SetData(const EscapeOrders&) override {}
    GameObject* BoardingPoint() override { return &gameObject(); }
    float BoardingDistance() const override { return 1; }
    void Board() override {}
    void Explode() override { ++Bursts; }
};

struct Escapes : ::testing::Test {
    Scene library;  // templates, as the content library holds them
    Scene scene;
    testing::CountingWar* war = nullptr;
    PlayerAnswers* answers = nullptr;
    GameObject* rival = nullptr;
    GameObject* player = nullptr;

    void SetUp() override {
        log::ResetOnce();
        GameObject& w = scene.CreateObject("War");
        war = &w.AddComponent<testing::CountingWar>();
        WarServicesRef::Provide(scene, *war, *war);
        GameObject& a = scene.CreateObject("Escapes");
        answers = &a.AddComponent<PlayerAnswers>();
        EscapeServicesRef::Provide(scene, *answers, *answers);
        rival = &scene.CreateObject("Rival");
        player = &scene.CreateObject("Player");
    }

    GameObject* MissileTemplate(float speed) {
        GameObject& o = library.CreateObject("Launcher Missile");
        auto& m = o.AddComponent<Missile>();
        m.Type = Missile::Types::MissileLauncher;
        m.Speed = speed;
        m.RotationSpeed = 220;
        m.ArriveDistance = 10;
        m.LifeTime = 6;
        m.StallTime = 1;
        return &o;
    }
    Helicopter& MakeHelicopter(Vec3 at, Vec3 escape = {0, 30, 600}) {
        GameObject& o = scene.CreateObject("Helicopter");
        o.transform().SetPosition(at);
        auto& h = o.AddComponent<Helicopter>();
        h.PointEscape = escape;
        h.SetData({.PlayerPrincipal = player, .Competitor = rival});
        return h;
    }
    // A launcher at `at` with a rack, its pose at Tilt degrees, and two launch points on the rack.
    MissileLauncher& MakeLauncher(Vec3 at, float Tilt, float missileSpeed = 90) {
        GameObject& o = scene.CreateObject("Missile Launcher");
        o.transform().SetPosition(at);
        auto& l = o.AddComponent<MissileLauncher>();
        GameObject& rack = scene.CreateObject("Rack", &o);
        GameObject& pose = scene.CreateObject("Rack Pose", &o);
        pose.transform().SetLocalEulerAngles({Tilt, 0, 0});
        l.MissileCarrier = &rack;
        l.PositionMissileCarrier = &pose;
        for (float x : {-0.5f, 0.5f}) {
            GameObject& p = scene.CreateObject("Point", &rack);
            p.transform().SetLocalPosition({x, 0.2f, 3});
            l.MissilesPoint.push_back(&p);
        }
        l.Missile = MissileTemplate(missileSpeed);
        return l;
    }
    size_t Missiles() {
        size_t n = 0;
        scene.ForEachObject([&](GameObject& o) {
            if (o.activeInHierarchy() && o.GetComponent<Missile>()) ++n;
        });
        return n;
    }
    template <class F>
    bool RunUntil(float seconds, F done) {
        return testing::RunUntil(scene, seconds, done);
    }
    void Run(float seconds) { testing::RunFor(scene, seconds); }
};

// ---------------------------------------------------------------- the helicopter

TEST_F(Escapes, TheHelicopterSpeedsUpFromTwentyToFiftyInASecondAndAHalfAlongZOnly) {
    Helicopter& h = MakeHelicopter({12, 50, 4});
    h.Board();
    ASSERT_TRUE(RunUntil(10, [&] { return h.Go; })) << "down to its landing height, it lifts off";
    struct Sample {
        float after;  // seconds of flight
        float speed;
    };
    const Sample samples[] = {{0.5f, 30}, {1.0f, 40}, {1.5f, 50}, {3.0f, 50}};
    float flown = 0;
    for (const Sample& s : samples) {
        Run(s.after - flown);
        flown = s.after;
        EXPECT_NEAR(h.SpeedForward, s.speed, 0.5f) << "after " << s.after << " s";
    }
    EXPECT_FLOAT_EQ(h.transform().position().x, 12) << "it never drifts sideways";
    EXPECT_GT(h.transform().position().y, h.LandHeight) << "it climbs toward its flight height";
    EXPECT_EQ(war->EscapesFinished, 0) << "the escape goes on while it flies";
}

// Its flight ends PointEscape.z beyond where it was made, wherever that was; a flight no missile
// ended closes the escape itself, once, and takes the rival with it.
TEST_F(Escapes, AHelicopterNeverHitEndsTheEscapeAtItsOwnFlightsEnd) {
    for (float z : {-300.0f, 0.0f, 900.0f}) {
        SCOPED_TRACE(z);
        war->EscapesFinished = 0;
        rival = &scene.CreateObject("Rival");
        Helicopter& h = MakeHelicopter({0, 3, z}, {0, 30, 200});
        EXPECT_FLOAT_EQ(h.EscapePoint().z, z + 200);
        Handle<GameObject> craft = &h.gameObject(), fugitive = rival;
        h.Board();
        ASSERT_TRUE(RunUntil(20, [&] { return !craft; })) << "it is gone at its flight's end";
        EXPECT_EQ(war->EscapesFinished, 1);
        EXPECT_FALSE(fugitive) << "the rival goes with it";
    }
}

TEST_F(Escapes, TheHelicopterBurstsIntoItsPartsWhichFlyApartAndAreGone) {
    Helicopter& h = MakeHelicopter({0, 20, 0});
    std::vector<Handle<GameObject>> parts;
    for (Vec3 at : {Vec3{0, 0, 1}, Vec3{0, 0, -2}, Vec3{0, 1, 0}}) {
        GameObject& p = scene.CreateObject("Part", &h.gameObject());
        p.transform().SetLocalPosition(at);
        h.AllPart.push_back(&p);
        parts.push_back(&p);
    }
    Handle<GameObject> craft = &h.gameObject(), fugitive = rival;
    h.Explode();
    Run(0.5f);
    EXPECT_FALSE(craft);
    EXPECT_FALSE(fugitive);
    for (auto& p : parts) {
        ASSERT_TRUE(p) << "a part flies on for a while";
        EXPECT_GT(Distance(p->transform().position(), {0, 20, 0}), 1.5f) << "thrown away from the craft";
    }
    Run(5);
    for (auto& p : parts) EXPECT_FALSE(p);
}

// ---------------------------------------------------------------- the launcher

// The marker's pose read back in 0..360 (a tilt of 60 up is 300) is reached the short way.
TEST_F(Escapes, TheRackTurnsTheShorterWayRound) {
    struct Case {
        float current, target, step, expected;
    };
    const Case cases[] = {
        {0, 300, 10, -10},      // a raised pose read back as 300: up, not 350 degrees round
        {0, -60, 10, -10},      // the same pose written as -60
        {355, 5, 4, -1},        // across 0
        {10, 350, 100, -10},    // within one step: exactly there
        {170, -170, 15, -175},  // across 180
        {-60, 300, 10, -60},    // already there
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MissileLauncher::TurnRack(c.current, c.target, c.step), c.expected, 1e-3f)
            << c.current << " toward " << c.target;
}

TEST_F(Escapes, TheLauncherDrivesToItsPointRaisesItsRackAndFiresExactlyOnce) {
    GameObject& heli = scene.CreateObject("Target");
    heli.AddComponent<FakeCraft>();
    heli.transform().SetPosition({0, 30, 400});
    GameObject& point = scene.CreateObject("Point_Competitors");
    point.transform().SetPosition({0, 0, 8});
    MissileLauncher& l = MakeLauncher({0, 0, 0}, 300);
    l.SetData(&heli, player, &point);
    ASSERT_TRUE(RunUntil(3, [&] { return !l.GoToDirection; }));
    EXPECT_LE(PlanarDistance(l.transform().position(), point.transform().position()), 0.1f);
    EXPECT_EQ(l.Shots(), 0) << "the rack is raised first";
    // 60 degrees at 100 a second.
    ASSERT_TRUE(RunUntil(1, [&] { return l.Shots() > 0; }));
    EXPECT_EQ(Missiles(), 1u);
    l.FireTheMissile();
    Run(1);
    EXPECT_EQ(l.Shots(), 1) << "one missile, whatever asks again";
}

TEST_F(Escapes, FireTheMissileDuringTheDriveStopsItThereAndFiresOnce) {
    GameObject& heli = scene.CreateObject("Target");
    heli.AddComponent<FakeCraft>();
    heli.transform().SetPosition({0, 30, 400});
    GameObject& point = scene.CreateObject("Point_Competitors");
    point.transform().SetPosition({0, 0, 30});
    MissileLauncher& l = MakeLauncher({0, 0, 0}, -60);
    l.SetData(&heli, player, &point);
    Run(0.5f);
    l.FireTheMissile();
    const float stoppedAt = l.transform().position().z;
    ASSERT_TRUE(RunUntil(2, [&] { return l.Shots() > 0; }));
    EXPECT_FLOAT_EQ(l.transform().position().z, stoppedAt);
    Run(2);
    EXPECT_EQ(l.Shots(), 1);
}

// ---------------------------------------------------------------- its missile

// Fired level (it never reaches its climb height) it homes after its climb's time cap; fast
// enough it bursts the craft; too slow to catch it, it still ends on it within its life. Either
// way the craft bursts once, the launcher goes and the escape is closed once.
TEST_F(Escapes, TheLaunchersMissileEndsTheEscapeWhetherOrNotItCanCatchTheCraft) {
    struct Case {
        const char* name;
        float missile, craft;  // speeds
    };
    const Case cases[] = {{"it catches up", 90, 50}, {"it cannot", 40, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        war->EscapesFinished = 0;
        GameObject& heli = scene.CreateObject("Target");
        auto& craft = heli.AddComponent<FakeCraft>();
        heli.transform().SetPosition({0, 20, 60});
        GameObject& launcher = scene.CreateObject("Launcher");
        answers->DefaultMissileLauncher = &launcher;
        Handle<GameObject> vehicle = &launcher;
        Missile* m = LaunchMissile(scene, MissileTemplate(c.missile), {0, 1, 0}, Quat::Identity(),
                                   {.Target = &heli, .Captain = player, .DefaultMissileLauncher = &launcher});
        ASSERT_NE(m, nullptr);
        const float life = m->LifeTime;
        Run(kFrame);
        EXPECT_TRUE(m->Climbing());
        ASSERT_TRUE(RunUntil(m->ClimbTime + 1, [&] { return m->FollowTarget(); }))
            << "it homes although it never reached its climb height";
        float flown = 0;
        const bool hit = RunUntil(10, [&] {
            heli.transform().SetPosition(heli.transform().position() + Vec3{0, 0, c.craft * kFrame});
            flown += kFrame;
            return craft.Bursts > 0;
        });
        EXPECT_TRUE(hit);
        EXPECT_LE(flown, life + 0.1f);
        EXPECT_EQ(craft.Bursts, 1);
        EXPECT_EQ(war->EscapesFinished, 1);
        EXPECT_FALSE(vehicle) << "the launcher goes at the hit";
        scene.Destroy(&heli);
        Run(0.5f);
    }
}

}  // namespace
}  // namespace bh
