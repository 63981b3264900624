// The player's commander and physics on the default level: his walk places him, nothing physics
// does moves him. A stone pushing him out as he steps into it, a piece of rock or anything thrown
// at him used to leave his body a velocity that nothing took away, and he slid off on his own.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include "economy/Character.h"
#include "economy/Stone.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// Counts the solid contacts his object receives, by the other side's object.
class ContactCount : public Behaviour<ContactCount> {
  public:
    std::function<bool(const GameObject&)> counts;
    int n = 0;
    void OnCollisionEnter(const Collision& c) override {
        if (counts && counts(c.collider().bodyObject())) ++n;
    }
};

// The default level, started, with the player's commander at hand.
struct Level {
    testing::DefaultLevel level;
    Character* player = nullptr;

    Level() {
        level.Start();
        player = level.game().PrincipalCharacter.Get();
        EXPECT_NE(player, nullptr);
        EXPECT_NE(player ? player->Body() : nullptr, nullptr);
    }
    Vec3 At() const { return player->transform().position(); }
    // How far he is from the walkable area (0 on it); a large number when no mesh is near.
    float OffLand() {
        auto* nav = level.scene().FindService<Navigation>();
        auto p = nav->NearestPoint(At(), 2.0f);
        return p ? PlanarDistance(*p, At()) : 1e9f;
    }
    // A solid box flying at `speed` from `from` toward him, without gravity.
    Rigidbody& Throw(Vec3 from, float speed) {
        GameObject& o = level.scene().CreateObject("Thrown box");
        o.transform().SetPosition(from);
        o.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
        auto& rb = o.AddComponent<Rigidbody>();
        rb.SetMass(5);
        rb.SetUseGravity(false);
        Vec3 to = At() + Vec3{0, 1, 0};
        rb.SetVelocity((to - from) * (speed / Distance(to, from)));
        return rb;
    }
};

// At the edge of his island, where any push outward would put him on the water.
TEST(CommanderBody, AtTheIslandsEdgeNoPushMovesHimNorCarriesHimOffLand) {
    struct Push {
        std::string what;
        std::function<void(Level&)> apply;
        std::function<void(Level&)> check;  // where it can miss: that it did reach him
    };
    Rigidbody* box = nullptr;
    const Push pushes[] = {
        {"a heavy box thrown at him from inland",
         [&](Level& t) {
             box = &t.Throw(t.At() + Vec3{0, 1, 3}, 15);
         },
         [&](Level&) {
             ASSERT_TRUE(box);
             EXPECT_GT(box->velocity().z, -10.0f) << "the box hit him";
         }},
        {"a blast behind him",
         [](Level& t) {
             t.player->Body()->AddExplosionForce(40, t.At() + Vec3{0, 0, 1}, 5, 0, ForceMode::Impulse);
         },
         nullptr},
        {"a kick straight at his body",
         [](Level& t) {
             t.player->Body()->AddForce({3, 0, -30}, ForceMode::VelocityChange);
         },
         nullptr},
    };
    for (const Push& push : pushes) {
        SCOPED_TRACE(push.what);
        Level t;
        ASSERT_TRUE(t.player);
        // Far past the island's southern edge: his walk stops at it.
        t.level.Script("stick 0 -1 6\nwait 0.5");
        Vec3 before = t.At();
        ASSERT_LT(t.OffLand(), 0.05f);
        push.apply(t);
        t.level.Frames(120);
        if (push.check) push.check(t);
        EXPECT_LT(PlanarDistance(t.At(), before), 1e-3f);
        EXPECT_EQ(t.player->Body()->velocity(), Vec3{});
        EXPECT_LT(t.OffLand(), 0.05f);
    }
}

TEST(CommanderBody, ARockBurstAtHisFeetNeitherTouchesNorShovesHim) {
    Level t;
    ASSERT_TRUE(t.player);
    auto* stone = t.level.scene().FindObjectOfType<Stone>();
    ASSERT_NE(stone, nullptr);
    ASSERT_TRUE(stone->Rocks);
    auto& seen = t.player->gameObject().AddComponent<ContactCount>();
    seen.counts = [](const GameObject& o) { return o.name().rfind("Piece", 0) == 0; };
    const Vec3 before = t.At();
    // The burst as a smashed stone makes it, right where he stands: the pieces start inside him.
    GameObject& burst =
        t.level.scene().Instantiate(*stone->Rocks, before + Vec3{0, 0.25f, 0}, Quat::Identity());
    burst.GetComponent<Rock>()->SetData(t.player->gameObject(), false, 10, nullptr);
    t.level.Frames(60);
    EXPECT_EQ(seen.n, 0);
    EXPECT_EQ(t.player->Body()->velocity(), Vec3{});
    EXPECT_LT(PlanarDistance(t.At(), before), 1e-3f);
}

// Walking into a stone: the stone stops him, and the craft hands him back to the stick at rest,
// wherever he came from; left standing there, the stone grows back at its time and, should it
// meet him, he smashes it once more and stands still again (at most the small step off it).
TEST(CommanderBody, AfterSmashingAStoneFromAnySideHeStandsStill) {
    // Approaches that used to leave him sliding (a step into the stone off its centre line) and
    // one that did not.
    const char* approaches[] = {"stick 0 -1 0.2\nstick -1 0 1.6", "stick 0 -1 0.4\nstick -1 0 1.6",
                                "stick -1 -0.2 3", "stick -1 0 1.6"};
    for (const char* walk : approaches) {
        SCOPED_TRACE(walk);
        Level t;
        ASSERT_TRUE(t.player);
        t.level.Script(std::string(walk) + "\nuntil key LengthBrickPrincipal >= 10 timeout 5\nwait 1.5");
        ASSERT_FALSE(t.player->IsCraft);
        Vec3 stopped = t.At();
        const int bricks = t.player->LengthBricks;
        t.level.Frames(180);
        EXPECT_LT(PlanarDistance(t.At(), stopped), 1e-3f);
        EXPECT_EQ(t.player->Body()->velocity(), Vec3{});
        // The stones grow back ten seconds after the smash.
        t.level.Frames(60 * 12);
        EXPECT_LE(t.player->LengthBricks, bricks + 10) << "only the stone that grew back against him";
        EXPECT_LT(PlanarDistance(t.At(), stopped), 0.3f);
        const Vec3 settled = t.At();
        t.level.Frames(180);
        EXPECT_LT(PlanarDistance(t.At(), settled), 1e-3f) << "no drift";
        EXPECT_EQ(t.player->Body()->velocity(), Vec3{});
    }
}

// A smashed stone grows back ten seconds later, whoever stands on its spot. He stands clear of a
// stone he bumped into, so it grows back beside him; where he walked on into its place, it grows
// back at its time all the same and, whole, meets him there: he smashes it again.
TEST(CommanderBody, ASmashedStoneGrowsBackAtItsTimeAndMeetsWhoeverStandsThere) {
    Level t;
    ASSERT_TRUE(t.player);
    t.level.Script("stick -1 0 1.6\nuntil key LengthBrickPrincipal >= 10 timeout 5");
    Stone* smashed = nullptr;
    for (Stone* s : t.level.scene().FindObjectsOfType<Stone>())
        if (s->IsDestroy) smashed = s;
    ASSERT_NE(smashed, nullptr);
    auto solid = [&] { return smashed->gameObject().GetComponent<BoxCollider>()->enabled(); };
    t.level.Frames(60 * 12);
    EXPECT_TRUE(solid()) << "grown back beside him";
    EXPECT_EQ(t.player->LengthBricks, 10);

    // Aimed at again, then walked through once the craft is over.
    t.level.Script(
        "stick -1 0 0.2\nuntil key LengthBrickPrincipal >= 20 timeout 5\n"
        "wait 1.5\nstick -1 0 0.15");
    ASSERT_LT(PlanarDistance(t.At(), smashed->transform().position()), 1.0f)
        << "he stands in the stone's place";
    const Vec3 stood = t.At();
    // Ten seconds after the smash it regrows (not a frame before), whole about half a second on.
    t.level.Frames(60 * 7);
    EXPECT_FALSE(smashed->Born) << "still waiting";
    t.level.Frames(60 * 5);
    EXPECT_GE(t.player->LengthBricks, 30) << "the regrown stone met him where he stands";
    // He steps off the stone he stood in (half its size at most) and stands still there.
    EXPECT_LT(PlanarDistance(t.At(), stood), 1.5f);
    const Vec3 settled = t.At();
    t.level.Frames(180);
    EXPECT_LT(PlanarDistance(t.At(), settled), 1e-3f) << "no drift";
}

}  // namespace
}  // namespace bh
