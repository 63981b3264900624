#include <cmath>

#include <gtest/gtest.h>

#include "platform/anim/LimbPose.h"
#include "platform/app/Frame.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A figure as the commander templates build it: limbs hanging from pivots, the right arm under
// the body, one of them turned at rest so the pose is seen to start from there.
struct Figure {
    Scene scene;
    GameObject& root = scene.CreateObject("Commander");
    GameObject& body = scene.CreateObject("Body");
    GameObject& armL = scene.CreateObject("Arm L");
    GameObject& armR = scene.CreateObject("Arm R");
    GameObject& legL = scene.CreateObject("Leg L");
    GameObject& legR = scene.CreateObject("Leg R");
    LimbPose* pose = nullptr;

    Figure() {
        body.transform().SetParent(&root);
        body.transform().SetLocalPosition({0, 1, 0});
        for (GameObject* o : {&armL, &armR}) o->transform().SetParent(&body);
        for (GameObject* o : {&legL, &legR}) o->transform().SetParent(&root);
        legR.transform().SetLocalRotation(Quat::AngleAxis(30, Vec3::Up()));
        pose = &root.AddComponent<LimbPose>();
        pose->ArmL = &armL;
        pose->ArmR = &armR;
        pose->LegL = &legL;
        pose->LegR = &legR;
        pose->Body = &body;
    }
    // Where a limb's foot (1 below its pivot) points, in the figure's space.
    static Vec3 Hang(const GameObject& limb) { return limb.transform().localRotation() * Vec3{0, -1, 0}; }
    void Walk(int frames, float speed) {
        for (int i = 0; i < frames; ++i) {
            root.transform().SetPosition(root.transform().position() + Vec3{0, 0, speed * kFrame});
            RunFrame(scene, kFrame);
        }
    }
};

TEST(LimbPose, WalkingSwingsLegsAgainstEachOtherAndStandingStillReturnsToRest) {
    Figure f;
    const Quat restR = f.legR.transform().localRotation();
    RunFrame(f.scene, kFrame);
    f.Walk(40, 3.0f);
    EXPECT_GT(f.pose->WalkAmount(), 0.9f) << "full stride at WalkSpeed";
    // Over a stride the legs go forward and back by turns, always on opposite sides.
    float most = 0;
    for (int i = 0; i < 36; ++i) {
        f.Walk(1, 3.0f);
        const float l = Figure::Hang(f.legL).z, r = Figure::Hang(f.legR).z;
        if (std::fabs(l) > 0.05f) {
            EXPECT_LT(l * r, 0) << "frame " << i;
            // An arm swings with the opposite leg.
            EXPECT_LT(Figure::Hang(f.armL).z * l, 0) << "frame " << i;
        }
        most = std::max(most, std::fabs(l));
    }
    EXPECT_NEAR(most, std::sin(f.pose->Stride * kDeg2Rad), 0.05f) << "the stride is Stride degrees each way";
    EXPECT_GE(f.body.transform().localPosition().y, 1.0f);

    // A jump across the level is no step.
    const float phase = f.pose->WalkPhase();
    f.root.transform().SetPosition({500, 0, 500});
    RunFrame(f.scene, kFrame);
    EXPECT_FLOAT_EQ(f.pose->WalkPhase(), phase);

    for (int i = 0; i < 60; ++i) RunFrame(f.scene, kFrame);
    EXPECT_LT(f.pose->WalkAmount(), 0.01f);
    EXPECT_LT(Angle(f.legR.transform().localRotation(), restR), 0.5f) << "back at its own rest rotation";
    EXPECT_NEAR(f.body.transform().localPosition().y, 1.0f, 1e-3f);
}

TEST(LimbPose, TheSwingWindsUpOverTheHeadAndLandsAtTheImpact) {
    const float impact = 0.45f, length = 0.9f;
    struct Case {
        float t;
        float lo, hi;  // degrees
    };
    const Case cases[] = {
        {0.0f, 0, 0},         // not started
        {0.27f, -151, -149},  // wound up over the head
        {0.45f, -41, -39},    // the hammer lands in front
        {0.9f, 0, 0},         // done, the arm hangs again
        {1.5f, 0, 0},         // after the swing
        {-0.1f, 0, 0},
    };
    for (const Case& c : cases) {
        const float a = LimbPose::SwingAngle(c.t, impact, length);
        EXPECT_GE(a, c.lo) << c.t;
        EXPECT_LE(a, c.hi) << c.t;
    }
    // Down from the wind-up to the impact without turning back.
    float last = LimbPose::SwingAngle(0.27f, impact, length);
    for (float t = 0.28f; t <= impact; t += 0.01f) {
        const float a = LimbPose::SwingAngle(t, impact, length);
        EXPECT_GE(a, last - 1e-4f) << t;
        last = a;
    }
}

TEST(LimbPose, TheAnimatorsSwingAndBuildStatesMoveTheArms) {
    Figure f;
    AnimatorControllerDef def{
        .Name = "Swing",
        .Parameters = {{"Rock", AnimParamKind::Trigger}, {"Build", AnimParamKind::Bool}},
        .States = {{"Idle", {"Idle", 1.0f, true}},
                   {"Rock", {"Rock", 0.9f, false}},
                   {"Build", {"Build", 0.8f, true}}},
        .DefaultState = "Idle",
        .Transitions = {
            {.From = "Any", .To = "Rock", .Conditions = {{"Rock"}}},
            {.From = "Rock", .To = "Idle", .HasExitTime = true, .ExitTime = 1},
            {.From = "Idle", .To = "Build", .Conditions = {{"Build"}}},
            {.From = "Build", .To = "Idle", .Conditions = {{"Build", AnimConditionMode::IfNot}}}}};
    Animator& am = f.root.AddComponent<Animator>(AnimatorController::Create(std::move(def)));
    RunFrame(f.scene, kFrame);
    am.SetTrigger("Rock");
    float highest = 0;
    for (int i = 0; i < 30; ++i) {
        RunFrame(f.scene, kFrame);
        highest = std::max(highest, Figure::Hang(f.armR).y);
        EXPECT_NEAR(Figure::Hang(f.armL).y, -1, 1e-4f) << "the left arm stays down";
    }
    EXPECT_GT(highest, 0.8f) << "the hammer goes up over the head";
    for (int i = 0; i < 40; ++i) RunFrame(f.scene, kFrame);
    EXPECT_NEAR(Figure::Hang(f.armR).y, -1, 1e-4f) << "and hangs again after the swing";

    // Laying bricks: both hands forward, taking turns.
    am.SetBool("Build", true);
    int leftLower = 0, rightLower = 0;
    for (int i = 0; i < 60; ++i) {
        RunFrame(f.scene, kFrame);
        const Vec3 l = Figure::Hang(f.armL), r = Figure::Hang(f.armR);
        if (!am.IsInState("Build")) continue;
        EXPECT_GT(l.z, 0.5f) << "frame " << i;
        EXPECT_GT(r.z, 0.5f) << "frame " << i;
        leftLower += l.y < r.y - 0.05f;
        rightLower += r.y < l.y - 0.05f;
    }
    EXPECT_GT(leftLower, 5);
    EXPECT_GT(rightLower, 5);
    am.SetBool("Build", false);
    for (int i = 0; i < 3; ++i) RunFrame(f.scene, kFrame);
    EXPECT_NEAR(Figure::Hang(f.armL).y, -1, 1e-4f) << "the arms hang once he stops building";
}

// Pushing, the legs walk with the figure and both hands are on what it pushes; at the wheel it
// sits, however its seat moves, and so on a catapult's seat; each over, the limbs hang again.
TEST(LimbPose, PushingReachesForwardAsItWalksAndDrivingSits) {
    Figure f;
    AnimatorControllerDef def{
        .Name = "War",
        .Parameters = {{"Pushing", AnimParamKind::Bool},
                       {"Driving", AnimParamKind::Bool},
                       {"Seated", AnimParamKind::Bool}},
        .States = {{"Idle", {"Idle", 1.0f, true}},
                   {"Pushing", {"Pushing", 1.0f, true}},
                   {"Driving", {"Driving", 1.0f, true}},
                   {"Seated", {"Seated", 1.0f, true}}},
        .DefaultState = "Idle",
        .Transitions = {
            {.From = "Any", .To = "Pushing", .Conditions = {{"Pushing"}}},
            {.From = "Pushing", .To = "Idle", .Conditions = {{"Pushing", AnimConditionMode::IfNot}}},
            {.From = "Any", .To = "Driving", .Conditions = {{"Driving"}}},
            {.From = "Driving", .To = "Idle", .Conditions = {{"Driving", AnimConditionMode::IfNot}}},
            {.From = "Any", .To = "Seated", .Conditions = {{"Seated"}}},
            {.From = "Seated", .To = "Idle", .Conditions = {{"Seated", AnimConditionMode::IfNot}}}}};
    Animator& am = f.root.AddComponent<Animator>(AnimatorController::Create(std::move(def)));
    RunFrame(f.scene, kFrame);
    struct Case {
        const char* State;
        bool LegsWalk;     // the legs swing as the figure moves
        float LegForward;  // else how far forward its feet point (z of the hang)
    };
    for (const Case& c :
         {Case{"Pushing", true, 0}, Case{"Driving", false, 0.95f}, Case{"Seated", false, 0.95f}}) {
        SCOPED_TRACE(c.State);
        am.SetBool(c.State, true);
        float legSpread = 0;
        for (int i = 0; i < 40; ++i) {
            f.Walk(1, 3.0f);
            if (!am.IsInState(c.State)) continue;
            EXPECT_GT(Figure::Hang(f.armL).z, 0.5f) << "frame " << i;
            EXPECT_GT(Figure::Hang(f.armR).z, 0.5f) << "frame " << i;
            legSpread = std::max(legSpread, std::fabs(Figure::Hang(f.legL).z - Figure::Hang(f.legR).z));
            if (!c.LegsWalk) {
                EXPECT_GT(Figure::Hang(f.legL).z, c.LegForward) << "frame " << i;
            }
        }
        if (c.LegsWalk) {
            EXPECT_GT(legSpread, 0.5f) << "it walks as it pushes";
        } else {
            EXPECT_LT(legSpread, 0.6f) << "seated, both thighs forward together";
        }
        am.SetBool(c.State, false);
        for (int i = 0; i < 60; ++i) RunFrame(f.scene, kFrame);
        EXPECT_NEAR(Figure::Hang(f.armL).y, -1, 1e-4f) << "the arms hang once it is over";
        EXPECT_NEAR(Figure::Hang(f.legL).y, -1, 1e-3f);
    }
}

}  // namespace
}  // namespace bh
