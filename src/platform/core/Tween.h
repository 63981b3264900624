#pragma once
// Tweens: smooth moves, turns and scalings of scene objects over a duration in game time.
// The start value is taken when the tween begins (after its delay). A tween whose object is
// destroyed ends quietly: its completion callback does not run.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace bh {

class GameObject;

enum class Ease : uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutBack };
float ApplyEase(Ease ease, float t);

struct TweenDef {
    Ease ease = Ease::Linear;
    float delay = 0;
    std::function<void()> onComplete;
};

struct PathDef {
    bool curved = true;         // Catmull-Rom through the waypoints; false: straight segments
    int subdivisions = 10;      // samples between two waypoints, used to keep the speed even
    bool local = false;         // waypoints in the parent's space
    bool orientToPath = false;  // turn the object along the path
};

struct TweenId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const TweenId&) const = default;
};

class Tweens {
  public:
    TweenId Move(GameObject& o, Vec3 to, float duration, TweenDef def = {});
    TweenId LocalMove(GameObject& o, Vec3 to, float duration, TweenDef def = {});
    TweenId Rotate(GameObject& o, Vec3 eulerTo, float duration, TweenDef def = {});
    TweenId Rotate(GameObject& o, Quat to, float duration, TweenDef def = {});
    TweenId LocalRotate(GameObject& o, Vec3 eulerTo, float duration, TweenDef def = {});
    TweenId LocalRotate(GameObject& o, Quat to, float duration, TweenDef def = {});
    TweenId LookAt(GameObject& o, Vec3 point, float duration, TweenDef def = {});
    TweenId Scale(GameObject& o, Vec3 to, float duration, TweenDef def = {});
    // Moves through `waypoints` starting from where the object is when the tween begins.
    TweenId Path(GameObject& o, std::vector<Vec3> waypoints, float duration, PathDef path = {},
                 TweenDef def = {});

    // complete: jump to the end value and run the completion callback.
    void Kill(TweenId id, bool complete = false);
    void KillAll(const GameObject& o);
    bool IsPlaying(TweenId id) const;
    size_t Count() const { return tweens_.size(); }

    void Step(float dt);

  private:
    enum class Kind : uint8_t { Move, LocalMove, Rotate, LocalRotate, LookAt, Scale, Path };
    struct Tween {
        uint64_t id = 0;
        Kind kind{};
        Handle<GameObject> target;
        float duration = 0;
        double elapsed = 0;
        bool begun = false;
        bool dead = false;
        TweenDef def;
        Vec3 fromV{}, toV{};
        Quat fromQ{}, toQ{};
        PathDef path;
        std::vector<Vec3> waypoints;
        std::vector<Vec3> samples;      // the path, subdivided
        std::vector<float> cumulative;  // arc length up to each sample
    };
    TweenId Add(Tween t);
    void Begin(Tween& t, GameObject& o);
    void Apply(Tween& t, GameObject& o, float k);
    static Vec3 SamplePath(const Tween& t, float k);

    std::vector<Tween> tweens_;
    uint64_t nextId_ = 1;
    bool stepping_ = false;
};

}  // namespace bh
