#pragma once
// Sound as state. A sound source plays clips by name; whether it "is playing" follows game time
// and the clip's length, so headless runs (no sound device) see the same answers as windowed
// ones, and game logic that waits for a clip to end ("play footsteps unless the source is
// playing") behaves the same everywhere.
//
// The scene's AudioService holds the clip registry (name -> seconds: the level's set-up fills it
// from the WAV files, tests register lengths directly), the samples of the clips read from files
// (for a sound device), and the backend that makes the noise: none (silent) unless a front-end
// sets one.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"
#include "platform/core/Component.h"
#include "platform/core/Scene.h"

namespace bh {

class AudioSource;

// What the windowed front-end implements. The calls arrive during the frame; a backend queues
// them for its mixer.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // `oneShot`: plays over whatever the source already plays (PlayOneShot); otherwise it
    // replaces the source's main clip.
    virtual void Play(const AudioSource& /*source*/, const std::string& /*clip*/, bool /*loop*/,
                      float /*volume*/, bool /*oneShot*/) {}
    virtual void Stop(const AudioSource& /*source*/) {}
    // The player's volume for a bus, 0..1; it scales what plays already as well.
    virtual void SetVolume(SoundBus /*bus*/, float /*volume*/) {}
};

struct SoundPlayed {
    double time = 0;     // game time
    std::string object;  // the source's object
    std::string clip;
    bool loop = false;
    bool oneShot = false;
};

class AudioService : public SceneService {
  public:
    AudioService();
    ~AudioService() override;

    // A clip's length in seconds; more than 0. Registering again replaces the length.
    // Returns false (and reports once) for a bad length.
    bool RegisterClip(std::string name, float seconds);
    std::optional<float> ClipLength(std::string_view name) const;
    bool HasClip(std::string_view name) const { return ClipLength(name).has_value(); }

    // The samples of the clips read from files (RegisterSoundClips), by clip name, for the
    // windowed front-end to hand to its sound device. Keeping a clip again replaces it.
    void KeepSamples(std::string name, WavClip clip);
    const std::unordered_map<std::string, WavClip>& Samples() const { return samples_; }

    // Null goes back to silence. A new backend is told the volumes set so far.
    void SetBackend(std::unique_ptr<AudioBackend> backend);

    // The player's volumes (the settings), 0..1, 1 until set; headless runs keep them too.
    // Clips are effects unless marked as music.
    void SetVolume(SoundBus bus, float volume);
    float Volume(SoundBus bus) const { return volume_[static_cast<size_t>(bus)]; }
    void MarkMusic(std::string clip) { music_.insert(std::move(clip)); }
    SoundBus BusOf(const std::string& clip) const {
        return music_.count(clip) ? SoundBus::Music : SoundBus::Effects;
    }
    AudioBackend& backend() { return *backend_; }

    // The latest plays, oldest first (at most kHistory), and how often each clip was played
    // in the whole run: for scenario checks and diagnostics.
    static constexpr size_t kHistory = 256;
    const std::deque<SoundPlayed>& History() const { return history_; }
    int PlayCount(std::string_view clip) const;
    void Record(SoundPlayed played);

  private:
    std::unordered_map<std::string, float> clips_;
    std::unordered_map<std::string, WavClip> samples_;
    std::unique_ptr<AudioBackend> backend_;
    float volume_[2] = {1, 1};
    std::unordered_set<std::string> music_;
    std::deque<SoundPlayed> history_;
    std::unordered_map<std::string, int> counts_;
};

class AudioSource : public Behaviour<AudioSource> {
  public:
    std::string Clip;          // the main clip Play() starts; empty: none
    float Volume = 1;          // 0..1
    bool PlayOnAwake = false;  // start Clip whenever the source becomes enabled

    static constexpr auto Fields() {
        return std::tuple{Field{"Clip", &AudioSource::Clip}, Field{"Loop", &AudioSource::loop_},
                          Field{"Volume", &AudioSource::Volume},
                          Field{"PlayOnAwake", &AudioSource::PlayOnAwake}};
    }

    AudioSource() = default;
    AudioSource(const AudioSource& o);  // a copy does not inherit what the original plays

    // Starts Clip from its beginning, replacing the main clip if one plays; one-shots go on.
    // An empty Clip plays nothing; an unregistered one is reported once and plays nothing.
    void Play();
    // Plays `clip` once over whatever already plays; Clip is left as it is.
    void PlayOneShot(std::string_view clip, float volumeScale = 1);
    // Stops the main clip and every one-shot.
    void Stop();

    // A clip started here has not run its length yet (or loops). Never while disabled.
    bool isPlaying() const;
    bool loop() const { return loop_; }
    // Clearing the loop while a looped clip plays lets it finish its current round.
    void SetLoop(bool loop);
    const std::string& playingClip() const { return playingClip_; }  // the main clip started last
    float playbackTime() const;  // seconds into the main clip's current round; 0 when not playing

    void OnEnable() override;
    void OnDisable() override;

  private:
    AudioService* Service(const char* use) const;
    double Now() const;
    bool MainPlaying() const;

    bool loop_ = false;
    bool playing_ = false;  // the main clip
    std::string playingClip_;
    double start_ = 0;
    double length_ = 0;
    std::vector<double> oneShotEnds_;
};

}  // namespace bh
