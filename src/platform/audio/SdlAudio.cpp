#include "platform/audio/SdlAudio.h"

#include <algorithm>

#include <SDL.h>
#include <dlfcn.h>

namespace bh {

namespace {

void Quiet(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own complaints to stderr when a machine has no sound card, before SDL can
// report the failure in one line. SDL loads the same library, so silencing it here holds.
void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    if (void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler")))
            set(&Quiet);
        // Kept loaded: the handler must outlive SDL's use of the library.
    }
}

}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = nullptr;  // queued from the main thread
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(dev, 0);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(dev, have.freq, have.channels));
}

SdlAudioBackend::SdlAudioBackend(unsigned device, int rate, int channels)
    : device_(device), mixer_(rate, channels) {}

SdlAudioBackend::~SdlAudioBackend() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Play(const AudioSource& source, const std::string& clip, bool loop, float volume,
                           bool oneShot) {
    auto key = reinterpret_cast<uintptr_t>(&source);
    auto known =
        std::find_if(sources_.begin(), sources_.end(), [key](const auto& s) { return s.first == key; });
    Handle<Component> handle(const_cast<AudioSource*>(&source));
    if (known == sources_.end())
        sources_.emplace_back(key, handle);
    else
        known->second = handle;
    mixer_.Play(key, clip, loop, volume, oneShot);
}

void SdlAudioBackend::Stop(const AudioSource& source) { mixer_.Stop(reinterpret_cast<uintptr_t>(&source)); }

void SdlAudioBackend::Pump(double aheadSeconds) {
    // A destroyed source's address may be reused by a new one: its voices go with it.
    std::erase_if(sources_, [](const auto& s) { return !s.second; });
    mixer_.Retain([this](uintptr_t key) {
        return key == kRunMusic ||
               std::any_of(sources_.begin(), sources_.end(), [key](const auto& s) { return s.first == key; });
    });
    const size_t frameBytes = sizeof(float) * static_cast<size_t>(mixer_.Channels());
    const auto wanted = static_cast<size_t>(aheadSeconds * mixer_.SampleRate());
    const size_t queued = SDL_GetQueuedAudioSize(device_) / frameBytes;
    if (queued >= wanted) return;
    const size_t frames = wanted - queued;
    buffer_.resize(frames * static_cast<size_t>(mixer_.Channels()));
    mixer_.Mix(buffer_.data(), frames);
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(frames * frameBytes));
}

}  // namespace bh
