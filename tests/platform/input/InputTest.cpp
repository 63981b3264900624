/*
 * Feeds pointer, key and stick changes into Input between frames and checks what a component reads
 * during the next one. A Feed call records the change, RunFrame latches it, and Reader's Update
 * stores what it sees as a sample that Frame hands to the test.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Samples what the game sees in its per-frame step.
class Reader : public Behaviour<Reader> {
  public:
    struct Sample {
        bool held, down, up, key, keyDown, keyUp;
        float h, v;
    };
    std::vector<Sample> samples;
    void Update() override {
        auto* in = scene().FindService<Input>();
        // The mixed case of the key name matters: "S" and "s" have to reach the same key.
        samples.push_back({in->GetPointer(), in->GetPointerDown(), in->GetPointerUp(), in->GetKey("S"),
                           in->GetKeyDown("s"), in->GetKeyUp("S"), in->GetAxis("Horizontal"),
                           in->GetAxis("Vertical")});
    }
};

struct InputFixture : ::testing::Test {
    // Must stay first: members initialise in declaration order, and input and reader are both
    // created from scene.
    Scene scene;
    Input& input = scene.AddService<Input>();
    Reader& reader = scene.CreateObject("Reader").AddComponent<Reader>();
    // The reference points into samples and can dangle once the next frame appends, so tests that
    // compare frames copy it with auto.
    const Reader::Sample& Frame() {
        RunFrame(scene, kFrame);
        return reader.samples.back();
    }
};

TEST_F(InputFixture, DownAndUpHoldForExactlyOneFrame) {
    Frame();
    input.FeedPointer(true, {100, 200});
    input.FeedKey("S", true);
    auto a = Frame();
    EXPECT_TRUE(a.held && a.down && !a.up);
    EXPECT_TRUE(a.key && a.keyDown && !a.keyUp);
    auto b = Frame();
    EXPECT_TRUE(b.held && !b.down && !b.up) << "down only in the frame after the press";
    EXPECT_TRUE(b.key && !b.keyDown);
    input.FeedPointer(false, {110, 210});
    input.FeedKey("s", false);
    auto c = Frame();
    EXPECT_TRUE(!c.held && !c.down && c.up);
    EXPECT_TRUE(!c.key && c.keyUp);
    auto d = Frame();
    EXPECT_TRUE(!d.held && !d.up && !d.keyUp);
    EXPECT_EQ(input.PointerPosition(), (Vec2{110, 210}));
    EXPECT_EQ(input.PointerDownPosition(), (Vec2{100, 200}));
}

TEST_F(InputFixture, QuickTapBetweenFramesIsNotLost) {
    Frame();
    input.FeedPointer(true, {5, 5});
    input.FeedPointer(false, {6, 6});
    input.FeedKey("S", true);
    input.FeedKey("S", false);
    auto a = Frame();
    // Both edges show in one frame although the held state ends where it began, so comparing held
    // states between frames would miss the tap.
    EXPECT_TRUE(a.down && a.up && !a.held);
    EXPECT_TRUE(a.keyDown && a.keyUp && !a.key);
    auto b = Frame();
    EXPECT_FALSE(b.down || b.up || b.keyDown || b.keyUp);
}

TEST_F(InputFixture, FeedingDuringAFrameWaitsForTheNextLatch) {
    struct MidFrameFeeder : Behaviour<MidFrameFeeder> {
        void Update() override { scene().FindService<Input>()->FeedStick(1, 0); }
    };
    scene.CreateObject("Feeder").AddComponent<MidFrameFeeder>();
    auto a = Frame();
    EXPECT_EQ(a.h, 0.0f) << "the feeder ran after the reader, inside the frame";
    EXPECT_EQ(input.Stick().x, 0.0f) << "latched value unchanged within the frame";
    auto b = Frame();
    EXPECT_EQ(b.h, 1.0f);
}

TEST_F(InputFixture, StickStaysInsideItsRing) {
    struct Case {
        float x, y, h, v;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float d = std::sqrt(0.5f);
    // Vectors longer than 1 are scaled back to length 1: {1, 1} has length 1.414 and becomes 0.707
    // on both axes. {0.3, -0.2} passes unchanged, and a NaN axis reads as 0 while the other keeps
    // its value.
    const std::vector<Case> cases = {
        {0.3f, -0.2f, 0.3f, -0.2f}, {1, 1, d, d}, {-5, 0, -1, 0}, {0, 2, 0, 1},
        {nan, 0.5f, 0, 0.5f},       {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        input.FeedStick(c.x, c.y);
        auto s = Frame();
        EXPECT_NEAR(s.h, c.h, 1e-6f);
        EXPECT_NEAR(s.v, c.v, 1e-6f);
    }
    input.FeedStick(0.5f, 0.5f);
    // Called before the frame, so it has to clear the stick value still waiting to be latched.
    input.ReleaseAll();
    EXPECT_EQ(Frame().h, 0.0f);
}

}  // namespace
}  // namespace bh
