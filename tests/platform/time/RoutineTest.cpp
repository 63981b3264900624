/*
 * Steps a Scene through frames of equal length and checks on which frame its routines and named
 * delayed calls run, then checks the seeding, ranges and named streams of the random generator.
 * Timer's routines write frame or step numbers into one shared vector, TimerRun drives the scene,
 * and the tests compare that vector with numbers worked out by hand. Tests that expect exact frame
 * numbers run one frame before starting anything, so a wait counts from frame 1 and not from 0.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Notes the frame number at every step of its routines.
class Timer : public Behaviour<Timer> {
  public:
    // Shared by the routines and the delayed call. Entries are frame numbers, except that
    // WaitFixed adds a fixed-step count and Parent a negated frame number.
    std::vector<int64_t> marks;
    int calls = 0;
    // Invoke is given a string, so this table pairs the name with the method to call; a name that
    // is not in it is ignored.
    static constexpr auto Operations() { return std::array{Operation{"ResetStone", &Timer::ResetStone}}; }
    void ResetStone() {
        ++calls;
        marks.push_back(Time().frameCount());
    }

    Routine WaitSeconds(float s) {
        marks.push_back(Time().frameCount());
        co_await Seconds(s);
        marks.push_back(Time().frameCount());
    }
    // Marks only at the end, so a routine stopped halfway leaves nothing behind. With n = 0 it
    // would never suspend and would mark at once.
    Routine WaitFrames(int n) {
        for (int i = 0; i < n; ++i) co_await NextFrame();
        marks.push_back(Time().frameCount());
    }
    Routine WaitFixed() {
        co_await NextFixedStep();
        marks.push_back(Time().fixedStepCount());
    }
    Routine Child() {
        co_await Seconds(0.25f);
        marks.push_back(Time().frameCount());
    }
    // The minus sign tells the parent's resumption from the child's mark. From frame 1 the first
    // 0.25 s (15 frames) ends on 16, the parent goes on in that same frame, and the second child
    // ends on 31.
    Routine Parent() {
        co_await Child();
        marks.push_back(-Time().frameCount());
        co_await Child();
    }
};

// The timer pointer is borrowed from the scene, so it must not be used once its object has been
// destroyed.
struct TimerRun {
    Scene scene;
    Timer* timer;
    TimerRun() { timer = &scene.CreateObject("T").AddComponent<Timer>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(scene, kFrame);
    }
};

TEST(Routine, SecondsResumeOnTheRightFrame) {
    struct Case {
        float seconds;
        int64_t resumeFrame;
    };
    // Started at frame 1 (t = 1/60): 0.5 s later is frame 31; a wait of 0 still yields a frame.
    for (Case c : {Case{0.5f, 31}, Case{1.0f, 61}, Case{0.01f, 2}, Case{0.0f, 2}, Case{2.5f, 151}}) {
        SCOPED_TRACE(c.seconds);
        TimerRun r;
        r.Frames(1);
        r.timer->StartRoutine(r.timer->WaitSeconds(c.seconds));
        // Long enough for the slowest case, which resumes on frame 151.
        r.Frames(200);
        ASSERT_EQ(r.timer->marks.size(), 2u);
        EXPECT_EQ(r.timer->marks[0], 1) << "runs at once up to its first wait";
        EXPECT_EQ(r.timer->marks[1], c.resumeFrame);
    }
}

TEST(Routine, FramesAndFixedSteps) {
    TimerRun r;
    r.Frames(1);
    r.timer->StartRoutine(r.timer->WaitFrames(3));
    r.timer->StartRoutine(r.timer->WaitFixed());
    r.Frames(10);
    // Frame 1 (t = 1/60) held no fixed step of 0.02 s, so the first one (in frame 2) is step 1;
    // three frames after frame 1 is frame 4.
    EXPECT_EQ(r.timer->marks, (std::vector<int64_t>{1, 4}));
}

TEST(Routine, NestedRoutineResumesParentWhenItEnds) {
    TimerRun r;
    r.Frames(1);
    r.timer->StartRoutine(r.timer->Parent());
    r.Frames(60);
    EXPECT_EQ(r.timer->marks, (std::vector<int64_t>{16, -16, 31}));
    EXPECT_EQ(r.scene.scheduler().RunningCount(), 0u);
}

TEST(Routine, DiesWithItsOwnerDeactivatedOrDestroyed) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
        TimerRun r;
        r.Frames(1);
        // Due on frame 31; the ten frames that follow only reach frame 11, so the routine is still
        // waiting when its owner goes.
        r.timer->StartRoutine(r.timer->WaitSeconds(0.5f));
        r.Frames(10);
        auto* timer = r.timer;
        GameObject& o = timer->gameObject();
        if (destroy)
            r.scene.Destroy(&o);
        else
            o.SetActive(false);
        r.Frames(1);
        EXPECT_EQ(r.scene.scheduler().RunningCount(), 0u);
        if (!destroy) {
            o.SetActive(true);
            r.Frames(60);
            EXPECT_EQ(timer->marks.size(), 1u) << "a deactivated routine never resumes";
        } else {
            // The timer went with its object, so this branch only runs past the due frame and does
            // not read marks.
            r.Frames(60);
        }
    }
}

TEST(Routine, StopAllAndStartOnInactiveObject) {
    TimerRun r;
    r.timer->StartRoutine(r.timer->WaitFrames(5));
    r.timer->StartRoutine(r.timer->WaitSeconds(1));
    // No frame has run yet: both routines count as running as soon as they are started.
    EXPECT_EQ(r.scene.scheduler().RunningCount(), 2u);
    r.timer->StopAllRoutines();
    r.Frames(120);
    // The single mark is the one WaitSeconds makes before its first wait.
    EXPECT_EQ(r.timer->marks.size(), 1u);
    r.timer->gameObject().SetActive(false);
    EXPECT_FALSE(r.timer->StartRoutine(r.timer->WaitFrames(1)));
}

TEST(DelayedCall, RunsByNameOnTheRightFrameAndCanBeCancelled) {
    struct Case {
        float delay;
        int64_t frame;
    };
    for (Case c : {Case{5.0f, 301}, Case{0.5f, 31}, Case{1.0f / 60.0f, 2}}) {
        SCOPED_TRACE(c.delay);
        TimerRun r;
        r.Frames(1);
        r.timer->Invoke("ResetStone", c.delay);
        EXPECT_TRUE(r.timer->IsInvoking("ResetStone"));
        r.Frames(400);
        EXPECT_EQ(r.timer->marks, (std::vector<int64_t>{c.frame}));
        EXPECT_FALSE(r.timer->IsInvoking("ResetStone"));
    }
    TimerRun r;
    // Due after 60 frames, cancelled after 30, then run on to 90 to show that it stays cancelled.
    r.timer->Invoke("ResetStone", 1);
    r.Frames(30);
    r.timer->CancelInvoke("ResetStone");
    r.Frames(60);
    EXPECT_EQ(r.timer->calls, 0);
}

TEST(DelayedCall, UnknownNameIsIgnoredAndCallsOutliveDeactivation) {
    TimerRun r;
    r.timer->Invoke("NoSuchOperation", 0.1f);
    r.timer->Invoke("ResetStone", 0.1f);
    r.timer->gameObject().SetActive(false);
    r.Frames(10);
    EXPECT_EQ(r.timer->calls, 1);
    // Calls fall due 30 and 60 frames from here, so 61 frames add two to the one already counted,
    // although the object is still inactive.
    r.timer->InvokeRepeating("ResetStone", 0.5f, 0.5f);
    r.Frames(61);
    EXPECT_EQ(r.timer->calls, 3);
    r.scene.Destroy(&r.timer->gameObject());
    r.Frames(60);  // the repeating call dies with its owner
}

TEST(Random, SeededAndRangesAsDocumented) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int x = a.Range(0, 10);
        EXPECT_EQ(x, b.Range(0, 10));
        differs |= x != c.Range(0, 10);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 10);
    }
    EXPECT_TRUE(differs);
    Random r(1);
    EXPECT_EQ(r.Range(5, 5), 5);
    // Reversed bounds return the first argument.
    EXPECT_EQ(r.Range(7, 3), 7);
    bool sawMin = false;
    // With 400 possible values, 20000 draws hit each about 50 times, so missing the lower bound by
    // chance is next to impossible.
    for (int i = 0; i < 20000; ++i) {
        int v = r.Range(-200, 200);
        EXPECT_LT(v, 200);
        sawMin |= v == -200;
        float f = r.Range(0.0f, 1.0f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin);
}

// Decorative draws take a stream of their own: the same seed and name give the same draws, another
// name or seed others, and drawing from one leaves the scene's main stream where it was.
TEST(Random, NamedStreamsRepeatAndLeaveTheMainStreamAlone) {
    // Takes the generator by value, so drawing does not advance the caller's copy.
    auto draws = [](Random r) {
        std::vector<uint32_t> out;
        for (int i = 0; i < 16; ++i) out.push_back(r.NextU32());
        return out;
    };
    const auto coins = draws(Random::Stream(1, "Main Game"));
    EXPECT_EQ(coins, draws(Random::Stream(1, "Main Game")));
    EXPECT_NE(coins, draws(Random::Stream(2, "Main Game")));
    EXPECT_NE(coins, draws(Random::Stream(1, "Main Camera")));
    EXPECT_NE(coins, draws(Random(1))) << "a named stream is not the main one";

    Scene quiet(7), busy(7);
    std::vector<int> expected, got;
    Random& fx = busy.Stream("Soldier Player");
    EXPECT_EQ(&fx, &busy.Stream("Soldier Player")) << "one stream per name for the scene's life";
    for (int i = 0; i < 50; ++i) {
        expected.push_back(quiet.random().Range(0, 1000));
        for (int k = 0; k < i % 4; ++k) fx.Range(0, 10);          // a splat, a coin, ...
        // Each pass adds a stream under a new name while fx is still in use, so a scene must keep
        // the addresses of its existing streams stable.
        busy.Stream("Worker " + std::to_string(i)).Range(0, 10);  // a new object's first draw
        got.push_back(busy.random().Range(0, 1000));
    }
    EXPECT_EQ(got, expected);
    Random again = Random::Stream(7, "Soldier Player");
    Scene fresh(7);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(fresh.Stream("Soldier Player").NextU32(), again.NextU32());
}

}  // namespace
}  // namespace bh
