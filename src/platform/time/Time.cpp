#include "platform/time/Time.h"

namespace bh {

void Clock::BeginFrame(double dt) {
    deltaTime_ = static_cast<float>(dt);
    time_ += dt;
    ++frameCount_;
    // Same smoothing weight for every frame step, so a steady step reads back exactly.
    smoothDeltaTime_ += (deltaTime_ - smoothDeltaTime_) * 0.2f;
    if (frameCount_ == 1) smoothDeltaTime_ = deltaTime_;
}

bool Clock::TakeFixedStep() {
    // The tolerance keeps a frame of exactly n fixed steps from losing one to rounding.
    if (fixedTime_ + fixedDeltaTime_ > time_ + 1e-7) {
        inFixedStep_ = false;
        return false;
    }
    fixedTime_ += fixedDeltaTime_;
    ++fixedStepCount_;
    inFixedStep_ = true;
    return true;
}

namespace {

// SplitMix64's finaliser: nearby inputs (seed 1 and 2, names one letter apart) land far apart.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30u)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27u)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31u);
}

}  // namespace

Random Random::Stream(uint64_t seed, std::string_view name) {
    uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a over the name
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return Random(Mix(seed ^ Mix(h)));
}

// PCG32 (O'Neill), XSH-RR output.
void Random::Seed(uint64_t seed) {
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
}

uint32_t Random::NextU32() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Rejection keeps the draw uniform for spans that do not divide 2^32.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = NextU32();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float max) {
    // 24 random bits over [0, 2^24] inclusive of both ends.
    uint32_t r = NextU32() % ((1u << 24) + 1u);
    float t = static_cast<float>(r) / static_cast<float>(1u << 24);
    return min + (max - min) * t;
}

}  // namespace bh
