/*
 * Drives the ad service and the analytics recorder without a network and compares what they
 * report, word for word and in order. Ads advance only when frames run, so the tests step the
 * scene by sixtieths of a second and gather the callbacks as strings in AdRun.
 */
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/services/Ads.h"
#include "platform/services/Analytics.h"

namespace bh {
namespace {

// The callbacks capture this, so an AdRun must stay in place and outlive the ads it listens to. In
// the tests it is declared before them and so is destroyed after them.
struct AdRun {
    Scene scene;
    AdService& ads = scene.AddService<AdService>();
    std::vector<std::string> events;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(scene, 1.0 / 60.0);
    }
    void Listen(Ad& ad) {
        ad.events.onLoaded = [this] { events.push_back("loaded"); };
        ad.events.onFailedToLoad = [this](const std::string& m) { events.push_back("failed: " + m); };
        ad.events.onOpening = [this] { events.push_back("opening"); };
        ad.events.onClosed = [this] { events.push_back("closed"); };
        ad.events.onFailedToShow = [this](const std::string& m) { events.push_back("failed to show: " + m); };
        ad.events.onUserEarnedReward = [this](const AdReward& r) {
            events.push_back("reward " + std::to_string(static_cast<int>(r.amount)) + " " + r.type);
        };
    }
};

TEST(Ads, RewardedVideoLoadsShowsRewardsAndCloses) {
    AdRun r;
    auto video = r.ads.CreateRewarded("video-1");
    r.Listen(*video);
    video->Show();
    EXPECT_EQ(r.events, (std::vector<std::string>{"failed to show: Ad is not ready"}));
    r.events.clear();
    video->LoadAd({});
    // 29 frames make about 0.48 seconds, just short of the load time, and the next frame reaches
    // 0.5.
    r.Frames(29);
    EXPECT_FALSE(video->IsLoaded()) << "loads take half a second of game time";
    r.Frames(1);
    EXPECT_TRUE(video->IsLoaded());
    video->Show();
    EXPECT_FALSE(video->IsLoaded()) << "one show per load";
    r.Frames(1);
    EXPECT_TRUE(video->showing());
    // 300 frames are 5 seconds, enough for the video to run out, pay the reward and close.
    r.Frames(300);
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "opening", "reward 1 Reward", "closed"}));
}

TEST(Ads, NoFillAndEarlyCloseGiveNothing) {
    AdRun r;
    r.ads.settings().fill = false;
    auto inter = r.ads.CreateInterstitial("inter-0");
    r.Listen(*inter);
    inter->LoadAd({});
    r.Frames(60);
    EXPECT_EQ(r.events, (std::vector<std::string>{"failed: No fill"}));
    r.ads.settings().fill = true;
    // The video still opens and closes, but without being watched to the end it gives no reward.
    r.ads.settings().watchToEnd = false;
    auto video = r.ads.CreateRewarded("video-0");
    r.events.clear();
    r.Listen(*video);
    video->LoadAd({});
    r.Frames(31);
    video->Show();
    r.Frames(400);
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_EQ(r.ads.History(), (std::vector<std::string>{"load interstitial inter-0", "load rewarded video-0",
                                                         "show rewarded video-0", "close rewarded video-0"}));
}

TEST(Analytics, RecordsProgressionEventsAndAppendsToAFile) {
    std::string path = ::testing::TempDir() + "analytics_events.txt";
    // Events are appended, so a file left by an earlier run would spoil the comparison.
    std::remove(path.c_str());
    Analytics a(path);
    a.Initialize();
    // The second call must add no second event.
    a.Initialize();
    a.NewProgressionEvent(ProgressionStatus::Start, "World01");
    a.NewProgressionEvent(ProgressionStatus::Fail, "World01");
    EXPECT_EQ(a.Events(), (std::vector<std::string>{"initialize", "start World01", "fail World01"}));
    // The recorder is still alive here, so each event must already have reached the file.
    std::ifstream f(path);
    std::string all((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(all, "initialize\nstart World01\nfail World01\n");
}

}  // namespace
}  // namespace bh
