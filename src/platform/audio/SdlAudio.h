#pragma once
// The windowed front-end's sound: an AudioBackend that plays the sources' clips through the SDL
// sound device. The mixer runs on the main thread: Pump() (once a frame) mixes what the device
// will need next and queues it, so no callback thread ever touches game state.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"

namespace bh {

class SdlAudioBackend : public AudioBackend {
  public:
    // Opens the default sound device. Returns null and says why when there is none (the game
    // then plays silent, with the same clip lengths).
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
    ~SdlAudioBackend() override;

    void AddClip(const std::string& name, const WavClip& clip, SoundBus bus = SoundBus::Effects) {
        mixer_.AddClip(name, clip, bus);
    }

    void Play(const AudioSource& source, const std::string& clip, bool loop, float volume,
              bool oneShot) override;
    void Stop(const AudioSource& source) override;
    void SetVolume(SoundBus bus, float volume) override { mixer_.SetVolume(bus, volume); }
    bool HasClip(const std::string& name) const { return mixer_.HasClip(name); }

    // The run's music: a clip that loops from the loading screen to the end of the run, whatever
    // the levels do; it belongs to no source, so no level's end stops it.
    void PlayMusic(const std::string& clip) { mixer_.Play(kRunMusic, clip, /*loop=*/true, 1.0f, false); }
    bool MusicPlaying() const { return mixer_.Playing(kRunMusic); }

    // Forgets sources that went away, then keeps the device's queue about `aheadSeconds` full.
    void Pump(double aheadSeconds = 0.07);

  private:
    SdlAudioBackend(unsigned device, int rate, int channels);
    static constexpr uintptr_t kRunMusic = 1;  // no source lives at this address

    unsigned device_;
    Mixer mixer_;
    std::vector<std::pair<uintptr_t, Handle<Component>>> sources_;
    std::vector<float> buffer_;
};

}  // namespace bh
