#pragma once
// The advertising manager: a banner at the bottom, an interstitial on a countdown, and rewarded
// videos that the reward cards panel offers in exchange for a card.
//
// Its advertising is the run's, not the level's: when a level ends (a restart, another level) it
// leaves its ads, the identifiers' turns and what is left of the interstitial's countdown (in game
// time) with the run (AdRun), and the next level's manager takes them up where they were, so a
// restart neither shows an interstitial early nor puts it off. The ads' events go to the manager
// of the level playing when they come.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/services/Ads.h"

namespace bh {

// What the manager hands from one level to the next; a run-level service.
class AdRun : public SceneService {
  public:
    bool OutlivesLevel() const override { return true; }
    bool Held = false;  // a manager left its state here, and none has taken it yet
    int LengthAndroidInterstitial = 0, LengthAndroidRewardvideo = 0;
    std::shared_ptr<Ad> Banner, Interstitial, Rewardvideo;
    double CountdownLeft = -1;  // game seconds to the interstitial; below 0: no countdown ran
};

class AdManager : public Behaviour<AdManager> {
  public:
    // The one manager that exists (the first created); reads as null once it is gone.
    static Handle<AdManager> Instance;

    std::string AndroidBannerID = "banner-0";
    std::vector<std::string> AndroidInterstitialID{"interstitial-0"};
    std::vector<std::string> AndroidRewardvideoID{"rewarded-0"};
    // The other platform's identifiers; this build does not use them.
    std::string iOSBannerID;
    std::vector<std::string> iOSInterstitialID;
    std::vector<std::string> iOSRewardvideoID;
    int LengthiOSInterstitial = 0;
    int LengthiOSRewardvideo = 0;
    int InterstitialTimer = 120;

    int LengthAndroidInterstitial = 0;
    int LengthAndroidRewardvideo = 0;
    std::shared_ptr<Ad> Banner, Interstitial, Rewardvideo;
    std::string SideID;
    Handle<GameObject> Side;

    // Called with the requester's object when a reward was earned for "MainRewardModel".
    std::function<void(GameObject& side)> OnClaim;

    static constexpr auto Fields() {
        return std::tuple{Field{"AndroidBannerID", &AdManager::AndroidBannerID},
                          Field{"AndroidInterstitialID", &AdManager::AndroidInterstitialID},
                          Field{"AndroidRewardvideoID", &AdManager::AndroidRewardvideoID},
                          Field{"iOSBannerID", &AdManager::iOSBannerID},
                          Field{"iOSInterstitialID", &AdManager::iOSInterstitialID},
                          Field{"iOSRewardvideoID", &AdManager::iOSRewardvideoID},
                          Field{"InterstitialTimer", &AdManager::InterstitialTimer}};
    }

    void Awake() override;
    void OnDestroy() override;
    // The level ends: its advertising stays with the run.
    void OnApplicationQuit() override;

    void Reload();
    void ShowInterstitial();
    void ShowRewardvideo(const std::string& D_SideID, GameObject* D_Side);
    // A rewarded video is loaded and can be offered (with ads off, never).
    bool RewardvideoAvailable() const;

  private:
    AdService* Service();
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardvideo();
    // One countdown at a time, of `seconds` (the full InterstitialTimer unless given).
    void StartCountdown(double seconds = -1);
    void StopCountdown();
    // The requests Reload makes for ads the run does not hold yet.
    void RequestMissing();
    void ForgetRequester();
    void AdvanceInterstitial();
    void AdvanceRewardvideo();
    Routine CountInterstitial(double seconds);
    double countdownEnd_ = -1;  // game time of the running countdown's end; below 0: none
    bool resumed_ = false;      // took the run's advertising up from a level before
    double carriedLeft_ = -1;   // the countdown it took up, to resume at Reload
};

}  // namespace bh
