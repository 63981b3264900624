/*
 * Checks that a VertexAnimation plays clips by name, with time counted in frames of 1/60 s. The
 * fixture builds one soldier with looping and one-shot clips, plus a component that counts the
 * event Boxing sends. Tests choose clips with Play, step the scene through RunFrame, then read the
 * clip's name and time and the blow count.
 */
#include <gtest/gtest.h>

#include "platform/anim/VertexAnimation.h"
#include "platform/app/Frame.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Puncher : public Behaviour<Puncher> {
  public:
    int blows = 0;
    static constexpr auto Operations() { return std::array{Operation{"Blow", &Puncher::Blow}}; }
    void Blow() { ++blows; }
};

struct SoldierFixture : ::testing::Test {
    Scene scene;
    GameObject& soldier = scene.CreateObject("Soldier");
    // Members initialise in declaration order and Make uses soldier, so this must stay below it.
    VertexAnimation& ma = Make();
    Puncher& puncher = soldier.AddComponent<Puncher>();

    VertexAnimation& Make() {
        auto& v = soldier.AddComponent<VertexAnimation>();
        v.Clips = {{"Idle", 1.0f, true},
                   {"Run", 0.5f, true},
                   {"Boxing", 0.5f, false, 1, {{0.25f, "Blow"}}},
                   {"Hit", 0.25f, false},
                   {"Victory", 2.0f, true}};
        v.DefaultClip = "Idle";
        return v;
    }
    // Forgets which once-only warnings were given, so one raised in an earlier test can be counted
    // again.
    void SetUp() override { log::ResetOnce(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(scene, kFrame);
    }
};

TEST_F(SoldierFixture, PlaysClipsByName) {
    Frames(1);
    EXPECT_EQ(ma.CurrentClip(), "Idle") << "the default clip starts by itself";
    EXPECT_TRUE(ma.Play("Run"));
    Frames(45);  // 0.75 s: a loop and a half
    EXPECT_TRUE(ma.IsPlaying("Run"));
    EXPECT_NEAR(ma.ClipTime(), 0.25f, 1e-3f);
    EXPECT_NEAR(ma.NormalizedTime(), 1.5f, 1e-3f);

    // A one-shot ends after its length and holds its last pose.
    ma.Play("Hit");
    Frames(14);
    EXPECT_TRUE(ma.IsPlaying("Hit"));
    Frames(1);  // 15 frames = 0.25 s
    EXPECT_FALSE(ma.IsPlaying());
    EXPECT_EQ(ma.CurrentClip(), "Hit");
    EXPECT_FLOAT_EQ(ma.ClipTime(), 0.25f);

    // Playing the same clip again restarts it, and its events fire again.
    ma.Play("Boxing");
    // 20 frames are 0.333 s, past Blow at 0.25 s but short of the 0.5 s end. Without a restart, 40
    // frames would give only one blow.
    Frames(20);
    ma.Play("Boxing");
    Frames(20);
    EXPECT_EQ(puncher.blows, 2);
    EXPECT_NEAR(ma.ClipTime(), 20.0f / 60.0f, 1e-4f);
}

TEST_F(SoldierFixture, UnknownClipKeepsTheCurrentOne) {
    std::vector<std::string> warnings;
    log::SetSink([&](log::Level, std::string_view m) { warnings.emplace_back(m); });
    ma.Play("Victory");
    EXPECT_FALSE(ma.Play("Dance"));
    EXPECT_FALSE(ma.Play("Dance"));
    // The sink refers to the local warnings, so it is removed before the ASSERT below can leave
    // the test.
    log::SetSink({});
    EXPECT_EQ(ma.CurrentClip(), "Victory");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no clip \"Dance\""), std::string::npos);
}

TEST_F(SoldierFixture, ChosenBeforeStartWinsOverTheDefaultAndDisabledHolds) {
    ma.Play("Run");
    Frames(1);
    EXPECT_EQ(ma.CurrentClip(), "Run");
    ma.Play("Boxing");
    ma.SetEnabled(false);
    Frames(60);
    EXPECT_EQ(puncher.blows, 0);
    EXPECT_FLOAT_EQ(ma.ClipTime(), 0.0f);
    ma.SetEnabled(true);
    // The clip resumes from 0, and 15 frames bring it to 0.25 s, where Blow fires.
    Frames(15);
    EXPECT_EQ(puncher.blows, 1);
}

}  // namespace
}  // namespace bh
