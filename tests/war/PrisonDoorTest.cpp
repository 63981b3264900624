// The prison's door on the default level (island 2): it swings on the prison's animator, whose clip
// it follows (a slower animator swings it slower), the animator is on only from the opening until
// 5 s after the release, an emptied prison's door stands open after a restart, and a prison on an
// island the player does not hold never opens.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "war/Prison.h"

namespace bh {
namespace {

constexpr const char* kPrison = "Island 2/Plot Prison/Unlocked/Prison";

Prison& ThePrison(testing::DefaultLevel& level) {
    return *level.scene().Find(kPrison)->GetComponent<Prison>();
}

// Degrees the door has turned about its up axis from shut (the content's door stands unturned).
float DoorTurn(Prison& prison) {
    const Vec3 f = prison.Door->transform().localRotation() * Vec3{0, 0, 1};
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
}

bool AnimatorOn(Prison& prison) {
    const auto* anim = prison.gameObject().GetComponent<Animator>();
    return anim && anim->enabled();
}

TEST(PrisonDoor, SwingsOnTheAnimatorWhichGoesOffFiveSecondsAfterTheRelease) {
    testing::DefaultLevel level;
    testing::SeedIslandsOneAndTwoWon(level.store());
    level.Start(2);
    Prison& prison = ThePrison(level);
    ASSERT_TRUE(prison.Door);
    EXPECT_FALSE(AnimatorOn(prison));
    EXPECT_NEAR(DoorTurn(prison), 0, 0.01f);
    prison.OpenDoor();
    // Seconds after the opening: the animator, the door's turn (a share of the full swing, or a
    // range for the middle of it) and the release.
    struct Check {
        float at;
        bool animatorOn;
        float turnFrom, turnTo;
        bool freed;
    } checks[] = {
        {0.4f, true, 0.3f, 0.95f, false},  // swinging
        {1.2f, true, 1.0f, 1.0f, true},    // open; released at 1 s
        {5.9f, true, 1.0f, 1.0f, true},    // still on 4.9 s after the release
        {6.2f, false, 1.0f, 1.0f, true},   // off 5 s after it
        {9.0f, false, 1.0f, 1.0f, true},   // and the door stays open
    };
    float now = 0;
    for (const Check& c : checks) {
        level.Frames(static_cast<int>(std::lround((c.at - now) * 60)));
        now = c.at;
        SCOPED_TRACE(c.at);
        EXPECT_EQ(AnimatorOn(prison), c.animatorOn);
        const float share = DoorTurn(prison) / Prison::DoorAngle;
        EXPECT_GE(share, c.turnFrom - 0.01f);
        EXPECT_LE(share, c.turnTo + 0.01f);
        EXPECT_EQ(prison.IsEmpty(), c.freed);
    }
}

TEST(PrisonDoor, FollowsTheAnimatorsClip) {
    testing::DefaultLevel level;
    testing::SeedIslandsOneAndTwoWon(level.store());
    level.Start(2);
    Prison& prison = ThePrison(level);
    prison.DoorAnimator().Speed = 0.5f;
    prison.OpenDoor();
    // At half speed the clip is half through when a full-speed swing would be over.
    level.Frames(static_cast<int>(std::lround(Prison::DoorSwing * 60)));
    const Animator& anim = prison.DoorAnimator();
    ASSERT_TRUE(anim.IsInState("Open"));
    EXPECT_NEAR(anim.CurrentNormalizedTime(), 0.5f, 0.05f);
    const float share = DoorTurn(prison) / Prison::DoorAngle;
    EXPECT_GT(share, 0.5f);
    EXPECT_LT(share, 0.9f);
    level.Frames(static_cast<int>(std::lround(Prison::DoorSwing * 60)));
    EXPECT_NEAR(DoorTurn(prison) / Prison::DoorAngle, 1, 0.01f);
}

TEST(PrisonDoor, AnEmptiedPrisonStandsOpenAfterARestartAndOpensNoMore) {
    testing::DefaultLevel level;
    testing::SeedIslandsOneAndTwoWon(level.store());
    level.Start(2);
    ThePrison(level).OpenDoor();
    level.Frames(120);
    level.Script("restart");
    Prison& prison = ThePrison(level);
    EXPECT_TRUE(prison.IsEmpty());
    EXPECT_NEAR(DoorTurn(prison) / Prison::DoorAngle, 1, 0.01f);
    prison.OpenDoor();
    level.Frames(30);
    EXPECT_FALSE(AnimatorOn(prison));
}

TEST(PrisonDoor, StaysShutOnAnIslandThePlayerDoesNotHold) {
    testing::DefaultLevel level;
    level.Start(2);
    Prison& prison = ThePrison(level);
    prison.OpenDoor();
    level.Frames(90);
    EXPECT_FALSE(AnimatorOn(prison));
    EXPECT_NEAR(DoorTurn(prison), 0, 0.01f);
    EXPECT_FALSE(prison.IsEmpty());
}

}  // namespace
}  // namespace bh
