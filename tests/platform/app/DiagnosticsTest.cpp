// The frame-rate counter over a scripted sequence of frame times.
#include <gtest/gtest.h>

#include "platform/app/Diagnostics.h"

namespace bh {
namespace {

TEST(FPS, WarmsUpThenSamplesFourTimesASecondWithASinkingLow) {
    FPS f;
    for (int i = 0; i < 59; ++i) f.Step(1.0 / 60);
    EXPECT_FALSE(f.DebugFPS) << "a second of warm-up first";
    f.Step(1.0 / 60);
    f.Step(1.0 / 60);
    ASSERT_TRUE(f.DebugFPS);
    EXPECT_EQ(f.MinFrame, 60);
    EXPECT_EQ(f.Frame, 60);
    EXPECT_EQ(f.AverageFrame, 60);

    // A slow stretch at 20 frames a second: each sample pulls the low halfway down.
    struct Sample {
        double dt;
        int frame, low, mean;
    };
    // Samples come 0.25 s apart: at 20 Hz that is every fifth frame.
    for (const Sample& s : {Sample{0.05, 20, 40, 40}, Sample{0.05, 20, 40, 40}}) {
        for (int i = 0; i < 5; ++i) f.Step(s.dt);
        EXPECT_EQ(f.Frame, s.frame);
        EXPECT_EQ(f.MinFrame, s.low) << "a sample equal to the last one shown changes nothing";
        EXPECT_EQ(f.AverageFrame, s.mean);
    }
    for (int i = 0; i < 10; ++i) f.Step(0.1);  // 10 Hz
    EXPECT_EQ(f.Frame, 10);
    EXPECT_EQ(f.MinFrame, 25);
    EXPECT_EQ(f.Text_MinFrame, "25");
    EXPECT_EQ(f.Text_AverageFPS, "25");
}

TEST(FPS, AStepOfNoTimeIsSkipped) {
    FPS f;
    for (int i = 0; i < 70; ++i) f.Step(1.0 / 30);
    const int frame = f.Frame, low = f.MinFrame;
    for (int i = 0; i < 100; ++i) f.Step(0.0);  // a paused game's frames
    EXPECT_EQ(f.Frame, frame);
    EXPECT_EQ(f.MinFrame, low);
    f.Step(-1.0);
    EXPECT_EQ(f.Frame, frame);
}

}  // namespace
}  // namespace bh
