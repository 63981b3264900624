// The escapes by water on an empty sea: the rival's jetski and boat heading out from their island,
// the player's fighter aircraft that hunts the jetski, the player's boat that hunts the boat, and
// their one missile whose hit ends the escape; and the plot the craft is launched from. The
// player's side is the game's own; a stand-in war counts the escapes it finishes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "economy/Ground.h"
#include "game/Escapes.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "rivals/Competitors.h"
#include "support/CountingWar.h"
#include "support/DefaultLevel.h"
#include "support/Frames.h"
#include "vehicles/Boat.h"
#include "vehicles/FighterAircraft.h"
#include "vehicles/Jetski.h"
#include "vehicles/Missile.h"
#include "vehicles/PlayerAnswers.h"

namespace bh {
namespace {

using testing::kFrame;

struct Sea : ::testing::Test {
    Scene library;  // templates, as the content library holds them
    Scene scene;
    testing::CountingWar* war = nullptr;
    GameObject* player = nullptr;
    GameObject* island = nullptr;
    GameObject* plot = nullptr;

    void SetUp() override {
        log::ResetOnce();
        GameObject& w = scene.CreateObject("War");
        war = &w.AddComponent<testing::CountingWar>();
        WarServicesRef::Provide(scene, *war, *war);
        scene.CreateObject("Escapes").AddComponent<PlayerAnswers>();
        player = &scene.CreateObject("Principal");
        // The rival's island lies well off x 0; its launch plot sits on its near edge.
        island = &scene.CreateObject("Island 4");
        island->AddComponent<Island>();
        island->transform().SetPosition({192, 0, 0});
        plot = &scene.CreateObject("Plot", island);
        plot->transform().SetPosition({180, 0, -16});
    }

    GameObject* MissileTemplate(Missile::Types type, float speed) {
        GameObject& o = library.CreateObject("Missile Template");
        auto& m = o.AddComponent<Missile>();
        m.Type = type;
        m.Speed = speed;
        m.RotationSpeed = 720;
        return &o;
    }
    template <class Craft>
    Craft& Escape(Vec3 at, float speed) {
        GameObject& o = scene.CreateObject("Escape Craft");
        o.transform().SetPosition(at);
        auto& craft = o.AddComponent<Craft>();
        craft.Speed = speed;
        craft.SetData({.PlayerPrincipal = player, .WaterGround = plot});
        return craft;
    }
    Boat& PlayerBoat(Vec3 at, float speed, float line) {
        GameObject& o = scene.CreateObject("Player Boat");
        o.transform().SetPosition(at);
        GameObject& point = scene.CreateObject("Point_Missile", &o);
        point.transform().SetLocalPosition({0, 0, 1});
        auto& boat = o.AddComponent<Boat>();
        boat.Types = Boat::Type::Player;
        boat.Missile = MissileTemplate(Missile::Types::Boat, 60);
        boat.Point_Missile = &point;
        boat.Speed = speed;
        boat.ShotLine = line;
        boat.ShotGiveUp = 12;
        return boat;
    }
    size_t Missiles() {
        size_t n = 0;
        scene.ForEachObject([&](GameObject& o) {
            if (o.activeInHierarchy() && o.GetComponent<Missile>()) ++n;
        });
        return n;
    }
};

// Whatever height it sets out at, the craft heads for its island's x far out, and its height
// closes on the sea's on the way.
TEST_F(Sea, AnEscapeCraftHeadsOutFromItsOwnIslandAndSettlesOnTheSeaHeight) {
    struct Case {
        const char* name;
        bool boat;
        float startHeight;
    };
    for (const Case c : {Case{"a jetski on the plot", false, 0}, Case{"a jetski set high", false, 30},
                         Case{"a boat set low", true, -20}}) {
        SCOPED_TRACE(c.name);
        EscapeCraft* craft = nullptr;
        GameObject* o = nullptr;
        const Vec3 at{180, c.startHeight, -16};
        if (c.boat) {
            auto& b = Escape<Boat>(at, 40);
            b.SeaHeight = 0.5f;
            b.FarZ = 400;
            craft = &b, o = &b.gameObject();
        } else {
            auto& j = Escape<Jetski>(at, 40);
            j.SeaHeight = 0.5f;
            j.FarZ = 400;
            craft = &j, o = &j.gameObject();
        }
        craft->Board();  // no seat: it sets out alone
        testing::RunFor(scene, 11);
        const Vec3 p = o->transform().position();
        EXPECT_NEAR(p.z, 400, 0.5f) << "out at its far point";
        EXPECT_NEAR(p.x, 192, 0.5f) << "at its island's x, not x 0";
        EXPECT_NEAR(p.y, 0.5f, 0.05f) << "on the sea";
        scene.Destroy(o);
        testing::RunFor(scene, kFrame);
    }
}

// The player's aircraft fires once, 5 s after it reaches its height, whether it has caught up
// with the jetski or not; its missile ends the escape: the jetski blows up and the war is won.
TEST_F(Sea, ThePlayersAircraftFiresExactlyOnceFiveSecondsAfterItsClimbAndItsHitEndsTheEscape) {
    struct Case {
        const char* name;
        Vec3 jetskiAt;
        float jetskiSpeed;
    };
    for (const Case c : {Case{"beside it", {4, 0, 4}, 2}, Case{"far ahead and fleeing", {0, 0, 200}, 30}}) {
        SCOPED_TRACE(c.name);
        war->EscapesFinished = 0;
        Jetski& jetski = Escape<Jetski>(c.jetskiAt, c.jetskiSpeed);
        Handle<GameObject> jetskiObject = &jetski.gameObject();
        jetski.ManageDirection();
        GameObject& o = scene.CreateObject("FighterAircraftJetski");
        auto& plane = o.AddComponent<FighterAircraft>();
        plane.Types = FighterAircraft::Type::Jetski;
        plane.Missile = MissileTemplate(Missile::Types::FighterAircraft, 40);
        plane.Height = 6;
        plane.Speedup = 6;
        plane.SpeedForward = 14;
        Handle<GameObject> planeObject = &o;
        plane.Hunt(player, &jetski.gameObject());
        float climbed = -1, shot = -1;
        int shots = 0;
        ASSERT_TRUE(testing::RunUntil(scene, 20, [&] {
            if (FighterAircraft* p = planeObject ? planeObject->GetComponent<FighterAircraft>() : nullptr) {
                if (climbed < 0 && !p->TakeOff) climbed = scene.time().time();
                if (p->Shots() > shots) shots = p->Shots(), shot = scene.time().time();
            }
            return war->EscapesFinished > 0;
        })) << "its missile hits";
        EXPECT_EQ(shots, 1);
        EXPECT_NEAR(shot - climbed, 5, 2 * kFrame);
        testing::RunFor(scene, 1);
        EXPECT_FALSE(jetskiObject) << "blown up";
        testing::RunFor(scene, 5);
        EXPECT_EQ(war->EscapesFinished, 1) << "the escape ends once";
        EXPECT_FALSE(planeObject) << "gone 5 s after breaking away";
        EXPECT_EQ(Missiles(), 0u);
    }
}

// The player's boat fires once, the first frame it is ShotLine beyond where it set out, wherever
// the rival's boat is; a chase that never gets there fires at its give-up time. Its hit blows
// the rival's boat up and removes the player's.
TEST_F(Sea, ThePlayersBoatFiresOnceAtItsLineOrItsGiveUpAndItsHitEndsBothBoats) {
    struct Case {
        const char* name;
        Vec3 preyAt;
        float preySpeed;
        bool atLine;  // it crosses its line (else it gives up first)
    };
    for (const Case c : {Case{"fleeing ahead", {10, 0, 30}, 8, true}, Case{"far ahead", {0, 0, 300}, 0, true},
                         Case{"behind it, standing", {0, 0, -40}, 0, false}}) {
        SCOPED_TRACE(c.name);
        war->EscapesFinished = 0;
        Boat& prey = Escape<Boat>(c.preyAt, c.preySpeed);
        Handle<GameObject> preyObject = &prey.gameObject();
        if (c.preySpeed > 0) prey.ManageDirection();
        Boat& hunter = PlayerBoat({0, 0, 0}, 14, 50);
        Handle<GameObject> hunterObject = &hunter.gameObject();
        hunter.Hunt(player, &prey.gameObject());
        const float start = scene.time().time();
        float firedZ = 0, firedAt = -1;
        ASSERT_TRUE(testing::RunUntil(scene, 20, [&] {
            if (firedAt < 0 && Missiles() > 0) {
                firedZ = hunterObject->transform().position().z;
                firedAt = scene.time().time();
                EXPECT_EQ(Missiles(), 1u);
            }
            return war->EscapesFinished > 0;
        })) << "its missile hits";
        if (c.atLine) {
            EXPECT_GE(firedZ, 50);
            EXPECT_LT(firedZ, 50 + 14 * 2 * kFrame) << "the first frame past its line";
        } else {
            EXPECT_NEAR(firedAt - start, 12, 3 * kFrame) << "at its give-up time";
        }
        testing::RunFor(scene, 1);
        EXPECT_EQ(war->EscapesFinished, 1);
        EXPECT_FALSE(preyObject) << "blown up";
        EXPECT_FALSE(hunterObject) << "the player's boat is gone with the hit";
    }
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// Where the rival's craft is launched: the unlocked plots of its island farthest first from the
// rival (heights ignored, ties in plot order), the first it has a whole way to; none at all when
// it reaches none (the rival then dies on the spot).
TEST(WaterGround, TheFarthestUnlockedPlotTheRivalCanReachTiesInPlotOrder) {
    testing::DefaultLevel level;  // its store; the plots are made here, held inactive
    Scene& scene = level.scene();
    Store& store = level.store();
    GameObject& islandObject = scene.CreateObject("Island", nullptr, false);
    Island& island = islandObject.AddComponent<Island>();
    struct Plot {
        const char* name;
        Vec3 at;
        bool unlocked;
    };
    const Plot plots[] = {
        {"near", {4, 0, 0}, true},
        {"far-locked", {40, 0, 0}, false},
        {"tie-first", {0, 30, 20}, true},
        {"tie-second", {-20, 0, 0}, true},
        {"farther-high", {0, 50, -25}, true},
    };
    for (const Plot& p : plots) {
        GameObject& o = scene.CreateObject(p.name, &islandObject, false);
        o.transform().SetPosition(p.at);
        Ground& g = o.AddComponent<Ground>();
        g.Name = p.name;
        island.ListGrounds.push_back(&g);
        store.SetString(SaveKeys::GroundState(p.name), p.unlocked ? SaveFlags::Unlocked : SaveFlags::Locked);
    }
    island.ListGrounds.insert(island.ListGrounds.begin(), Handle<Ground>{});  // a plot that is gone
    struct Case {
        const char* name;
        std::vector<std::string> unreachable;
        const char* expected;  // null: none
    };
    const Case cases[] = {
        {"the farthest, its height ignored", {}, "farther-high"},
        {"the first of two equally far", {"farther-high"}, "tie-first"},
        {"the second of them", {"farther-high", "tie-first"}, "tie-second"},
        {"none reachable", {"farther-high", "tie-first", "tie-second", "near"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* got = Competitors::FarthestPlot(island, store, {0, 0, 0}, [&](const GameObject& plot) {
            return std::find(c.unreachable.begin(), c.unreachable.end(), plot.name()) == c.unreachable.end();
        });
        if (!c.expected)
            EXPECT_EQ(got, nullptr);
        else
            EXPECT_EQ(got ? got->name() : "none", c.expected);
    }
}

}  // namespace
}  // namespace bh
