/*
 * Checks clips, reads and moves their playheads, and delivers their events. Advance moves a
 * Playhead and appends pointers to the events it passed; the caller then hands them one by one to
 * SendEvent, which calls the named operation on the object's components. The pointers lead into
 * the clip's own event list, so the clip must outlive their use.
 */
#include "platform/anim/AnimClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace bh {

namespace {
// Frame steps are floats summed in doubles; the tolerance keeps an event at 0.5 s from slipping
// a frame because thirty steps of 1/60 s add up to 0.49999.
constexpr double kEps = 1e-6;
// A step spanning more loops than this (a tiny clip and a long frame) fires the events of the
// first and last of them only.
constexpr long kMaxLoopsPerStep = 64;
}  // namespace

std::vector<std::string> ValidateClip(const AnimClip& clip) {
    std::vector<std::string> errors;
    const std::string who = "clip \"" + clip.Name + "\"";
    if (clip.Name.empty()) errors.push_back("a clip has no name");
    // Written as a negated comparison so that NaN, which fails every ordering test, is reported
    // too.
    if (!(clip.Length > 0) || !std::isfinite(clip.Length))
        errors.push_back(who + ": length must be more than 0 seconds");
    if (!(clip.Speed >= 0) || !std::isfinite(clip.Speed)) errors.push_back(who + ": speed must be 0 or more");
    for (const AnimEvent& e : clip.Events) {
        if (e.Operation.empty()) errors.push_back(who + ": an event has no operation name");
        if (!(e.Time >= 0) || !(e.Time <= clip.Length))
            errors.push_back(who + ": event \"" + e.Operation + "\" at " + std::to_string(e.Time) +
                             " s lies outside the clip (0 to " + std::to_string(clip.Length) + " s)");
    }
    return errors;
}

namespace detail {

// With a length of 2 s and 5 s played, a looping clip reads 1 s and a one-shot clip stays at 2 s.
double Playhead::ClipTime(const AnimClip& clip) const {
    double len = clip.Length;
    if (!(len > 0)) return 0;
    if (!clip.Loop) return std::min(elapsed, len);
    return std::fmod(elapsed, len);
}

double Playhead::NormalizedTime(const AnimClip& clip) const {
    double len = clip.Length;
    if (!(len > 0)) return 0;
    return clip.Loop ? elapsed / len : std::min(elapsed, len) / len;
}

bool Playhead::Finished(const AnimClip& clip) const { return !clip.Loop && elapsed >= clip.Length - kEps; }

void Advance(const AnimClip& clip, Playhead& head, double seconds, std::vector<const AnimEvent*>& passed) {
    const double len = clip.Length;
    if (!(len > 0) || !std::isfinite(len)) return;
    // A bad or negative step counts as zero instead of returning, so a fresh clip still fires its
    // events at 0.
    if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 0;
    const bool fresh = head.fresh;
    head.fresh = false;
    const double from = head.elapsed;
    double to = from + seconds;
    if (!clip.Loop) to = std::min(to, len);
    head.elapsed = to;
    if (clip.Events.empty()) return;

    std::vector<std::pair<double, const AnimEvent*>> hits;
    auto collect = [&](double base) {
        for (const AnimEvent& e : clip.Events) {
            double at = base + e.Time;
            // The window excludes its start and includes its end, both shifted by kEps. An event
            // at 0.5 s fires in the step that ends at 0.5 and not in the next one, which starts
            // there. A fresh head has no lower bound, which lets events at 0 through.
            if ((fresh || at > from + kEps) && at <= to + kEps) hits.emplace_back(at, &e);
        }
    };
    if (!clip.Loop) {
        collect(0);
    } else {
        // Picks the loops the step touches. With a length of 1 s, a step from 0.9 to 2.1 covers
        // loops 0 to 2, and an event at 0.5 s fires once, at 1.5.
        long first = fresh ? 0 : static_cast<long>(std::floor((from + kEps) / len));
        long last = static_cast<long>(std::floor((to + kEps) / len));
        for (long k = first; k <= last; ++k) {
            // Jumps from the first loop straight to the last: for loops 0 to 100, just 0 and 100
            // are collected.
            if (last - first > kMaxLoopsPerStep && k == first + 1) k = last;
            collect(static_cast<double>(k) * len);
        }
    }
    // Clip events need not be listed by time. The stable sort keeps events that fall at the same
    // moment in the order they were collected.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& h : hits) passed.push_back(h.second);
}

bool SendEvent(Component& source, const AnimEvent& event, std::string_view clipName) {
    GameObject& object = source.gameObject();
    // A receiver may add components to the object while it runs; walk a snapshot by handle.
    std::vector<Handle<Component>> receivers;
    receivers.reserve(object.components().size());
    for (const auto& c : object.components()) receivers.emplace_back(c.get());
    bool handled = false;
    // The call stands left of the "or", so a component that handled the event doesn't keep later
    // ones from receiving it. Handles of components removed meanwhile come back null and are
    // skipped.
    for (auto& h : receivers)
        if (Component* c = h.Get()) handled = c->TryCallByName(event.Operation) || handled;
    if (!handled) {
        log::Once("anim-event:" + object.name() + ":" + event.Operation, log::Level::Warning,
                  "animation event \"" + event.Operation + "\" of clip \"" + std::string(clipName) +
                      "\" on object \"" + object.name() + "\": no component has that operation; ignored");
    }
    return handled;
}

}  // namespace detail
}  // namespace bh
