#pragma once
// Running a small test scene frame by frame at the headless step (1/60 s).

#include <cmath>

#include "platform/app/Frame.h"
#include "platform/core/Scene.h"

namespace bh::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

inline void RunFor(Scene& scene, float seconds) {
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) RunFrame(scene, kFrame);
}

// Frames until done() holds after one (true), or until `seconds` have run (false).
template <class F>
bool RunUntil(Scene& scene, float seconds, F done) {
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) {
        RunFrame(scene, kFrame);
        if (done()) return true;
    }
    return false;
}

}  // namespace bh::testing
