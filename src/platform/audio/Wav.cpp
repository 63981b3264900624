/*
 * Reads and writes 16-bit PCM WAV files, and registers a folder of them with the audio service.
 * ReadWav walks the chunks in file order, checks each announced size before allocating or
 * skipping, and fills the caller's clip only after the last check, so a failed read leaves it
 * untouched. RegisterSoundClips reads each .wav file this way, gives the service its length and
 * samples, and collects a message for a file that cannot be read instead of stopping there.
 */
#include "platform/audio/Wav.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"

namespace bh {

namespace {

// Builds the value from its bytes, lowest first, whatever the machine's byte order: 44 AC 00 00 in
// hex gives 44100. The top byte is cast first because shifting it as a signed int could run into
// the sign bit.
uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The inverse of U32: the lowest byte goes out first.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>(v >> 8));
}

}  // namespace

bool ReadWav(const std::filesystem::path& file, WavClip& clip, std::string* error) {
    // Returns false so that callers can write "return fail(...)"; a null error is allowed. The
    // texts are worded to follow a file name, as RegisterSoundClips joins them.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot be opened");
    unsigned char head[12];
    // Bytes 4 to 7, the overall size, are not checked; the data chunk is measured against the real
    // file size instead.
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return fail("is not a WAV file (no RIFF/WAVE header)");
    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0;
    while (true) {
        unsigned char chunk[8];
        // The loop ends here when the chunks run out before any data was found.
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return fail("has no data chunk");
        uint32_t size = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 15, so 16 bytes are the least that will do.
            // The upper bound keeps a corrupt size from causing a large allocation.
            if (size < 16 || size > 1024) return fail("has a format chunk of a bad size");
            std::vector<unsigned char> fmt(size);
            if (!in.read(reinterpret_cast<char*>(fmt.data()), size))
                return fail("ends inside its format chunk");
            uint16_t format = U16(&fmt[0]);
            channels = U16(&fmt[2]);
            // A value too big for int turns negative and is refused by the range check below.
            rate = static_cast<int>(U32(&fmt[4]));
            bits = U16(&fmt[14]);
            if (format != 1 || bits != 16)
                return fail("is not 16-bit PCM (format " + std::to_string(format) + ", " +
                            std::to_string(bits) + " bits); only 16-bit PCM clips are read");
            if (channels < 1 || channels > 2)
                return fail("has " + std::to_string(channels) + " channels (1 or 2 read)");
            if (rate < 8000 || rate > 192000)
                return fail("has a sample rate of " + std::to_string(rate) + " Hz");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The length below divides by channels and rate, which are nonzero only once a format
            // chunk has passed its checks.
            if (!haveFormat) return fail("has its data before its format");
            // Two bytes per sample: 176400 bytes of stereo at 44100 Hz make 1 second.
            const double seconds = static_cast<double>(size) / (2.0 * channels * rate);
            if (seconds > kMaxClipSeconds)
                return fail("is " + std::to_string(static_cast<long>(seconds)) + " s long (at most " +
                            std::to_string(static_cast<long>(kMaxClipSeconds)) + " s)");
            std::error_code ec;
            // Compares the announced size with what the file really holds before memory is set
            // aside for it.
            const auto fileSize = std::filesystem::file_size(file, ec);
            if (ec || static_cast<uint64_t>(in.tellg()) + size > fileSize)
                return fail("ends inside its data (" + std::to_string(size) + " bytes announced)");
            // An odd last byte is dropped here and an incomplete last frame further down: 15 bytes
            // of stereo give 7 samples, then 6.
            std::vector<int16_t> samples(size / 2);
            if (!in.read(reinterpret_cast<char*>(samples.data()),
                         static_cast<std::streamsize>(samples.size() * 2)))
                return fail("ends inside its data (" + std::to_string(size) + " bytes announced)");
            // WAV is little-endian, as is every machine we build for.
            samples.resize(samples.size() - samples.size() % channels);
            // Reached with a data size of 0, or one too small for a single whole frame.
            if (samples.empty()) return fail("holds no sound");
            clip.SampleRate = rate;
            clip.Channels = channels;
            clip.Samples = std::move(samples);
            return true;
        } else {
            if (size > (1u << 20)) return fail("has an oversized chunk before its data");
            // Chunks are padded to an even length, so one of 5 bytes takes up 6. Without the extra
            // byte the next header would be read one byte early.
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
}

// Checks the clip before the file is opened, so a bad clip does not overwrite an existing file.
bool WriteWav(const std::filesystem::path& file, const WavClip& clip, std::string* error) {
    if (clip.Channels < 1 || clip.Channels > 2 || clip.SampleRate <= 0 || clip.Samples.empty()) {
        if (error) *error = "a clip needs 1 or 2 channels, a sample rate and some samples";
        return false;
    }
    const auto dataBytes = static_cast<uint32_t>(clip.Samples.size() * 2);
    std::string s = "RIFF";
    // The size counts what follows this field: 4 bytes for WAVE, 8 + 16 for the format chunk and 8
    // for the data header make 36, plus the samples.
    Put32(s, 36 + dataBytes);
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, static_cast<uint16_t>(clip.Channels));
    Put32(s, static_cast<uint32_t>(clip.SampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(s, static_cast<uint32_t>(clip.SampleRate * clip.Channels * 2));
    Put16(s, static_cast<uint16_t>(clip.Channels * 2));
    Put16(s, 16);
    s += "data";
    Put32(s, dataBytes);
    // Copies the samples as they lie in memory, which matches the file only on a little-endian
    // machine, as in ReadWav.
    s.append(reinterpret_cast<const char*>(clip.Samples.data()), dataBytes);
    std::ofstream out(file, std::ios::binary);
    if (!out || !out.write(s.data(), static_cast<std::streamsize>(s.size()))) {
        if (error) *error = "could not write " + file.string();
        return false;
    }
    return true;
}

// An empty result means that every clip found was read. `loaded` may be null; otherwise the clips
// are appended to what it already holds.
std::vector<std::string> RegisterSoundClips(AudioService& audio, const std::filesystem::path& folder,
                                            std::vector<std::pair<std::string, WavClip>>* loaded) {
    std::vector<std::string> problems;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        problems.push_back(DisplayPath(folder) + ": no such folder of sound clips");
        return problems;
    }
    std::vector<std::filesystem::path> files;
    // The extension must match exactly, so "a.WAV" is passed over, and subfolders are not entered.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".wav") files.push_back(e.path());
    // A directory lists its files in no fixed order; sorting makes the order of clips and messages
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        WavClip clip;
        std::string why;
        if (!ReadWav(f, clip, &why)) {
            problems.push_back(DisplayPath(f) + ": " + why);
            continue;
        }
        // The clip's name is the file name without its extension: "step.wav" is played as "step".
        std::string name = f.stem().string();
        audio.RegisterClip(name, static_cast<float>(clip.Seconds()));
        // Takes copies, and must come before the next line, which moves both name and clip away.
        if (loaded) loaded->emplace_back(name, clip);
        audio.KeepSamples(std::move(name), std::move(clip));
    }
    return problems;
}

}  // namespace bh
