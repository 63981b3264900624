/*
 * Drives audio sources through whole simulated frames and checks what the audio service makes of
 * them: how long a clip counts as playing, what reaches the backend, what is warned about and
 * which volumes are kept. No sound device is involved. Time passes only through RunFrame, so
 * lengths are measured in sixtieths of a second, and small backends write what they are told into
 * vectors the tests own. The log sink and its once-only memory are global, so the tests that count
 * warnings reset them first and take their sink away again afterwards.
 */
#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

// One simulated frame; a clip of 0.5 s therefore lasts 30 of them.
constexpr float kFrame = 1.0f / 60.0f;

// One backend call in comparable form. Equality is exact, volume included, so expected volumes
// should be values a float holds exactly, such as 0.25.
struct Call {
    std::string what, clip;
    bool loop = false, oneShot = false;
    float volume = 0;
    bool operator==(const Call&) const = default;
};

// The service owns the backend, so the calls go to a vector outside it that the test can still
// read. That vector must live as long as calls can arrive.
class RecordingBackend : public AudioBackend {
  public:
    explicit RecordingBackend(std::vector<Call>* calls) : calls_(calls) {}
    void Play(const AudioSource&, const std::string& clip, bool loop, float volume, bool oneShot) override {
        calls_->push_back({"play", clip, loop, oneShot, volume});
    }
    void Stop(const AudioSource&) override { calls_->push_back({"stop", "", false, false, 0}); }

  private:
    std::vector<Call>* calls_;
};

// The references are initialised in declaration order, so the scene has to stay the first member
// and the source has to follow its object.
struct AudioFixture : ::testing::Test {
    Scene scene;
    AudioService& audio = scene.AddService<AudioService>();
    GameObject& game = scene.CreateObject("MainGame");
    AudioSource& as = game.AddComponent<AudioSource>();
    std::vector<std::string> warnings;

    // Without ResetOnce, a warning already given by an earlier test would stay silent here. The
    // frame at the end runs before a test's first Play, so Frames(n) counts from that Play.
    void SetUp() override {
        log::ResetOnce();
        log::SetSink([this](log::Level, std::string_view m) { warnings.emplace_back(m); });
        audio.RegisterClip("Clip_Rocks", 0.5f);
        audio.RegisterClip("Clip_FootSteps", 0.4f);
        audio.RegisterClip("Clip_StartWar", 2.0f);
        RunFrame(scene, kFrame);
    }
    // The sink captures this fixture, so it must go before the fixture does.
    void TearDown() override { log::SetSink({}); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(scene, kFrame);
    }
};

TEST_F(AudioFixture, PlayingEndsAfterTheClipLength) {
    as.Clip = "Clip_Rocks";
    as.Play();
    EXPECT_TRUE(as.isPlaying());
    Frames(29);
    EXPECT_TRUE(as.isPlaying());
    EXPECT_NEAR(as.playbackTime(), 29.0f / 60.0f, 1e-4f);
    Frames(1);  // 30 frames: 0.5 s
    EXPECT_FALSE(as.isPlaying());
    EXPECT_EQ(as.playbackTime(), 0.0f);
    // Playing again starts over, even mid-clip.
    as.Play();
    Frames(20);
    // Restarted after 20 of 30 frames. Had the first run gone on, it would have ended 10 frames
    // into the next 20.
    as.Play();
    Frames(20);
    EXPECT_TRUE(as.isPlaying()) << "restarted 20 frames ago: 10 frames left";
    Frames(10);
    EXPECT_FALSE(as.isPlaying());
}

TEST_F(AudioFixture, LoopPlaysUntilStoppedOrFinishesItsRound) {
    as.Clip = "Clip_FootSteps";
    as.SetLoop(true);
    as.Play();
    Frames(300);
    EXPECT_TRUE(as.isPlaying());
    as.Stop();
    EXPECT_FALSE(as.isPlaying());

    // 0.4 s rounds; the loop is cleared 0.5 s in, so it ends at 0.8 s.
    as.Play();
    // Frame 30 is 0.5 s, inside the second round (0.4 to 0.8 s). Clearing the loop lets that round
    // finish: 30 + 17 = 47 frames still play, the 48th ends it.
    Frames(30);
    as.SetLoop(false);
    Frames(17);  // 0.7833 s
    EXPECT_TRUE(as.isPlaying());
    Frames(1);  // 0.8 s
    EXPECT_FALSE(as.isPlaying());
    as.SetLoop(true);
    EXPECT_FALSE(as.isPlaying()) << "a finished clip does not come back by looping";
}

TEST_F(AudioFixture, OneShotsPlayOverTheMainClip) {
    std::vector<Call> calls;
    audio.SetBackend(std::make_unique<RecordingBackend>(&calls));
    as.Clip = "Clip_Rocks";
    as.Volume = 0.5f;
    as.Play();
    as.PlayOneShot("Clip_StartWar", 0.5f);
    // One second: past the 0.5 s main clip, within the 2 s one-shot.
    Frames(60);
    EXPECT_TRUE(as.isPlaying()) << "the main clip ended, the one-shot goes on";
    EXPECT_EQ(as.Clip, "Clip_Rocks") << "a one-shot leaves the clip as it is";
    as.Stop();
    EXPECT_FALSE(as.isPlaying());
    // The one-shot's volume is its own scale times the source's: 0.5 * 0.5 = 0.25. The main clip
    // running out by itself sends no stop; the single one comes from Stop, which also silences the
    // one-shot.
    EXPECT_EQ(calls, (std::vector<Call>{{"play", "Clip_Rocks", false, false, 0.5f},
                                        {"play", "Clip_StartWar", false, true, 0.25f},
                                        {"stop", "", false, false, 0}}));
    EXPECT_EQ(audio.PlayCount("Clip_Rocks"), 1);
    EXPECT_EQ(audio.PlayCount("Clip_StartWar"), 1);
    ASSERT_EQ(audio.History().size(), 2u);
    EXPECT_EQ(audio.History()[1].object, "MainGame");
    EXPECT_TRUE(audio.History()[1].oneShot);
}

TEST_F(AudioFixture, NothingPlaysForAnUnknownOrEmptyClip) {
    as.Clip = "";
    as.Play();
    EXPECT_FALSE(as.isPlaying());
    EXPECT_TRUE(warnings.empty()) << "an empty clip is silence, not an error";
    as.Clip = "Clip_Lose";
    as.Play();
    as.Play();
    // Three attempts at the same unknown clip, by both ways of playing, share one warning.
    as.PlayOneShot("Clip_Lose");
    EXPECT_FALSE(as.isPlaying());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"Clip_Lose\""), std::string::npos);
    EXPECT_EQ(audio.PlayCount("Clip_Lose"), 0);
    // A clip needs a positive length; a refused one leaves no entry behind.
    EXPECT_FALSE(audio.RegisterClip("Clip_Bad", 0));
    EXPECT_FALSE(audio.HasClip("Clip_Bad"));
}

TEST_F(AudioFixture, DisablingStopsAndCopiesStartSilent) {
    as.Clip = "Clip_StartWar";
    as.Play();
    as.SetEnabled(false);
    EXPECT_FALSE(as.isPlaying());
    as.Play();
    EXPECT_FALSE(as.isPlaying()) << "a disabled source plays nothing";
    as.SetEnabled(true);
    EXPECT_FALSE(as.isPlaying()) << "re-enabling does not resume";

    as.Play();
    // PlayOnAwake is still off here, so the copy has no reason to sound although its original is
    // mid-clip.
    GameObject& silent = scene.Instantiate(game);
    EXPECT_TRUE(as.isPlaying());
    EXPECT_FALSE(silent.GetComponent<AudioSource>()->isPlaying()) << "a copy does not inherit playback";

    as.PlayOnAwake = true;
    GameObject& copy = scene.Instantiate(game);
    auto* copied = copy.GetComponent<AudioSource>();
    EXPECT_EQ(copied->Clip, "Clip_StartWar");
    // No frame has run since Instantiate, so the copy began playing inside that call.
    EXPECT_TRUE(copied->isPlaying()) << "play on awake started the copy itself";
}

// A source in a scene with no AudioService stays silent and warns once, however often it is
// played.
TEST(AudioSourceAlone, WithoutAServiceNothingPlays) {
    log::ResetOnce();
    int warned = 0;
    log::SetSink([&](log::Level, std::string_view) { ++warned; });
    Scene scene;
    auto& as = scene.CreateObject("Lonely").AddComponent<AudioSource>();
    as.Clip = "Clip_Coins";
    as.Play();
    as.Play();
    // The sink refers to a local counter, so it is removed before the test returns.
    log::SetSink({});
    EXPECT_FALSE(as.isPlaying());
    EXPECT_EQ(warned, 1);
}

// What the front-end's sound device is told of the player's volumes.
class VolumeBackend : public AudioBackend {
  public:
    explicit VolumeBackend(std::vector<std::pair<SoundBus, float>>* told) : told_(told) {}
    void SetVolume(SoundBus bus, float volume) override { told_->emplace_back(bus, volume); }

  private:
    std::vector<std::pair<SoundBus, float>>* told_;
};

TEST(AudioVolumes, KeptByTheServiceAndToldToEveryBackend) {
    Scene scene;
    AudioService& audio = scene.AddService<AudioService>();
    EXPECT_EQ(audio.Volume(SoundBus::Effects), 1.0f);
    audio.SetVolume(SoundBus::Effects, 0.4f);  // before any sound device: kept
    // Below the range, so it is kept as 0.
    audio.SetVolume(SoundBus::Music, -3);
    EXPECT_EQ(audio.Volume(SoundBus::Music), 0.0f);
    std::vector<std::pair<SoundBus, float>> told;
    // Installing a backend hands it the volumes set earlier at once, effects first, so a device
    // opened late still starts at the player's settings.
    audio.SetBackend(std::make_unique<VolumeBackend>(&told));
    EXPECT_EQ(told,
              (std::vector<std::pair<SoundBus, float>>{{SoundBus::Effects, 0.4f}, {SoundBus::Music, 0.0f}}));
    audio.SetVolume(SoundBus::Effects, 0.7f);
    EXPECT_EQ(told.back(), (std::pair{SoundBus::Effects, 0.7f}));

    // The clip was never registered in this scene: the bus is looked up by name alone.
    EXPECT_EQ(audio.BusOf("Clip_Theme"), SoundBus::Effects) << "every clip is an effect unless marked";
    audio.MarkMusic("Clip_Theme");
    EXPECT_EQ(audio.BusOf("Clip_Theme"), SoundBus::Music);
}

}  // namespace
}  // namespace bh
