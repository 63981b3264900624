#pragma once
// Animation clips as the game logic sees them: a name, a length, looping, a playback speed and
// events at given times. The poses themselves belong to the windowed front-end; game logic only
// needs to know which clip plays, how far it is, and when its events fall.
//
// Event timing: an event at time t fires in the step in which the playhead goes from below t to
// t or beyond. A clip that has just started counts as "below 0", so events at 0 fire in its first
// step. A looping clip fires its events once per loop, even when one step spans several loops.

#include <string>
#include <string_view>
#include <vector>

namespace bh {

class Component;

// Calls the operation named `Operation` on every component of the playing object that has one,
// enabled or not (a commander's swing reaches him even while his stick controller is off).
struct AnimEvent {
    float Time = 0;  // seconds from the clip's start
    std::string Operation;
};

struct AnimClip {
    std::string Name;
    float Length = 1;   // seconds at speed 1; more than 0
    bool Loop = false;  // false: the clip holds its last pose at the end
    float Speed = 1;    // playback speed multiplier; 0 or more
    std::vector<AnimEvent> Events;
};

// Problems with a clip, each as one line naming the clip (empty when the clip is sound).
std::vector<std::string> ValidateClip(const AnimClip& clip);

namespace detail {

// Where a clip is: seconds played since it started, loops included (a looping clip wraps only
// when read through ClipTime).
struct Playhead {
    double elapsed = 0;
    bool fresh = true;  // not stepped since it started: events at 0 are still ahead

    void Restart() {
        elapsed = 0;
        fresh = true;
    }
    double ClipTime(const AnimClip& clip) const;
    double NormalizedTime(
        const AnimClip& clip) const;            // loops included: 2.5 is halfway through the third loop
    bool Finished(const AnimClip& clip) const;  // a one-shot clip at its end
};

// Moves the playhead `seconds` of clip time forward (the caller applies the speeds) and appends
// the events passed on the way, in the order they fall.
void Advance(const AnimClip& clip, Playhead& head, double seconds, std::vector<const AnimEvent*>& passed);

// Sends one event to the components of `source`'s object. Returns false when no component has
// the operation (reported once per object kind and operation).
bool SendEvent(Component& source, const AnimEvent& event, std::string_view clipName);

}  // namespace detail
}  // namespace bh
