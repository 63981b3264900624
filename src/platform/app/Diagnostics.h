#pragma once
// The developers' overlays behind --diagnostics: the frame rate (now, a sinking low and a mean),
// a debug label on the player's commander, the tail of the advertising history and the save's
// write rate. None of it touches play.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Handle.h"

namespace bh {

class GameObject;
class Scene;
struct HudShape;

// The frame-rate counter. It samples every `Timer` seconds of real time once a 1 s warm-up has
// passed. A sample that differs from the rate shown last is shown; the mean is that of the low
// value and the sample; a lower sample pulls the low value halfway down to it (it sinks rather
// than jumps). Real time, not game time: a paused game (no game time) still counts, and a step of
// no time is skipped rather than divided by.
class FPS {
  public:
    static constexpr double Timer = 0.25;
    static constexpr double WarmUp = 1.0;

    // One frame of `realSeconds`.
    void Step(double realSeconds);

    bool DebugFPS = false;  // sampling has started
    int Frame = 0;          // the rate shown last
    int MinFrame = 0;       // the running low value
    int AverageFrame = 0;   // the mean shown
    // The labels' texts, remade only when their value changes.
    std::string Text_Frame, Text_MinFrame, Text_AverageFPS;

  private:
    double now_ = 0;
    double Rate = 0;  // real time of the next sample
};

class Diagnostics {
  public:
    // One frame: `realSeconds` long, drawn at `width` x `height` pixels.
    void Step(Scene& scene, double realSeconds);
    void Build(const Scene& scene, int width, int height, std::vector<HudShape>& out) const;
    const FPS& fps() const { return fps_; }

  private:
    FPS fps_;
    Handle<GameObject> player_;  // asked for again only once it is gone
    double sinceRate_ = 0;
    uint64_t writesAtRate_ = 0;
    double writesPerSecond_ = 0;
};

}  // namespace bh
