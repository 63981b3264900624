#pragma once
// A small software mixer for the sound sources: voices per source (one main clip, any number of
// one-shots over it, as AudioSource plays them), mixed into float samples. It holds no device
// and no thread: the windowed front-end pulls samples from it on the main thread and queues
// them to the sound device, so the game's single thread stays the only one touching it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace bh {

struct WavClip;

// The two volumes a player sets: each clip plays on one of them.
enum class SoundBus { Effects, Music };

class Mixer {
  public:
    Mixer(int sampleRate, int channels);

    // Converted once to the mixer's rate, as mono floats, on its bus. Adding a name again
    // replaces it (voices playing the old one stop).
    void AddClip(const std::string& name, const WavClip& clip, SoundBus bus = SoundBus::Effects);
    bool HasClip(const std::string& name) const { return clips_.count(name) != 0; }
    size_t ClipFrames(const std::string& name) const;

    // `oneShot`: plays over the source's other voices; otherwise replaces its main voice.
    // An unknown clip plays nothing.
    void Play(uintptr_t source, const std::string& clip, bool loop, float volume, bool oneShot);
    void Stop(uintptr_t source);
    // Scales every voice on the bus, those playing now included; 0..1 (1 at first).
    void SetVolume(SoundBus bus, float volume);
    float Volume(SoundBus bus) const { return busVolume_[static_cast<size_t>(bus)]; }
    // Drops the voices of every source `alive` says is gone.
    void Retain(const std::function<bool(uintptr_t)>& alive);

    // Writes `frames` frames of interleaved samples (channels as given at construction), the
    // sum of every voice, clipped to -1..1. Voices that ran out are dropped.
    void Mix(float* out, size_t frames);

    size_t VoiceCount() const { return voices_.size(); }
    bool Playing(uintptr_t source) const;
    int SampleRate() const { return rate_; }
    int Channels() const { return channels_; }

    // Too many sounds at once only make noise: past this the oldest one-shot gives way.
    static constexpr size_t kMaxVoices = 32;

  private:
    struct Clip {
        std::vector<float> Samples;
        SoundBus Bus = SoundBus::Effects;
    };
    struct Voice {
        uintptr_t Source;
        const Clip* Sound;
        size_t Position;
        bool Loop;
        bool Main;
        float Volume;
    };
    int rate_, channels_;
    std::unordered_map<std::string, Clip> clips_;  // node-based: voices keep pointers into it
    std::vector<Voice> voices_;
    float busVolume_[2] = {1, 1};
};

}  // namespace bh
