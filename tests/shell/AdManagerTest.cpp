#include <optional>

#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Log.h"

#include "shell/AdManager.h"

namespace bh {
namespace {

std::vector<std::string> Loads(const AdService& service, const char* kind) {
    std::vector<std::string> out;
    for (const auto& h : service.History())
        if (h.rfind(std::string("load ") + kind, 0) == 0) out.push_back(h.substr(h.rfind(' ') + 1));
    return out;
}

struct AdLevel {
    Scene scene;
    AdService& service = scene.AddService<AdService>();
    AdManager* manager;
    std::vector<std::string> lines;
    AdLevel() {
        log::SetSink([this](log::Level, std::string_view m) { lines.emplace_back(m); });
        GameObject& o = scene.CreateObject("AdManager");
        manager = &o.AddComponent<AdManager>();
        manager->AndroidInterstitialID = {"i0", "i1", "i2"};
        manager->AndroidRewardvideoID = {"r0", "r1"};
        manager->InterstitialTimer = 10;
    }
    ~AdLevel() { log::SetSink({}); }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) RunFrame(scene, 1.0 / 60.0);
    }
    std::vector<std::string> Loads(const char* kind) const { return bh::Loads(service, kind); }
};

TEST(AdManager, InterstitialCycleUsesIdentifiersInTurn) {
    AdLevel l;
    l.manager->Reload();
    // Shown at 10 s, closed 5 s later: a new request and countdown each cycle.
    l.Seconds(10 + 5 + 10 + 5 + 10 + 5 + 0.1);
    // Reload makes the first request and the three closings the rest; the fourth wraps round to
    // i0.
    EXPECT_EQ(l.Loads("interstitial"), (std::vector<std::string>{"i0", "i1", "i2", "i0"}));
    EXPECT_EQ(std::count(l.lines.begin(), l.lines.end(), "HandleAdClosed event received"), 3);
}

TEST(AdManager, NotLoadedWhenDueAsksTheNextUnitAndCountsDownAgain) {
    AdLevel l;
    l.service.settings().fill = false;
    l.manager->Reload();
    l.Seconds(10.1);
    // The unit that just had nothing is not asked again at once: the index moves on first.
    EXPECT_EQ(l.Loads("interstitial"), (std::vector<std::string>{"i0", "i1"}));
    EXPECT_EQ(l.manager->LengthAndroidInterstitial, 1);
    EXPECT_NE(std::find(l.lines.begin(), l.lines.end(), "Interstitial failed to load: "), l.lines.end());
    EXPECT_EQ(l.scene.scheduler().RunningCount(), 1u) << "one countdown, started again";
    l.Seconds(10);
    EXPECT_EQ(l.Loads("interstitial"), (std::vector<std::string>{"i0", "i1", "i2"}));
}

TEST(AdManager, AtMostOneCountdownWhateverStartsIt) {
    AdLevel l;
    l.manager->Reload();
    l.Seconds(4);
    l.manager->Reload();  // a level start while a countdown runs
    EXPECT_EQ(l.scene.scheduler().RunningCount(), 1u);
    l.Seconds(6.1);  // the first countdown would have ended here: it was replaced
    EXPECT_EQ(l.service.Opened(AdKind::Interstitial), 0);
    l.Seconds(4);  // 10 s after the second start
    EXPECT_EQ(l.service.Opened(AdKind::Interstitial), 1);
    EXPECT_EQ(l.scene.scheduler().RunningCount(), 0u) << "stopped while it shows";
    // Shows that fail (no fill) restart the countdown rather than add one.
    l.service.settings().fill = false;
    l.Seconds(5 + 10 + 10 + 10 + 0.2);
    EXPECT_EQ(l.scene.scheduler().RunningCount(), 1u);
}

TEST(AdManager, AVideoThatFailsToShowLeavesTheInterstitialsRunning) {
    AdLevel l;
    GameObject& panel = l.scene.CreateObject("PanelRewardModel");
    int claims = 0;
    l.manager->OnClaim = [&](GameObject&) { ++claims; };
    l.manager->Reload();
    l.Seconds(1);
    // The video reports loaded, then cannot show (the service lost it): its show stopped the
    // countdown, and the failure must start it again.
    l.manager->Rewardvideo->Destroy();
    l.manager->Rewardvideo = l.service.CreateRewarded("broken");
    l.manager->ShowRewardvideo("MainRewardModel", &panel);
    EXPECT_EQ(l.scene.scheduler().RunningCount(), 1u);
    l.Seconds(1);
    EXPECT_TRUE(l.manager->SideID.empty());
    l.manager->Rewardvideo.reset();
    l.manager->ShowRewardvideo("MainRewardModel", &panel);  // not loaded: asks again, no claim
    l.Seconds(10);
    EXPECT_EQ(l.service.Opened(AdKind::Interstitial), 1) << "the countdown went on";
    EXPECT_EQ(claims, 0);
}

TEST(AdManager, RewardReachesTheRequesterOnlyWhenEarned) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed early");
        AdLevel l;
        l.service.settings().watchToEnd = watch;
        GameObject& panel = l.scene.CreateObject("PanelRewardModel");
        int claims = 0;
        l.manager->OnClaim = [&](GameObject& side) {
            EXPECT_EQ(&side, &panel);
            ++claims;
        };
        l.manager->Reload();
        l.Seconds(1);
        l.manager->ShowRewardvideo("MainRewardModel", &panel);
        l.Seconds(6);
        EXPECT_EQ(claims, watch ? 1 : 0);
        EXPECT_TRUE(l.manager->SideID.empty()) << "a video closed early leaves no claim behind";
        EXPECT_FALSE(l.manager->Side);
        EXPECT_EQ(l.Loads("rewarded"), (std::vector<std::string>{"r0", "r1"}));
    }
}

// A level that ends leaves its advertising with the run: the next level's manager shows the
// interstitial when the first one's countdown would have, asks for no ad the run holds, and goes on
// with the identifiers' turns.
TEST(AdManager, TheRunsAdvertisingOutlivesALevel) {
    struct Case {
        const char* What;
        double Before;  // game seconds played in the first level
        double Closed;  // the interstitial was shown and closed this long before the end
        double Due;     // seconds into the next level when the next interstitial shows
        std::vector<std::string> Interstitials;  // units asked for by then
    };
    for (const Case& c : {Case{"mid countdown", 6, -1, 4, {"i0"}},
                          Case{"after a show and its close", 10 + 5 + 2, 2, 8, {"i0", "i1"}}}) {
        SCOPED_TRACE(c.What);
        std::optional<AdLevel> first(std::in_place);
        first->manager->Reload();
        first->Seconds(c.Before);
        AdService& service = first->service;
        EXPECT_EQ(service.Opened(AdKind::Interstitial), c.Closed >= 0 ? 1 : 0);
        first->scene.SendApplicationQuit();
        Scene::Lasting run = first->scene.TakeLasting();
        first.reset();  // the level ends

        Scene next;
        next.PutLasting(std::move(run));
        ASSERT_EQ(next.FindService<AdService>(), &service) << "the run's one service";
        AdManager& manager = next.CreateObject("AdManager").AddComponent<AdManager>();
        manager.AndroidInterstitialID = {"i0", "i1", "i2"};
        manager.AndroidRewardvideoID = {"r0", "r1"};
        manager.InterstitialTimer = 10;
        manager.Reload();
        auto seconds = [&](double s) {
            for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) RunFrame(next, 1.0 / 60.0);
        };
        const int opened = service.Opened(AdKind::Interstitial);
        seconds(c.Due - 0.2);
        EXPECT_EQ(service.Opened(AdKind::Interstitial), opened) << "not early";
        seconds(0.4);
        EXPECT_EQ(service.Opened(AdKind::Interstitial), opened + 1) << "not put off";
        EXPECT_EQ(Loads(service, "interstitial"), c.Interstitials);
        EXPECT_EQ(Loads(service, "banner").size(), 1u) << "the banner is the run's";
        EXPECT_EQ(Loads(service, "rewarded"), (std::vector<std::string>{"r0"}));
        EXPECT_EQ(next.scheduler().RunningCount(), 0u) << "one countdown, ended by the show";
    }
}

// House ads: the game's own cards hold the game until closed; the video's reward comes only at
// the end of its countdown.
struct HouseLevel : AdLevel {
    HouseLevel() {
        service.settings().mode = AdMode::House;
        service.settings().showSeconds = 5;
    }
};

TEST(HouseAds, AVideoPaysOnlyAtTheEndOfItsCountdownAndHoldsTheGameMeanwhile) {
    for (double closeAfter : {2.0, 6.0}) {
        SCOPED_TRACE(closeAfter);
        HouseLevel l;
        GameObject& panel = l.scene.CreateObject("PanelRewardModel");
        int claims = 0;
        l.manager->OnClaim = [&](GameObject&) { ++claims; };
        l.manager->Reload();
        l.Seconds(1);
        ASSERT_TRUE(l.manager->RewardvideoAvailable());
        l.manager->ShowRewardvideo("MainRewardModel", &panel);
        l.Seconds(0.05);
        ASSERT_TRUE(l.service.HoldsTheGame());
        const double gameTime = l.scene.time().time();
        l.Seconds(closeAfter);
        EXPECT_EQ(l.scene.time().time(), gameTime) << "no game time passes while the card shows";
        EXPECT_EQ(claims, closeAfter >= 5 ? 1 : 0);
        EXPECT_TRUE(l.service.CloseShowing()) << "a video may be closed at any time";
        l.Seconds(0.05);
        EXPECT_FALSE(l.service.HoldsTheGame());
        EXPECT_GT(l.scene.time().time(), gameTime);
        EXPECT_EQ(claims, closeAfter >= 5 ? 1 : 0) << "closing early gives nothing, later either";
        EXPECT_TRUE(l.manager->SideID.empty());
        EXPECT_EQ(l.scene.scheduler().RunningCount(), 1u) << "the close starts the countdown";
    }
}

TEST(HouseAds, AnInterstitialClosesOnlyAfterThreeSeconds) {
    HouseLevel l;
    l.manager->Reload();
    l.Seconds(10.1);
    ASSERT_TRUE(l.service.HoldsTheGame());
    EXPECT_FALSE(l.service.CloseShowing());
    l.Seconds(3);
    EXPECT_TRUE(l.service.CloseShowing());
    l.Seconds(0.05);
    EXPECT_FALSE(l.service.HoldsTheGame());
    EXPECT_EQ(std::count(l.lines.begin(), l.lines.end(), "HandleAdClosed event received"), 1);
}

TEST(HouseAds, WithAdsOffNothingLoadsAndNoVideoIsOffered) {
    AdLevel l;
    l.service.settings().mode = AdMode::Off;
    l.manager->Reload();
    l.Seconds(25);
    EXPECT_FALSE(l.manager->RewardvideoAvailable());
    EXPECT_EQ(l.service.Opened(AdKind::Banner) + l.service.Opened(AdKind::Interstitial), 0);
    EXPECT_FALSE(l.service.HoldsTheGame());
}

TEST(AdManager, OnlyTheFirstManagerSurvives) {
    AdLevel l;
    GameObject& second = l.scene.CreateObject("AdManager 2");
    second.AddComponent<AdManager>();
    Handle<GameObject> h = second;
    l.Seconds(0.02);
    EXPECT_FALSE(h);
    EXPECT_EQ(AdManager::Instance.Get(), l.manager);
}

}  // namespace
}  // namespace bh
