/*
 * Plays one clip at a time from a list, tracked by an index and a playhead. Play and Stop change
 * the index, rewind the playhead and raise a counter; Update moves the playhead and sends the
 * events it passed, using that counter to notice when a receiver has switched clips. The queries
 * all go through Current, which gives null when no valid clip is chosen.
 */
#include "platform/anim/VertexAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace bh {

namespace {
const std::string kNone;
}

// Copies the settings only: the copy starts with no clip chosen, and does not take over passed_,
// whose pointers lead into the other object's clips.
VertexAnimation::VertexAnimation(const VertexAnimation& o)
    : Behaviour<VertexAnimation>(o), Clips(o.Clips), DefaultClip(o.DefaultClip), Speed(o.Speed) {}

int VertexAnimation::Find(std::string_view clip) const {
    for (size_t i = 0; i < Clips.size(); ++i)
        if (Clips[i].Name == clip) return static_cast<int>(i);
    return -1;
}

bool VertexAnimation::Play(std::string_view clip) {
    int i = Find(clip);
    if (i < 0) {
        const std::string& object = gameObject().name();
        log::Once(
            "vertex-clip:" + object + ":" + std::string(clip), log::Level::Warning,
            "vertex animation on \"" + object + "\" has no clip \"" + std::string(clip) + "\"; Play ignored");
        return false;
    }
    clip_ = i;
    head_.Restart();
    ++plays_;
    return true;
}

void VertexAnimation::Stop() {
    clip_ = -1;
    head_.Restart();
    // Counted like a Play, so that a receiver calling Stop also ends the remaining events of that
    // step.
    ++plays_;
}

const AnimClip* VertexAnimation::Current() const {
    // Clips is public and may shrink after a clip was chosen, hence the upper bound check.
    return clip_ >= 0 && static_cast<size_t>(clip_) < Clips.size() ? &Clips[static_cast<size_t>(clip_)]
                                                                   : nullptr;
}
const std::string& VertexAnimation::CurrentClip() const { return Current() ? Current()->Name : kNone; }
bool VertexAnimation::IsPlaying() const { return Current() && !head_.Finished(*Current()); }
bool VertexAnimation::IsPlaying(std::string_view clip) const { return IsPlaying() && CurrentClip() == clip; }
float VertexAnimation::ClipTime() const {
    return Current() ? static_cast<float>(head_.ClipTime(*Current())) : 0.0f;
}
float VertexAnimation::NormalizedTime() const {
    return Current() ? static_cast<float>(head_.NormalizedTime(*Current())) : 0.0f;
}

void VertexAnimation::Start() {
    for (const AnimClip& c : Clips)
        for (const std::string& e : ValidateClip(c))
            log::Once("vertex-bad:" + gameObject().name() + ":" + e, log::Level::Warning,
                      "vertex animation on \"" + gameObject().name() + "\": " + e);
    // A clip chosen by Play before Start is kept. Problems found above are only logged; they do
    // not keep a clip from playing.
    if (clip_ < 0 && !DefaultClip.empty()) Play(DefaultClip);
}

void VertexAnimation::Update() {
    if (!Current()) return;
    const AnimClip& clip = *Current();
    passed_.clear();
    detail::Advance(clip, head_, static_cast<double>(Time().frameDeltaTime()) * Speed * clip.Speed, passed_);
    if (passed_.empty()) return;
    // Receivers may play another clip or edit the clip list; work from copies.
    std::vector<AnimEvent> events;
    for (const AnimEvent* e : passed_) events.push_back(*e);
    const std::string name = clip.Name;
    const uint64_t play = plays_;
    for (const AnimEvent& e : events) {
        // Checked before each event, since the previous receiver may have disabled this component
        // or called Play or Stop.
        if (!isActiveAndEnabled() || plays_ != play) return;
        detail::SendEvent(*this, e, name);
    }
}

}  // namespace bh
