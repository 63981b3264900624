#pragma once
// The vertex-animation player of crowds (soldiers): no state machine, one clip at a time,
// chosen by name. Play restarts the clip from its start, even the one already playing (a
// soldier hit twice plays "Hit" twice). A one-shot clip holds its last pose at the end and
// stops counting as playing; a looping clip plays until another is chosen.
//
// The player advances in its own frame step, like the animator, and clip events (if a clip has
// any) call operations on the object's components. Disabled, it neither advances nor fires.

#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimClip.h"
#include "platform/core/Component.h"

namespace bh {

class VertexAnimation : public Behaviour<VertexAnimation> {
  public:
    std::vector<AnimClip> Clips;
    std::string DefaultClip;  // played at start when nothing was chosen before; empty: none
    float Speed = 1;

    static constexpr auto Fields() {
        return std::tuple{Field{"Clips", &VertexAnimation::Clips},
                          Field{"DefaultClip", &VertexAnimation::DefaultClip},
                          Field{"Speed", &VertexAnimation::Speed}};
    }

    VertexAnimation() = default;
    VertexAnimation(const VertexAnimation& o);

    // Plays the named clip from its start. An unknown name is reported once and changes nothing.
    bool Play(std::string_view clip);
    void Stop();  // no clip at all

    const std::string& CurrentClip() const;  // empty when none
    bool IsPlaying() const;                  // a clip is chosen and has not reached its end
    bool IsPlaying(std::string_view clip) const;
    float ClipTime() const;        // seconds into the clip (within the current loop)
    float NormalizedTime() const;  // loops counted

    void Start() override;
    void Update() override;

  private:
    int Find(std::string_view clip) const;
    const AnimClip* Current() const;

    int clip_ = -1;
    uint64_t plays_ = 0;  // counts Play calls, so an event that plays another clip ends the old one's events
    detail::Playhead head_;
    std::vector<const AnimEvent*> passed_;
};

}  // namespace bh
