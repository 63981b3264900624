/*
 * Runs the scene's tweens in fixed steps of a sixtieth of a second and checks where the objects
 * end up, when a tween stops playing and whether its callback fires. Each frame-driven check
 * follows one path: start a tween on an object, advance the scene with RunFrame, then read the
 * transform or ask the tweens about the returned id. Frame counts stand for time, so 30 frames are
 * half a second, and changing the step means changing the loop counts too.
 */
#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

struct TweenCase {
    const char* name;
    // Starts the tween under test and hands back its id, which the shared loop uses to see when it
    // ends; `check` runs only after that.
    std::function<TweenId(Tweens&, GameObject&)> start;
    std::function<void(GameObject&)> check;
};

TEST(Tween, EndStates) {
    const std::vector<TweenCase> cases = {
        {"move",
         [](Tweens& t, GameObject& o) {
             return t.Move(o, {4, 5, 6}, 0.5f);
         },
         [](GameObject& o) {
             ExpectNear(o.transform().position(), {4, 5, 6});
         }},
        {"local move",
         [](Tweens& t, GameObject& o) {
             return t.LocalMove(o, {1, 0, 0}, 0.5f);
         },
         [](GameObject& o) {
             // The parent stands at x = 10, so a local x of 1 reads as 11 in the world. This tells
             // a local move from a world move.
             ExpectNear(o.transform().localPosition(), {1, 0, 0});
             ExpectNear(o.transform().position(), {11, 0, 0});
         }},
        {"rotate",
         [](Tweens& t, GameObject& o) {
             return t.Rotate(o, Vec3{0, 90, 0}, 0.5f);
         },
         [](GameObject& o) {
             ExpectNear(o.transform().forward(), {1, 0, 0});
         }},
        {"local rotate",
         [](Tweens& t, GameObject& o) {
             return t.LocalRotate(o, Vec3{0, 0, 0}, 0.5f);
         },
         [](GameObject& o) { EXPECT_LT(Angle(o.transform().localRotation(), Quat::Identity()), 0.01f); }},
        {"look at",
         [](Tweens& t, GameObject& o) {
             return t.LookAt(o, {10, 0, -10}, 0.5f);
         },
         [](GameObject& o) {
             // The object stands at (10, 0, 0), so the target straight behind it gives a direction
             // of -z.
             ExpectNear(o.transform().forward(), {0, 0, -1});
         }},
        {"scale",
         [](Tweens& t, GameObject& o) {
             return t.Scale(o, {2, 2, 2}, 0.5f);
         },
         [](GameObject& o) {
             ExpectNear(o.transform().localScale(), {2, 2, 2});
         }},
        {"straight path",
         [](Tweens& t, GameObject& o) {
             return t.Path(o, {{12, 0, 0}, {12, 0, 2}}, 0.5f, PathDef{.curved = false, .subdivisions = 4});
         },
         [](GameObject& o) {
             ExpectNear(o.transform().position(), {12, 0, 2});
         }},
        {"curved path",
         [](Tweens& t, GameObject& o) {
             // `curved` is left at its default here. Only the last point is checked, so the way
             // through (11, 3, 0) is not.
             return t.Path(o, {{11, 3, 0}, {12, 0, 0}}, 0.5f, PathDef{.subdivisions = 10});
         },
         [](GameObject& o) {
             ExpectNear(o.transform().position(), {12, 0, 0});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        GameObject& parent = scene.CreateObject("Parent");
        parent.transform().SetLocalPosition({10, 0, 0});
        GameObject& o = scene.CreateObject("O", &parent);
        // A skewed start gives the rotation cases something to undo; from identity, the turn to
        // zero would pass without moving.
        o.transform().SetLocalRotation(Quat::Euler(10, 20, 30));
        bool done = false;
        TweenId id = c.start(scene.tweens(), o);
        // Callbacks are attached through the def in real code; here completion is read off IsPlaying.
        for (int i = 0; i < 29; ++i) RunFrame(scene, kFrame);
        EXPECT_TRUE(scene.tweens().IsPlaying(id)) << "still running before its duration";
        RunFrame(scene, kFrame);
        done = !scene.tweens().IsPlaying(id);
        EXPECT_TRUE(done) << "finished on the frame its duration runs out";
        c.check(o);
    }
}

TEST(Tween, MidwayValueEaseAndCompletion) {
    Scene scene;
    GameObject& o = scene.CreateObject("O");
    int completed = 0;
    scene.tweens().Move(o, {10, 0, 0}, 1.0f, {.onComplete = [&] { ++completed; }});
    for (int i = 0; i < 30; ++i) RunFrame(scene, kFrame);
    // Half the time gives half the distance, so a move with no ease named runs linearly.
    EXPECT_NEAR(o.transform().position().x, 5.0f, 1e-3f);
    // Goes on to frame 70, ten past the end, so a callback fired more than once would show in the
    // count.
    for (int i = 0; i < 40; ++i) RunFrame(scene, kFrame);
    EXPECT_EQ(completed, 1);
    // OutQuad is 1 - (1 - t)^2, so 0.5 gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(ApplyEase(Ease::OutQuad, 0.5f), 0.75f);
}

TEST(Tween, PathMovesAtEvenSpeed) {
    Scene scene;
    GameObject& o = scene.CreateObject("O");
    // Two legs of 10 and 30: at a quarter of the time the object is at the corner.
    scene.tweens().Path(o, {{10, 0, 0}, {10, 0, 30}}, 1.0f, PathDef{.curved = false, .subdivisions = 5});
    for (int i = 0; i < 15; ++i) RunFrame(scene, kFrame);
    ExpectNear(o.transform().position(), {10, 0, 0}, 1e-2f);
}

TEST(Tween, OnDestroyedObjectEndsQuietly) {
    Scene scene;
    GameObject& o = scene.CreateObject("O");
    bool called = false;
    TweenId id = scene.tweens().Scale(o, {3, 3, 3}, 1.0f, {.onComplete = [&] { called = true; }});
    // One frame first, so the object is destroyed with its tween already under way.
    RunFrame(scene, kFrame);
    scene.Destroy(&o);
    // 90 frames are 1.5 s, past the 1 s duration, so a completion would have had time to fire.
    for (int i = 0; i < 90; ++i) RunFrame(scene, kFrame);
    EXPECT_FALSE(called);
    EXPECT_FALSE(scene.tweens().IsPlaying(id));
    // The entry itself must be removed, not just reported as not playing.
    EXPECT_EQ(scene.tweens().Count(), 0u);
}

TEST(Tween, DelayAndKillWithCompletion) {
    Scene scene;
    GameObject& o = scene.CreateObject("O");
    TweenId id = scene.tweens().Move(o, {0, 6, 0}, 1.0f, {.delay = 0.5f});
    // These 30 frames use up just the delay; the tolerance covers a tiny step of motion from float
    // rounding.
    for (int i = 0; i < 30; ++i) RunFrame(scene, kFrame);
    EXPECT_NEAR(o.transform().position().y, 0.0f, 1e-4f);
    // Completing puts the end value in place within the call: no frame runs before the check.
    scene.tweens().Kill(id, /*complete=*/true);
    EXPECT_FLOAT_EQ(o.transform().position().y, 6.0f);
}

}  // namespace
}  // namespace bh
