/*
 * Animates the transforms of game objects over time. The public calls only queue a tween; Step
 * adds up its time, and once the delay has passed Begin reads the starting pose and Apply writes
 * the eased pose on that step and the later ones. A tween that finishes, is killed or loses its
 * target is marked dead, and is erased only when no Step is walking the list, so callbacks may add
 * or kill tweens freely.
 */
#include "platform/core/Tween.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace bh {

// Maps progress 0..1 to eased progress, with 0 and 1 kept as end points. OutBack passes 1 on the
// way and comes back: t = 0.5 gives about 1.09.
float ApplyEase(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

TweenId Tweens::Add(Tween t) {
    t.id = nextId_++;
    TweenId id{t.id};
    tweens_.push_back(std::move(t));
    return id;
}

// The start position is not read here but on the first step after the delay, so moves made in the
// meantime count.
TweenId Tweens::Move(GameObject& o, Vec3 to, float d, TweenDef def) {
    return Add({.kind = Kind::Move, .target = &o, .duration = d, .def = std::move(def), .toV = to});
}
TweenId Tweens::LocalMove(GameObject& o, Vec3 to, float d, TweenDef def) {
    return Add({.kind = Kind::LocalMove, .target = &o, .duration = d, .def = std::move(def), .toV = to});
}
// The angles become one end orientation, so the tween turns between two orientations and does not
// follow the angles one by one.
TweenId Tweens::Rotate(GameObject& o, Vec3 e, float d, TweenDef def) {
    return Rotate(o, Quat::Euler(e), d, std::move(def));
}
TweenId Tweens::Rotate(GameObject& o, Quat to, float d, TweenDef def) {
    return Add({.kind = Kind::Rotate, .target = &o, .duration = d, .def = std::move(def), .toQ = to});
}
TweenId Tweens::LocalRotate(GameObject& o, Vec3 e, float d, TweenDef def) {
    return LocalRotate(o, Quat::Euler(e), d, std::move(def));
}
TweenId Tweens::LocalRotate(GameObject& o, Quat to, float d, TweenDef def) {
    return Add({.kind = Kind::LocalRotate, .target = &o, .duration = d, .def = std::move(def), .toQ = to});
}
TweenId Tweens::LookAt(GameObject& o, Vec3 point, float d, TweenDef def) {
    return Add({.kind = Kind::LookAt, .target = &o, .duration = d, .def = std::move(def), .toV = point});
}
TweenId Tweens::Scale(GameObject& o, Vec3 to, float d, TweenDef def) {
    return Add({.kind = Kind::Scale, .target = &o, .duration = d, .def = std::move(def), .toV = to});
}
TweenId Tweens::Path(GameObject& o, std::vector<Vec3> waypoints, float d, PathDef path, TweenDef def) {
    return Add({.kind = Kind::Path,
                .target = &o,
                .duration = d,
                .def = std::move(def),
                .path = path,
                .waypoints = std::move(waypoints)});
}

// Fills in what Apply needs and can't know earlier: the starting pose, the end rotation of a
// LookAt, the samples of a Path. It must run once before the first Apply.
void Tweens::Begin(Tween& t, GameObject& o) {
    Transform& tr = o.transform();
    t.begun = true;
    switch (t.kind) {
        case Kind::Move:
            t.fromV = tr.position();
            break;
        case Kind::LocalMove:
            t.fromV = tr.localPosition();
            break;
        case Kind::Rotate:
            t.fromQ = tr.rotation();
            break;
        case Kind::LocalRotate:
            t.fromQ = tr.localRotation();
            break;
        case Kind::LookAt: {
            t.fromQ = tr.rotation();
            Vec3 dir = t.toV - tr.position();
            // The aim is fixed from where the object stands now and is not renewed if it moves. A
            // point closer than about 1e-6 gives no direction, so the rotation stays as it is.
            t.toQ = dir.SqrLength() > 1e-12f ? Quat::LookRotation(dir) : t.fromQ;
            break;
        }
        case Kind::Scale:
            t.fromV = tr.localScale();
            break;
        case Kind::Path: {
            std::vector<Vec3> pts;
            // The current position is the first point, so the waypoints need not contain it. Two
            // waypoints with 10 subdivisions make 2 segments and 21 samples.
            pts.push_back(t.path.local ? tr.localPosition() : tr.position());
            pts.insert(pts.end(), t.waypoints.begin(), t.waypoints.end());
            int sub = std::max(1, t.path.subdivisions);
            t.samples.clear();
            t.samples.push_back(pts[0]);
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                // The curve needs a neighbour on both sides; at either end of the path the end
                // point stands in for the absent one.
                Vec3 p0 = i > 0 ? pts[i - 1] : pts[i];
                Vec3 p1 = pts[i], p2 = pts[i + 1];
                Vec3 p3 = i + 2 < pts.size() ? pts[i + 2] : pts[i + 1];
                for (int s = 1; s <= sub; ++s) {
                    float u = static_cast<float>(s) / static_cast<float>(sub);
                    if (!t.path.curved) {
                        t.samples.push_back(Lerp(p1, p2, u));
                        continue;
                    }
                    // At u = 1 the terms reduce to p2, so the curve passes through every waypoint.
                    float u2 = u * u, u3 = u2 * u;  // Catmull-Rom through p1..p2
                    t.samples.push_back((p1 * 2.0f + (p2 - p0) * u +
                                         (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
                                         (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
                                        0.5f);
                }
            }
            // Running length up to each sample, which lets SamplePath move at an even pace however
            // unevenly the waypoints are spaced.
            t.cumulative.assign(t.samples.size(), 0.0f);
            for (size_t i = 1; i < t.samples.size(); ++i)
                t.cumulative[i] = t.cumulative[i - 1] + Distance(t.samples[i - 1], t.samples[i]);
            break;
        }
    }
}

// Finds the point at fraction k of the path's length. With cumulative lengths 0, 2, 6 and k = 0.5,
// want is 3, the search stops at index 2, and the point lies a quarter of the way from sample 1 to
// sample 2.
Vec3 Tweens::SamplePath(const Tween& t, float k) {
    if (t.samples.size() < 2) return t.samples.empty() ? Vec3{} : t.samples[0];
    float total = t.cumulative.back();
    if (total <= 0) return t.samples.back();
    float want = k * total;
    auto it = std::lower_bound(t.cumulative.begin(), t.cumulative.end(), want);
    // At least 1, so that k = 0 still has a sample before it. The upper limit catches a k above 1,
    // as OutBack gives, and holds it at the path's end.
    size_t i = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - t.cumulative.begin()));
    i = std::min(i, t.samples.size() - 1);
    float seg = t.cumulative[i] - t.cumulative[i - 1];
    float u = seg > 0 ? (want - t.cumulative[i - 1]) / seg : 1.0f;
    return Lerp(t.samples[i - 1], t.samples[i], Clamp01(u));
}

void Tweens::Apply(Tween& t, GameObject& o, float k) {
    Transform& tr = o.transform();
    float e = ApplyEase(t.def.ease, k);
    // The last step writes the target itself, so no rounding from the interpolation is left in the
    // final pose.
    bool end = k >= 1.0f;
    switch (t.kind) {
        case Kind::Move:
            tr.SetPosition(end ? t.toV : Lerp(t.fromV, t.toV, e));
            break;
        case Kind::LocalMove:
            tr.SetLocalPosition(end ? t.toV : Lerp(t.fromV, t.toV, e));
            break;
        case Kind::Rotate:
        case Kind::LookAt:
            tr.SetRotation(end ? t.toQ : Quat::Slerp(t.fromQ, t.toQ, e));
            break;
        case Kind::LocalRotate:
            tr.SetLocalRotation(end ? t.toQ : Quat::Slerp(t.fromQ, t.toQ, e));
            break;
        case Kind::Scale:
            tr.SetLocalScale(end ? t.toV : Lerp(t.fromV, t.toV, e));
            break;
        case Kind::Path: {
            Vec3 p = end ? t.samples.back() : SamplePath(t, e);
            if (t.path.orientToPath) {
                // Faces a point 1% further along. At the end that point is the object's own
                // position, so the last rotation is kept.
                Vec3 ahead = SamplePath(t, std::min(1.0f, e + 0.01f)) - p;
                if (ahead.SqrLength() > 1e-10f) tr.SetRotation(Quat::LookRotation(ahead));
            }
            if (t.path.local)
                tr.SetLocalPosition(p);
            else
                tr.SetPosition(p);
            break;
        }
    }
}

void Tweens::Step(float dt) {
    stepping_ = true;
    // Callbacks may add tweens; those begin on the next step.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        if (tweens_[i].dead) continue;
        GameObject* o = tweens_[i].target.Get();
        if (!o) {
            // A tween whose object is gone ends without calling onComplete.
            tweens_[i].dead = true;
            continue;
        }
        Tween& t = tweens_[i];
        t.elapsed += dt;
        // The tolerance keeps a tween of n frames from running into an extra one by rounding.
        double active = t.elapsed - t.def.delay + 1e-6;
        if (active < 0) continue;
        if (!t.begun) Begin(t, *o);
        // With a delay of 1 and a duration of 2, an elapsed time of 2 gives k = 0.5. A duration of
        // zero finishes on its first active step.
        float k = t.duration > 0 ? Clamp01(static_cast<float>(active / t.duration)) : 1.0f;
        Apply(t, *o, k);
        if (k >= 1.0f) {
            t.dead = true;
            if (tweens_[i].def.onComplete) {
                // Moved out first, since growing tweens_ would otherwise move the function while
                // it runs.
                auto cb = std::move(tweens_[i].def.onComplete);
                cb();  // may push to tweens_: no reference into it is held across this call
            }
        }
    }
    stepping_ = false;
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

// With `complete`, the tween jumps to its end pose and calls onComplete, even if its delay has not
// passed; without it, the object stays where it is.
void Tweens::Kill(TweenId id, bool complete) {
    for (size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].id != id.value || tweens_[i].dead) continue;
        tweens_[i].dead = true;
        if (complete) {
            if (GameObject* o = tweens_[i].target.Get()) {
                // Apply at 1 reads the path samples and the LookAt rotation, which exist only
                // after Begin.
                if (!tweens_[i].begun) Begin(tweens_[i], *o);
                Apply(tweens_[i], *o, 1.0f);
                if (auto cb = std::move(tweens_[i].def.onComplete)) cb();
            }
        }
        break;
    }
    // Inside Step the entry is only marked, as erasing would shift the indices of its loop; Step
    // erases it when done.
    if (!stepping_) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

// Leaves the object in its present pose and calls no onComplete.
void Tweens::KillAll(const GameObject& o) {
    for (auto& t : tweens_)
        if (t.target.Get() == &o) t.dead = true;
    if (!stepping_) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

bool Tweens::IsPlaying(TweenId id) const {
    // A tween still waiting out its delay counts as playing.
    for (const auto& t : tweens_)
        if (t.id == id.value) return !t.dead && t.target;
    return false;
}

}  // namespace bh
