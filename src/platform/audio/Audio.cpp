/*
 * Keeps the state of sounds in game time and hands the audible part to a replaceable backend. A
 * source looks its clip up in the scene's service to get a length, notes when the sound starts or
 * ends, calls the backend and then records the play. Whether something is still playing is worked
 * out from the clock and those stored times, with no question put to the backend. Clips therefore
 * have to be registered before a source can play them.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace bh {

namespace {
// Game time is a sum of float frame steps; a clip of 0.5 s ends on the 30th frame at 60 Hz
// even when the sum comes to 0.4999999.
constexpr double kEps = 1e-6;
}  // namespace

// ============================== service ==============================

AudioService::AudioService() : backend_(std::make_unique<AudioBackend>()) {}
AudioService::~AudioService() = default;

bool AudioService::RegisterClip(std::string name, float seconds) {
    // Written as !(seconds > 0) so that NaN is refused too; the isfinite test then catches
    // infinity.
    if (name.empty() || !(seconds > 0) || !std::isfinite(seconds)) {
        log::Once("audio-bad-clip:" + name, log::Level::Error,
                  "sound clip \"" + name + "\" needs a name and a length of more than 0 seconds (got " +
                      std::to_string(seconds) + "); it was not registered");
        return false;
    }
    clips_[std::move(name)] = seconds;
    return true;
}

void AudioService::KeepSamples(std::string name, WavClip clip) {
    samples_[std::move(name)] = std::move(clip);
}

std::optional<float> AudioService::ClipLength(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    if (it == clips_.end()) return std::nullopt;
    return it->second;
}

void AudioService::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null becomes a plain AudioBackend, whose calls do nothing, so backend() can dereference the
    // pointer without a check.
    backend_ = backend ? std::move(backend) : std::make_unique<AudioBackend>();
    for (SoundBus bus : {SoundBus::Effects, SoundBus::Music}) backend_->SetVolume(bus, Volume(bus));
}

void AudioService::SetVolume(SoundBus bus, float volume) {
    float& v = volume_[static_cast<size_t>(bus)];
    // A NaN or infinite bus volume falls back to full volume, whereas a source's own non-finite
    // Volume is played at 0.
    v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    backend_->SetVolume(bus, v);
}

int AudioService::PlayCount(std::string_view clip) const {
    auto it = counts_.find(std::string(clip));
    return it == counts_.end() ? 0 : it->second;
}

void AudioService::Record(SoundPlayed played) {
    // Count before the move below, which empties played.clip. Trimming the history leaves these
    // totals alone.
    ++counts_[played.clip];
    history_.push_back(std::move(played));
    if (history_.size() > kHistory) history_.pop_front();
}

// ============================== source ==============================

AudioSource::AudioSource(const AudioSource& o)
    : Behaviour<AudioSource>(o), Clip(o.Clip), Volume(o.Volume), PlayOnAwake(o.PlayOnAwake), loop_(o.loop_) {}

double AudioSource::Now() const { return Time().Now(); }

AudioService* AudioSource::Service(const char* use) const {
    AudioService* s = scene().FindService<AudioService>();
    if (!s)
        log::Once("audio-noservice", log::Level::Warning,
                  std::string("the scene has no audio service; ") + use + " on \"" + gameObject().name() +
                      "\" plays nothing");
    return s;
}

void AudioSource::Play() {
    if (Clip.empty() || !isActiveAndEnabled()) return;
    AudioService* s = Service("Play");
    if (!s) return;
    std::optional<float> len = s->ClipLength(Clip);
    if (!len) {
        log::Once("audio-unknown:" + Clip, log::Level::Warning,
                  "sound clip \"" + Clip + "\" (on \"" + gameObject().name() +
                      "\") is not registered; nothing plays");
        return;
    }
    // State changes only once the service and the length are found, so a Play() that fails leaves
    // an earlier clip running.
    playing_ = true;
    playingClip_ = Clip;
    start_ = Now();
    // The length is copied, so registering the clip again does not move the end of a sound already
    // started.
    length_ = *len;
    float volume = Clamp01(std::isfinite(Volume) ? Volume : 0.0f);
    s->backend().Play(*this, Clip, loop_, volume, false);
    s->Record({Now(), gameObject().name(), Clip, loop_, false});
}

void AudioSource::PlayOneShot(std::string_view clip, float volumeScale) {
    if (clip.empty() || !isActiveAndEnabled()) return;
    AudioService* s = Service("PlayOneShot");
    if (!s) return;
    std::string name(clip);
    std::optional<float> len = s->ClipLength(name);
    if (!len) {
        log::Once("audio-unknown:" + name, log::Level::Warning,
                  "sound clip \"" + name + "\" (on \"" + gameObject().name() +
                      "\") is not registered; nothing plays");
        return;
    }
    double now = Now();
    // Drops the ends already past, so the list does not grow with each shot on a long-lived
    // source.
    std::erase_if(oneShotEnds_, [now](double end) { return end <= now + kEps; });
    oneShotEnds_.push_back(now + *len);
    float scale = std::isfinite(volumeScale) ? volumeScale : 0.0f;
    // Only the product is clamped: Volume 0.5 with scale 1.5 gives 0.75, while 0.8 with scale 2
    // gives 1.6 and is cut to 1.
    float volume = Clamp01((std::isfinite(Volume) ? Volume : 0.0f) * std::max(0.0f, scale));
    s->backend().Play(*this, name, false, volume, true);
    s->Record({now, gameObject().name(), std::move(name), false, true});
}

void AudioSource::Stop() {
    // Read before the flags are cleared. playing_ stays true after a clip runs out, so the backend
    // may be told to stop a sound that has already ended.
    bool was = playing_ || !oneShotEnds_.empty();
    playing_ = false;
    oneShotEnds_.clear();
    if (!was) return;
    if (AudioService* s = scene().FindService<AudioService>()) s->backend().Stop(*this);
}

bool AudioSource::MainPlaying() const {
    return playing_ && isActiveAndEnabled() && (loop_ || Now() - start_ + kEps < length_);
}

bool AudioSource::isPlaying() const {
    if (!isActiveAndEnabled()) return false;
    if (MainPlaying()) return true;
    double now = Now();
    for (double end : oneShotEnds_)
        if (now + kEps < end) return true;
    return false;
}

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    if (!MainPlaying()) playing_ = false;  // a one-shot that ended does not come back by looping
    if (!loop && playing_ && length_ > 0) {
        // Let the current round finish: restart the count at the round's beginning.
        double elapsed = Now() - start_;
        // With a length of 2, a start at 10 and the time now 15, 5 seconds hold 2 whole rounds;
        // the start moves to 14 and the clip ends at 16. The playback position stays at 1 second.
        double rounds = std::floor((elapsed + kEps) / length_);
        start_ += rounds * length_;
    }
    loop_ = loop;
}

float AudioSource::playbackTime() const {
    if (!MainPlaying() || length_ <= 0) return 0;
    double t = Now() - start_;
    return static_cast<float>(loop_ ? std::fmod(t, length_) : std::min(t, length_));
}

void AudioSource::OnEnable() {
    if (PlayOnAwake) Play();
}

// Clears the stored times as well, so enabling the source again does not resume the old sound.
void AudioSource::OnDisable() { Stop(); }

}  // namespace bh
