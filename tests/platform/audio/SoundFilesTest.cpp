/*
 * Takes sound from files on disk to mixed output. The first tests write WAV files into a temporary
 * folder, read them back, register them with the audio service and check that malformed ones are
 * refused with a telling message. The mixer tests skip the files and feed clips straight in, then
 * compare single output samples with sums worked out by hand. Both halves build their clips with
 * the same helper, whose constant level makes any sample predictable.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "platform/audio/Audio.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Wav.h"

#include "support/TempDir.h"

namespace bh {
namespace {

// A flat level rather than a wave, so the mixed value does not depend on the position in the clip.
// Samples counts all channels together: 1.5 s of stereo at 44100 Hz is 66150 * 2 values. A
// fraction of a frame is cut off.
WavClip Tone(int rate, int channels, double seconds, int16_t level) {
    WavClip c;
    c.SampleRate = rate;
    c.Channels = channels;
    c.Samples.assign(static_cast<size_t>(rate * seconds) * channels, level);
    return c;
}

TEST(SoundFiles, WriteReadAndRegisterLengths) {
    testing::TempDir dir;
    std::string why;
    ASSERT_TRUE(WriteWav(dir / "Clip_Coins.wav", Tone(22050, 1, 0.25, 1000), &why)) << why;
    ASSERT_TRUE(WriteWav(dir / "Clip_Win.wav", Tone(44100, 2, 1.5, -1000), &why)) << why;
    dir.Write("Clip_Broken.wav", "RIFF....WAVEjunk");
    dir.Write("notes.txt", "not a clip");
    WavClip back;
    ASSERT_TRUE(ReadWav(dir / "Clip_Win.wav", back, &why)) << why;
    EXPECT_EQ(back.Channels, 2);
    EXPECT_EQ(back.SampleRate, 44100);
    EXPECT_NEAR(back.Seconds(), 1.5, 1e-9);
    EXPECT_EQ(back.Samples[7], -1000);

    AudioService audio;
    std::vector<std::pair<std::string, WavClip>> loaded;
    std::vector<std::string> problems = RegisterSoundClips(audio, dir.path(), &loaded);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Clip_Broken.wav"), std::string::npos) << problems[0];
    // 22050 * 0.25 is 5512.5, cut to 5512 frames, so the clip is about 0.00002 s short of 0.25 and
    // needs the wider tolerance.
    EXPECT_NEAR(*audio.ClipLength("Clip_Coins"), 0.25f, 1e-4f);
    EXPECT_NEAR(*audio.ClipLength("Clip_Win"), 1.5f, 1e-6f);
    EXPECT_FALSE(audio.HasClip("Clip_Broken"));
    // Files that are not WAV are passed over without counting as a problem.
    EXPECT_FALSE(audio.HasClip("notes"));
    EXPECT_EQ(loaded.size(), 2u);
    // The samples stay with the service, for a sound device to play without reading the files again.
    ASSERT_EQ(audio.Samples().size(), 2u);
    EXPECT_EQ(audio.Samples().at("Clip_Win").Channels, 2);
    EXPECT_EQ(audio.Samples().at("Clip_Win").Samples[7], -1000);
    EXPECT_EQ(audio.Samples().count("Clip_Broken"), 0u);

    problems = RegisterSoundClips(audio, dir / "missing");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("no such folder"), std::string::npos);
}

TEST(SoundFiles, BadFilesSayWhatIsWrong) {
    testing::TempDir dir;
    auto raw = [&](const std::string& name, std::string bytes) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    // Little-endian, as WAV stores its numbers: 1000 becomes e8 03 00 00. Building from a list of
    // characters keeps the zero bytes.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // A 16-byte format chunk with its derived fields filled in consistently: mono 16-bit at 22050
    // Hz gives 44100 bytes a second and 2 bytes a frame. A case thus fails only for the value it
    // means to get wrong.
    auto fmt = [&](uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
        return "fmt " + u32(16) + u16(format) + u16(channels) + u32(rate) + u32(rate * channels * bits / 8) +
               u16(channels * bits / 8) + u16(bits);
    };
    struct Case {
        std::string name, bytes, says;
    };
    // The RIFF size of 100 is larger than any of these files, yet the messages expected are about
    // other things. liar.wav claims 2147483647 bytes at 384000 a second, about 5592 s, and must be
    // refused for that length; short.wav claims a modest 1000 bytes, so there the missing data is
    // what gets named.
    const Case cases[] = {
        {"empty.wav", "", "not a WAV file"},
        {"float.wav", "RIFF" + u32(100) + "WAVE" + fmt(3, 1, 22050, 32), "16-bit PCM"},
        {"six.wav", "RIFF" + u32(100) + "WAVE" + fmt(1, 6, 22050, 16), "channels"},
        {"nodata.wav", "RIFF" + u32(100) + "WAVE" + fmt(1, 1, 22050, 16), "no data chunk"},
        // A header announcing a gigabyte of sound in a file of a few bytes.
        {"liar.wav", "RIFF" + u32(100) + "WAVE" + fmt(1, 1, 192000, 16) + "data" + u32(0x7fffffff) + "ab",
         "s long"},
        {"short.wav", "RIFF" + u32(100) + "WAVE" + fmt(1, 1, 22050, 16) + "data" + u32(1000) + "abcd",
         "ends inside its data"},
    };
    for (const Case& c : cases) {
        WavClip clip;
        std::string why;
        EXPECT_FALSE(ReadWav(raw(c.name, c.bytes), clip, &why)) << c.name;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
    }
}

TEST(Mixer, VoicesPerSourceMixLoopAndStop) {
    Mixer mixer(1000, 2);
    mixer.AddClip("Low", Tone(1000, 1, 0.01, 8192));    // 10 frames at 0.25
    mixer.AddClip("High", Tone(2000, 1, 0.01, 16384));  // resampled: 10 frames at 0.5
    EXPECT_EQ(mixer.ClipFrames("High"), 10u);
    // Interleaved stereo: frame n is at out[2 * n] and out[2 * n + 1].
    float out[2 * 20];

    const uintptr_t a = 1, b = 2;
    mixer.Play(a, "Low", false, 1.0f, false);
    mixer.Play(a, "High", false, 1.0f, true);  // a one-shot over it
    // No clip has this name, so it takes no voice.
    mixer.Play(b, "Nothing", false, 1.0f, false);
    EXPECT_EQ(mixer.VoiceCount(), 2u);
    mixer.Mix(out, 20);
    EXPECT_NEAR(out[0], 0.75f, 1e-3f);
    EXPECT_NEAR(out[1], 0.75f, 1e-3f) << "both channels";
    EXPECT_NEAR(out[2 * 15], 0.0f, 1e-6f) << "ended after 10 frames";
    EXPECT_EQ(mixer.VoiceCount(), 0u);

    // A main clip replaces the source's main clip; one-shots stay.
    mixer.Play(a, "Low", true, 0.5f, false);
    mixer.Play(a, "High", false, 1.0f, true);
    mixer.Play(a, "High", true, 1.0f, false);
    EXPECT_EQ(mixer.VoiceCount(), 2u);
    mixer.Mix(out, 20);
    // By frame 15 the 10-frame one-shot is over and only the looped High is left, at 0.5. Had Low
    // not been replaced, it would add 0.25 * 0.5 and give 0.625.
    EXPECT_NEAR(out[2 * 15], 0.5f, 1e-3f) << "the looped main clip goes on";
    mixer.Play(b, "High", true, 1.0f, false);
    mixer.Stop(a);
    EXPECT_FALSE(mixer.Playing(a));
    EXPECT_TRUE(mixer.Playing(b));
    // Retain keeps the voices whose source the predicate accepts and drops the rest.
    mixer.Retain([&](uintptr_t s) { return s != b; });  // its source went away
    EXPECT_EQ(mixer.VoiceCount(), 0u);

    // Loud sums are clipped, and the voice count has a ceiling.
    for (uintptr_t s = 0; s < 100; ++s) mixer.Play(s, "High", false, 1.0f, true);
    EXPECT_EQ(mixer.VoiceCount(), Mixer::kMaxVoices);
    mixer.Mix(out, 1);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(Mixer, EachBusHasThePlayersVolume) {
    Mixer mixer(1000, 1);
    mixer.AddClip("Hit", Tone(1000, 1, 0.02, 16384));                    // 0.5
    mixer.AddClip("Tune", Tone(1000, 1, 0.02, 16384), SoundBus::Music);  // 0.5
    float out[4];
    // Both clips loop, so they are still sounding at each later Mix and show volume changes on
    // voices already started.
    mixer.Play(1, "Hit", true, 1.0f, false);
    mixer.Play(2, "Tune", true, 0.5f, false);
    mixer.Mix(out, 1);
    EXPECT_NEAR(out[0], 0.75f, 1e-3f) << "both at full volume";
    mixer.SetVolume(SoundBus::Effects, 0.2f);
    mixer.Mix(out, 1);
    // Hit gives 0.5 * 0.2 = 0.1; Tune keeps its 0.5 * 0.5 = 0.25, as its bus was not touched.
    EXPECT_NEAR(out[0], 0.1f + 0.25f, 1e-3f) << "the effects quieter, what plays already too";
    mixer.SetVolume(SoundBus::Music, 0);
    mixer.Mix(out, 1);
    EXPECT_NEAR(out[0], 0.1f, 1e-3f) << "music off";
    // Above the range, so it is held at 1.
    mixer.SetVolume(SoundBus::Effects, 7);
    EXPECT_EQ(mixer.Volume(SoundBus::Effects), 1.0f);
}

}  // namespace
}  // namespace bh
