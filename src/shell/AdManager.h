#pragma once
// The advertising manager: a banner at the bottom, an interstitial on a countdown, and rewarded
// videos that the reward cards panel offers in exchange for a card.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/services/Ads.h"

namespace bh {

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
    void StartCountdown();
    void ForgetRequester();
    void AdvanceInterstitial();
    void AdvanceRewardvideo();
    Routine CountInterstitial();
};

}  // namespace bh
