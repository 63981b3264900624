// Barn animals: into the barn of their island when a war starts there, standing once within half
// a unit of it; left where they stand on an island without a barn; and always the animals of the
// player's newest island, worked out again at every start.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/anim/LimbPose.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"

#include "game/BarnAnimals.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "rivals/Animals.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

std::vector<Animals*> Herd(Scene& scene) { return scene.FindObjectsOfType<Animals>(); }
GameObject* IslandRoot(testing::DefaultLevel& level, size_t i) {
    return level.game().Level().Islands[i].Get();
}

TEST(Animals, RunIntoTheBarnAndStandWithinHalfAUnit) {
    testing::DefaultLevel level;
    level.Start();
    GameObject* home = IslandRoot(level, 0);
    GameObject* barn = home->GetComponent<Island>()->Barn.Get();
    ASSERT_TRUE(barn) << "the home island has a barn";
    const std::vector<Animals*> herd = Herd(level.scene());
    ASSERT_GE(herd.size(), 2u);
    for (Animals* a : herd) {
        EXPECT_EQ(a->HomeIsland(), home) << a->Name;
        EXPECT_GT(PlanarDistance(a->transform().position(), barn->transform().position()), 1.0f)
            << a->Name << " grazes outside the barn before the war";
    }
    BarnAnimals::WarStarted(level.scene(), home);
    for (Animals* a : herd) EXPECT_TRUE(a->GoToBarn) << a->Name;
    level.Frames(600);
    for (Animals* a : herd) {
        const Vec3 at = a->transform().position();
        EXPECT_LE(PlanarDistance(at, barn->transform().position()), Animals::ArriveDistance) << a->Name;
        EXPECT_FALSE(a->GoToBarn) << a->Name << " stands, it does not run on the spot";
        NavAgent* agent = a->gameObject().GetComponent<NavAgent>();
        ASSERT_TRUE(agent);
        EXPECT_FALSE(agent->enabled()) << a->Name;
        level.Frames(60);
        EXPECT_EQ(a->transform().position(), at) << a->Name << " stays in the barn";
    }
    // A war from another island leaves them alone.
    BarnAnimals::WarStarted(level.scene(), IslandRoot(level, 1));
    for (Animals* a : herd) EXPECT_FALSE(a->GoToBarn) << a->Name;
}

TEST(Animals, OnAnIslandWithoutABarnTheyStayPut) {
    testing::DefaultLevel level;
    level.Start();
    GameObject* home = IslandRoot(level, 0);
    home->GetComponent<Island>()->Barn = {};
    const std::vector<Animals*> herd = Herd(level.scene());
    ASSERT_FALSE(herd.empty());
    std::vector<Vec3> before;
    for (Animals* a : herd) before.push_back(a->transform().position());
    BarnAnimals::WarStarted(level.scene(), home);
    level.Frames(120);
    for (size_t i = 0; i < herd.size(); ++i) {
        EXPECT_FALSE(herd[i]->GoToBarn) << herd[i]->Name;
        EXPECT_EQ(herd[i]->transform().position(), before[i]) << herd[i]->Name;
    }
}

TEST(Animals, BelongToThePlayersNewestIslandAfterAWarAndAtTheNextStart) {
    testing::DefaultLevel level;
    level.Start();
    GameObject* first = IslandRoot(level, 1);
    const std::string name = first->GetComponent<Island>()->Island_Name;
    // Lost: still the home island's.
    BarnAnimals::WarEnded(level.scene(), IslandRoot(level, 0));
    for (Animals* a : Herd(level.scene())) EXPECT_EQ(a->HomeIsland(), IslandRoot(level, 0)) << a->Name;
    // Won: the conquered island's, and so again after a restart, with no list stored.
    level.store().SetString(SaveKeys::IslandState(name), SaveFlags::WasColonized);
    BarnAnimals::WarEnded(level.scene(), IslandRoot(level, 0));
    for (Animals* a : Herd(level.scene())) EXPECT_EQ(a->HomeIsland(), first) << a->Name;
    level.Script("restart");
    level.Frames(2);
    const std::vector<Animals*> herd = Herd(level.scene());
    ASSERT_FALSE(herd.empty());
    for (Animals* a : herd) EXPECT_EQ(a->HomeIsland(), IslandRoot(level, 1)) << a->Name;
}

// Their legs: on the way to the barn they walk or run by their speed (the one that gets ahead
// runs with the wide stride; one the crowd holds back walks), the legs swinging, diagonal legs
// together; standing in the barn, "Idle" and the legs hang straight again.
TEST(Animals, RunOnTheirLegsAndStandStillInTheBarn) {
    testing::DefaultLevel level;
    level.Start();
    const std::vector<Animals*> herd = Herd(level.scene());
    ASSERT_FALSE(herd.empty());
    auto swing = [](Animals* a, const char* leg) {
        const Vec3 down = a->transform().Find(leg)->transform().localRotation() * Vec3{0, -1, 0};
        return down.z;  // how far forward the foot points
    };
    BarnAnimals::WarStarted(level.scene(), IslandRoot(level, 0));
    std::vector<float> widest(herd.size(), 0);
    std::vector<bool> ran(herd.size(), false), moved(herd.size(), false);
    for (int frame = 0; frame < 60; ++frame) {
        level.Frames(1);
        for (size_t i = 0; i < herd.size(); ++i) {
            auto* am = herd[i]->gameObject().GetComponent<Animator>();
            auto* limbs = herd[i]->gameObject().GetComponent<LimbPose>();
            ASSERT_TRUE(am && limbs) << herd[i]->Name;
            if (am->IsInState("Run") && limbs->Stride == Animals::RunStride) ran[i] = true;
            if (am->IsInState("Walk") || am->IsInState("Run")) moved[i] = true;
            widest[i] = std::max(widest[i], std::fabs(swing(herd[i], "Leg FL")));
            EXPECT_NEAR(swing(herd[i], "Leg FL"), swing(herd[i], "Leg BR"), 0.2f) << "diagonal legs together";
        }
    }
    EXPECT_NE(std::find(ran.begin(), ran.end(), true), ran.end()) << "one runs, with the wide stride";
    for (size_t i = 0; i < herd.size(); ++i) {
        EXPECT_TRUE(moved[i]) << herd[i]->Name << " walks or runs";
        EXPECT_GT(widest[i], 0.3f) << herd[i]->Name << " its legs swing as it goes";
    }
    level.Frames(600);
    for (Animals* a : herd) {
        EXPECT_FALSE(a->GoToBarn) << a->Name;
        EXPECT_TRUE(a->gameObject().GetComponent<Animator>()->IsInState("Idle")) << a->Name;
        EXPECT_NEAR(swing(a, "Leg FL"), 0, 0.02f) << a->Name << " stands on straight legs";
    }
}

TEST(Animals, TheGaitFollowsTheSpeed) {
    Animals a;  // walks at 1.5, runs at 4
    struct Case {
        float Speed;
        int Gait;
    };
    for (const Case& c : {Case{0, 0}, Case{0.25f, 0}, Case{0.4f, 1}, Case{1.5f, 1}, Case{2.7f, 1},
                          Case{2.8f, 2}, Case{4, 2}, Case{9, 2}})
        EXPECT_EQ(a.GaitFor(c.Speed), c.Gait) << c.Speed;
}

}  // namespace
}  // namespace bh
