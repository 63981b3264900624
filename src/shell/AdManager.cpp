#include "shell/AdManager.h"

#include "platform/core/Log.h"

namespace bh {

Handle<AdManager> AdManager::Instance;

void AdManager::Awake() {
    if (Instance && Instance.Get() != this) {
        scene().Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void AdManager::OnDestroy() {
    if (Instance.Get() == this) Instance = nullptr;
}

AdService* AdManager::Service() {
    AdService* s = scene().FindService<AdService>();
    if (!s) s = &scene().AddService<AdService>();
    return s;
}

void AdManager::Reload() {
    RequestBanner();
    RequestInterstitial();
    RequestRewardvideo();
    StartCountdown();
}

void AdManager::RequestBanner() {
    Banner = Service()->CreateBanner(AndroidBannerID, AdPosition::Bottom);
    Banner->events.onLoaded = [] { log::Info("HandleAdLoaded event received"); };
    Banner->events.onFailedToLoad = [](const std::string&) {
        log::Info("HandleFailedToReceiveAd event received with message: ");
    };
    Banner->events.onOpening = [] { log::Info("HandleAdOpened event received"); };
    Banner->events.onClosed = [] { log::Info("HandleAdClosed event received"); };
    Banner->LoadAd({});
}

void AdManager::RequestInterstitial() {
    if (AndroidInterstitialID.empty()) return;
    size_t i = static_cast<size_t>(LengthAndroidInterstitial) % AndroidInterstitialID.size();
    Interstitial = Service()->CreateInterstitial(AndroidInterstitialID[i]);
    Handle<AdManager> self = this;
    Interstitial->events.onLoaded = [] { log::Info("HandleAdLoaded event received"); };
    Interstitial->events.onFailedToLoad = [](const std::string&) {
        log::Info("Interstitial failed to load: ");
    };
    Interstitial->events.onOpening = [] { log::Info("HandleAdOpened event received"); };
    Interstitial->events.onClosed = [self] {
        log::Info("HandleAdClosed event received");
        if (AdManager* m = self.Get()) {
            m->RequestInterstitial();
            m->StartCountdown();
        }
    };
    Interstitial->LoadAd({});
}

void AdManager::RequestRewardvideo() {
    if (AndroidRewardvideoID.empty()) return;
    size_t i = static_cast<size_t>(LengthAndroidRewardvideo) % AndroidRewardvideoID.size();
    Rewardvideo = Service()->CreateRewarded(AndroidRewardvideoID[i]);
    Handle<AdManager> self = this;
    Rewardvideo->events.onLoaded = [] { log::Info("HandleRewardedAdLoaded event received"); };
    Rewardvideo->events.onOpening = [] { log::Info("HandleRewardedAdOpening event received"); };
    Rewardvideo->events.onFailedToShow = [self](const std::string& message) {
        log::Info("HandleRewardedAdFailedToShow event received with message: " + message);
        // The show stopped the countdown; a video that never played must not end the
        // interstitials for the rest of the run.
        if (AdManager* m = self.Get()) {
            m->ForgetRequester();
            m->StartCountdown();
        }
    };
    Rewardvideo->events.onUserEarnedReward = [self](const AdReward& r) {
        char amount[32];
        std::snprintf(amount, sizeof amount, "%g", r.amount);
        log::Info("HandleRewardedAdRewarded event received for " + std::string(amount) + " " + r.type);
        AdManager* m = self.Get();
        if (!m || m->SideID != "MainRewardModel") return;
        if (GameObject* side = m->Side.Get(); side && m->OnClaim) m->OnClaim(*side);
        m->ForgetRequester();
    };
    Rewardvideo->events.onClosed = [self] {
        log::Info("HandleRewardedAdClosed event received");
        if (AdManager* m = self.Get()) {
            // Closed before the reward: the claim waits for no later video.
            m->ForgetRequester();
            m->StartCountdown();
            m->RequestRewardvideo();
        }
    };
    Rewardvideo->LoadAd({});
}

void AdManager::ForgetRequester() {
    SideID.clear();
    Side = nullptr;
}

// One countdown at a time: a level reload or a missed show starts it again from the top rather
// than adding a second one beside it.
void AdManager::StartCountdown() {
    StopAllRoutines();
    StartRoutine(CountInterstitial());
}

bool AdManager::RewardvideoAvailable() const { return Rewardvideo && Rewardvideo->IsLoaded(); }

Routine AdManager::CountInterstitial() {
    co_await Seconds(static_cast<float>(InterstitialTimer));
    ShowInterstitial();
}

void AdManager::ShowInterstitial() {
    if (Interstitial && Interstitial->IsLoaded()) {
        StopAllRoutines();
        Interstitial->Show();
        AdvanceInterstitial();
    } else {
        // The next unit is asked, not the one that just had nothing to show.
        AdvanceInterstitial();
        RequestInterstitial();
        StartCountdown();
    }
}

void AdManager::AdvanceInterstitial() {
    if (!AndroidInterstitialID.empty())
        LengthAndroidInterstitial =
            (LengthAndroidInterstitial + 1) % static_cast<int>(AndroidInterstitialID.size());
}

void AdManager::ShowRewardvideo(const std::string& D_SideID, GameObject* D_Side) {
    if (Rewardvideo && Rewardvideo->IsLoaded()) {
        SideID = D_SideID;
        Side = D_Side;
        StopAllRoutines();
        Rewardvideo->Show();
        AdvanceRewardvideo();
    } else {
        AdvanceRewardvideo();
        RequestRewardvideo();
    }
}

void AdManager::AdvanceRewardvideo() {
    if (!AndroidRewardvideoID.empty())
        LengthAndroidRewardvideo =
            (LengthAndroidRewardvideo + 1) % static_cast<int>(AndroidRewardvideoID.size());
}

}  // namespace bh
