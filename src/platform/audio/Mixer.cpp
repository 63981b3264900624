/*
 * Converts clips to mono floats at the mixer's own rate, then adds the playing voices into one
 * output buffer. The resampling is done once in AddClip, so Mix only reads samples, scales them
 * and adds them to each channel. Voices point into the clip table, whose entries are refilled but
 * not erased, and a refill first drops the voices on that clip. Sources are plain keys here; the
 * owner calls Retain to drop the voices of those that are gone.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Wav.h"

namespace bh {

// A rate of at least 1 keeps the division by rate_ in AddClip valid.
Mixer::Mixer(int sampleRate, int channels)
    : rate_(std::max(1, sampleRate)), channels_(std::clamp(channels, 1, 8)) {}

void Mixer::AddClip(const std::string& name, const WavClip& clip, SoundBus bus) {
    if (auto it = clips_.find(name); it != clips_.end()) {
        const Clip* old = &it->second;
        // These voices hold a position in the old samples, which could lie past the end of the new
        // ones.
        std::erase_if(voices_, [old](const Voice& v) { return v.Sound == old; });
    }
    Clip& c = clips_[name];
    c.Samples.clear();
    c.Bus = bus;
    const int ch = std::max(1, clip.Channels);
    const size_t frames = clip.Samples.size() / static_cast<size_t>(ch);
    // An empty clip stays known but without samples: HasClip says true, and Play ignores it.
    if (frames == 0 || clip.SampleRate <= 0) return;
    // Linear resampling is plenty for short effects.
    const double step = static_cast<double>(clip.SampleRate) / rate_;
    // From 22050 to 44100 Hz the step is 0.5, so 100 frames become 200. A very short clip still
    // gets one frame.
    const auto outFrames = static_cast<size_t>(std::floor(static_cast<double>(frames) / step));
    c.Samples.resize(std::max<size_t>(1, outFrames));
    auto mono = [&](size_t f) {
        float sum = 0;
        for (int k = 0; k < ch; ++k) sum += clip.Samples[f * ch + k];
        // Averages the channels and scales 16-bit values to -1..1: a stereo frame of 16384 and 0
        // gives 0.25.
        return sum / (32768.0f * static_cast<float>(ch));
    };
    for (size_t i = 0; i < c.Samples.size(); ++i) {
        double at = static_cast<double>(i) * step;
        auto f0 = static_cast<size_t>(at);
        // The last output frames may have no right-hand neighbour, so the final frame stands in
        // for it. With a step of 0.5, output 3 lies at 1.5, halfway between frames 1 and 2.
        size_t f1 = std::min(frames - 1, f0 + 1);
        f0 = std::min(frames - 1, f0);
        auto t = static_cast<float>(at - static_cast<double>(f0));
        c.Samples[i] = mono(f0) * (1 - t) + mono(f1) * t;
    }
}

size_t Mixer::ClipFrames(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? 0 : it->second.Samples.size();
}

void Mixer::Play(uintptr_t source, const std::string& clip, bool loop, float volume, bool oneShot) {
    auto it = clips_.find(clip);
    if (it == clips_.end() || it->second.Samples.empty()) return;
    // Done before the limit check, so replacing a main voice does not cost another source its
    // voice.
    if (!oneShot) std::erase_if(voices_, [source](const Voice& v) { return v.Source == source && v.Main; });
    if (voices_.size() >= kMaxVoices) {
        // Voices are kept in starting order, so the first one-shot found is the oldest. If all are
        // main voices, the oldest of those goes.
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.Main; });
        voices_.erase(oldest != voices_.end() ? oldest : voices_.begin());
    }
    voices_.push_back({source, &it->second, 0, loop && !oneShot, !oneShot, std::clamp(volume, 0.0f, 1.0f)});
}

void Mixer::Stop(uintptr_t source) {
    std::erase_if(voices_, [source](const Voice& v) { return v.Source == source; });
}

void Mixer::SetVolume(SoundBus bus, float volume) {
    busVolume_[static_cast<size_t>(bus)] = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void Mixer::Retain(const std::function<bool(uintptr_t)>& alive) {
    std::erase_if(voices_, [&](const Voice& v) { return !alive(v.Source); });
}

bool Mixer::Playing(uintptr_t source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [source](const Voice& v) { return v.Source == source; });
}

void Mixer::Mix(float* out, size_t frames) {
    std::fill(out, out + frames * static_cast<size_t>(channels_), 0.0f);
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.Sound->Samples;
        const float gain = v.Volume * busVolume_[static_cast<size_t>(v.Sound->Bus)];
        for (size_t f = 0; f < frames; ++f) {
            // Wrapping before the read is sound because Play refuses empty clips. A loop of 3
            // samples mixed over 5 frames reads 0, 1, 2, 0, 1.
            if (v.Position >= s.size()) {
                if (!v.Loop) break;
                v.Position = 0;
            }
            float x = s[v.Position++] * gain;
            for (int c = 0; c < channels_; ++c) out[f * channels_ + c] += x;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.Loop && v.Position >= v.Sound->Samples.size(); });
    // Clipping waits for the full sum, so the order of voices does not matter: 0.8 + 0.8 - 0.8
    // stays 0.8, where clipping on the way would give 0.2.
    for (size_t i = 0; i < frames * static_cast<size_t>(channels_); ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace bh
