#pragma once
// Game clocks and the one random source of the game.

#include <cstdint>
#include <string_view>

namespace bh {

// Game time advances by the frame step; the fixed-step clock follows it in whole steps.
// Inside a fixed step, DeltaTime() is the fixed step length, as game code expects.
class Clock {
  public:
    double Now() const { return time_; }
    float time() const { return static_cast<float>(time_); }
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float frameDeltaTime() const { return deltaTime_; }
    float smoothDeltaTime() const { return smoothDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float fixedTime() const { return static_cast<float>(fixedTime_); }
    int64_t frameCount() const { return frameCount_; }
    int64_t fixedStepCount() const { return fixedStepCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt > 0 ? dt : fixedDeltaTime_; }

    // Frame driver (the main loop): start a frame of length dt, then take fixed steps while
    // TakeFixedStep() says so, then EndFixedSteps().
    void BeginFrame(double dt);
    bool TakeFixedStep();
    void EndFixedSteps() { inFixedStep_ = false; }

  private:
    double time_ = 0;
    double fixedTime_ = 0;
    float deltaTime_ = 0;
    float smoothDeltaTime_ = 1.0f / 60.0f;
    float fixedDeltaTime_ = 0.02f;
    int64_t frameCount_ = 0;
    int64_t fixedStepCount_ = 0;
    bool inFixedStep_ = false;
};

// Deterministic for a given seed on every platform (no std:: distributions).
class Random {
  public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }
    // A stream of its own, seeded from `seed` (the scene's) and `name` (the object's): what is
    // drawn from it leaves every other stream's sequence as it was, so decorative and worker draws
    // (antennas, workers, effects) never move the stone fields drawn from the main stream for a
    // given seed. The same seed and name give the same draws.
    static Random Stream(uint64_t seed, std::string_view name);
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Integer in [min, max): the maximum is excluded; returns min when max <= min.
    int Range(int min, int max);
    // Float in [min, max]: both ends included.
    float Range(float min, float max);
    // Float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

  private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};

}  // namespace bh
