/*
 * Requests the three kinds of ad, shows interstitials when a countdown runs out and rewarded
 * videos on demand, and carries this state from level to level. Awake only takes over what AdRun
 * holds; Reload then makes the requests and starts the countdown, so it has to come after Awake.
 * Showing an ad stops the countdown, and the ad's closing or failed-to-show event starts it again.
 * Those handlers capture nothing and look up Instance when they run, because an ad can outlive the
 * manager that requested it.
 */
#include "shell/AdManager.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/Log.h"

namespace bh {

Handle<AdManager> AdManager::Instance;

void AdManager::Awake() {
    // A second manager removes its whole object and returns before reading AdRun, so it cannot
    // take the held state away from the first.
    if (Instance && Instance.Get() != this) {
        scene().Destroy(&gameObject());
        return;
    }
    Instance = this;
    AdRun* run = scene().FindService<AdRun>();
    if (!run || !run->Held) return;
    // Clearing Held lets the state be taken up once only.
    run->Held = false;
    resumed_ = true;
    LengthAndroidInterstitial = run->LengthAndroidInterstitial;
    LengthAndroidRewardvideo = run->LengthAndroidRewardvideo;
    Banner = std::move(run->Banner);
    Interstitial = std::move(run->Interstitial);
    Rewardvideo = std::move(run->Rewardvideo);
    carriedLeft_ = run->CountdownLeft;  // the countdown starts again at Reload
}

void AdManager::OnApplicationQuit() {
    // A duplicate on its way out must not overwrite the state of the real manager.
    if (Instance.Get() != this) return;
    AdRun* run = scene().FindService<AdRun>();
    if (!run) run = &scene().AddService<AdRun>();
    run->Held = true;
    run->LengthAndroidInterstitial = LengthAndroidInterstitial;
    run->LengthAndroidRewardvideo = LengthAndroidRewardvideo;
    run->Banner = Banner;
    run->Interstitial = Interstitial;
    run->Rewardvideo = Rewardvideo;
    // Clamped at 0 because a negative value means no countdown ran: an end at 130 saved at time
    // 100 leaves 30, and saved at 131 leaves 0, which still resumes.
    run->CountdownLeft = countdownEnd_ >= 0 ? std::max(0.0, countdownEnd_ - Time().time()) : -1;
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
    if (resumed_) {
        // The run's advertising goes on: what it lacks is asked for, the countdown resumes.
        resumed_ = false;
        // Missing ads are requested before the countdown resumes, so even one with 0 seconds left
        // finds its request already made.
        RequestMissing();
        if (carriedLeft_ >= 0) StartCountdown(carriedLeft_);
        carriedLeft_ = -1;
        return;
    }
    RequestBanner();
    RequestInterstitial();
    RequestRewardvideo();
    StartCountdown();
}

void AdManager::RequestMissing() {
    // An ad that exists but has not finished loading is not missing, so it is not requested twice.
    auto missing = [](const std::shared_ptr<Ad>& ad) { return !ad || ad->destroyed(); };
    if (missing(Banner)) RequestBanner();
    if (missing(Interstitial)) RequestInterstitial();
    if (missing(Rewardvideo)) RequestRewardvideo();
}

void AdManager::RequestBanner() {
    Banner = Service()->CreateBanner(AndroidBannerID, AdPosition::Bottom);
    // Handlers are attached before LoadAd so that no event can come before them.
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
    // The turn may come from an earlier level, so it is wrapped to this list's size: turn 2 with
    // two identifiers uses index 0. The empty check above also keeps the modulo from dividing by
    // zero.
    size_t i = static_cast<size_t>(LengthAndroidInterstitial) % AndroidInterstitialID.size();
    Interstitial = Service()->CreateInterstitial(AndroidInterstitialID[i]);
    Interstitial->events.onLoaded = [] { log::Info("HandleAdLoaded event received"); };
    Interstitial->events.onFailedToLoad = [](const std::string&) {
        log::Info("Interstitial failed to load: ");
    };
    Interstitial->events.onOpening = [] { log::Info("HandleAdOpened event received"); };
    // ShowInterstitial has already moved the turn on, so this requests the next identifier, and
    // the full wait begins when the ad closes.
    Interstitial->events.onClosed = [] {
        log::Info("HandleAdClosed event received");
        if (AdManager* m = Instance.Get()) {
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
    Rewardvideo->events.onLoaded = [] { log::Info("HandleRewardedAdLoaded event received"); };
    Rewardvideo->events.onOpening = [] { log::Info("HandleRewardedAdOpening event received"); };
    Rewardvideo->events.onFailedToShow = [](const std::string& message) {
        log::Info("HandleRewardedAdFailedToShow event received with message: " + message);
        // The show stopped the countdown; a video that never played must not end the
        // interstitials for the rest of the run.
        if (AdManager* m = Instance.Get()) {
            m->ForgetRequester();
            m->StartCountdown();
        }
    };
    Rewardvideo->events.onUserEarnedReward = [](const AdReward& r) {
        char amount[32];
        std::snprintf(amount, sizeof amount, "%g", r.amount);
        log::Info("HandleRewardedAdRewarded event received for " + std::string(amount) + " " + r.type);
        AdManager* m = Instance.Get();
        if (!m || m->SideID != "MainRewardModel") return;
        // If the requester's object is gone, no claim is made, but the requester is still
        // forgotten, so one video cannot pay twice.
        if (GameObject* side = m->Side.Get(); side && m->OnClaim) m->OnClaim(*side);
        m->ForgetRequester();
    };
    Rewardvideo->events.onClosed = [] {
        log::Info("HandleRewardedAdClosed event received");
        if (AdManager* m = Instance.Get()) {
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
void AdManager::StartCountdown(double seconds) {
    StopCountdown();
    // Only a negative value selects the full InterstitialTimer; a carried 0 is kept and ends the
    // wait at once.
    if (seconds < 0) seconds = InterstitialTimer;
    countdownEnd_ = Time().time() + seconds;
    StartRoutine(CountInterstitial(seconds));
}

void AdManager::StopCountdown() {
    // This ends every routine of the component, so any other routine started here would stop with
    // the countdown.
    StopAllRoutines();
    countdownEnd_ = -1;
}

bool AdManager::RewardvideoAvailable() const { return Rewardvideo && Rewardvideo->IsLoaded(); }

Routine AdManager::CountInterstitial(double seconds) {
    co_await Seconds(static_cast<float>(seconds));
    // Cleared first, so that a level ending after this point does not save a countdown that has
    // already run out.
    countdownEnd_ = -1;
    ShowInterstitial();
}

void AdManager::ShowInterstitial() {
    if (Interstitial && Interstitial->IsLoaded()) {
        // No countdown runs while the ad is up; its onClosed handler starts the next one.
        StopCountdown();
        Interstitial->Show();
        AdvanceInterstitial();
    } else {
        // The next unit is asked, not the one that just had nothing to show.
        AdvanceInterstitial();
        RequestInterstitial();
        StartCountdown();
    }
}

// Wraps to the start of the list: with two identifiers, turn 1 goes to (1 + 1) % 2 = 0.
void AdManager::AdvanceInterstitial() {
    if (!AndroidInterstitialID.empty())
        LengthAndroidInterstitial =
            (LengthAndroidInterstitial + 1) % static_cast<int>(AndroidInterstitialID.size());
}

void AdManager::ShowRewardvideo(const std::string& D_SideID, GameObject* D_Side) {
    if (Rewardvideo && Rewardvideo->IsLoaded()) {
        // The requester is stored before Show because the reward handler reads it to decide who is
        // paid.
        SideID = D_SideID;
        Side = D_Side;
        StopCountdown();
        Rewardvideo->Show();
        AdvanceRewardvideo();
    } else {
        // With nothing loaded, the requester is not stored, so the video requested here pays
        // nobody until it is asked for again. The interstitial countdown keeps running.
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
