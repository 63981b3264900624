#pragma once
// Sound clips as files: 16-bit PCM WAV, mono or stereo, read and written without a sound device
// (headless runs register the same clip lengths as windowed ones).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bh {

class AudioService;

struct WavClip {
    int SampleRate = 22050;
    int Channels = 1;
    std::vector<int16_t> Samples;  // interleaved
    double Seconds() const {
        return SampleRate > 0 && Channels > 0 ? static_cast<double>(Samples.size()) / Channels / SampleRate
                                              : 0.0;
    }
};

// Clips longer than this are refused rather than read (a hostile header cannot make us
// allocate gigabytes).
constexpr double kMaxClipSeconds = 120;

// On failure returns false and says why in `error` (the file is named by the caller).
bool ReadWav(const std::filesystem::path& file, WavClip& clip, std::string* error);
bool WriteWav(const std::filesystem::path& file, const WavClip& clip, std::string* error);

// Registers every *.wav in `folder` with the audio service under its file name without the
// extension ("Clip_Coins.wav" -> "Clip_Coins"), with its length, and keeps its samples there
// (AudioService::Samples). Returns the problems met, one line each naming the file; the other
// clips are still registered. A missing folder is one problem.
std::vector<std::string> RegisterSoundClips(AudioService& audio, const std::filesystem::path& folder,
                                            std::vector<std::pair<std::string, WavClip>>* loaded = nullptr);

}  // namespace bh
