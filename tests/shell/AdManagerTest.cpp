#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Log.h"

#include "shell/AdManager.h"

namespace bh {
namespace {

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
    std::vector<std::string> Loads(const char* kind) const {
        std::vector<std::string> out;
        for (const auto& h : service.History())
            if (h.rfind(std::string("load ") + kind, 0) == 0) out.push_back(h.substr(h.rfind(' ') + 1));
        return out;
    }
};

TEST(AdManager, InterstitialCycleUsesIdentifiersInTurn) {
    AdLevel l;
    l.manager->Reload();
    // Shown at 10 s, closed 5 s later: a new request and countdown each cycle.
    l.Seconds(10 + 5 + 10 + 5 + 10 + 5 + 0.1);
    EXPECT_EQ(l.Loads("interstitial"), (std::vector<std::string>{"i0", "i1", "i2", "i0"}));
    EXPECT_EQ(std::count(l.lines.begin(), l.lines.end(), "HandleAdClosed event received"), 3);
}

TEST(AdManager, NotLoadedWhenDueRequestsAgainAndStillAdvances) {
    AdLevel l;
    l.service.settings().fill = false;
    l.manager->Reload();
    l.Seconds(10.1);
    // The new request goes out before the index moves on, so it asks the same unit again.
    EXPECT_EQ(l.Loads("interstitial"), (std::vector<std::string>{"i0", "i0"}));
    EXPECT_EQ(l.manager->LengthAndroidInterstitial, 1);
    EXPECT_NE(std::find(l.lines.begin(), l.lines.end(), "Interstitial failed to load: "), l.lines.end());
}

TEST(AdManager, SecondReloadAddsACountdownThatTheFirstShowStops) {
    AdLevel l;
    l.manager->Reload();
    l.Seconds(4);
    l.manager->Reload();
    EXPECT_EQ(l.scene.scheduler().RunningCount(), 2u);
    l.Seconds(6.1);  // the first countdown ends and shows
    EXPECT_EQ(l.scene.scheduler().RunningCount(), 0u);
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
        EXPECT_TRUE(l.manager->SideID.empty() || !watch);
        EXPECT_EQ(l.Loads("rewarded"), (std::vector<std::string>{"r0", "r1"}));
    }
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
