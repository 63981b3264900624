#pragma once
// The house advertisements on the screen: with ads in house mode the advertising service shows
// the game's own cards, and this draws them with the HUD. An interstitial is a card with a close
// button that comes 3 s after it opened; a rewarded video is a panel, plainly labelled, with a
// countdown to its reward and a close button that gives nothing before the countdown ends; the
// banner is a strip along the bottom of the screen. The labels are refreshed by the service's
// own step, since a house ad holds the game and no component steps meanwhile.

#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace bh {

class AdService;

class HouseAds : public Behaviour<HouseAds> {
  public:
    Handle<GameObject> PanelHouseAd;    // the full-screen card
    Handle<Text> Text_AdTitle;          // "ADVERTISEMENT" or "REWARDED VIDEO"
    Handle<Text> Text_AdBody;           // the card's message
    Handle<Text> Text_AdCountdown;      // the close button's wait, or the reward's countdown
    Handle<GameObject> Button_CloseAd;  // closes the card
    Handle<Text> Text_CloseAd;          // its caption
    Handle<GameObject> BannerHouseAd;   // the strip along the bottom

    static constexpr auto Fields() {
        return std::tuple{Field{"PanelHouseAd", &HouseAds::PanelHouseAd},
                          Field{"Text_AdTitle", &HouseAds::Text_AdTitle},
                          Field{"Text_AdBody", &HouseAds::Text_AdBody},
                          Field{"Text_AdCountdown", &HouseAds::Text_AdCountdown},
                          Field{"Button_CloseAd", &HouseAds::Button_CloseAd},
                          Field{"Text_CloseAd", &HouseAds::Text_CloseAd},
                          Field{"BannerHouseAd", &HouseAds::BannerHouseAd}};
    }
    static constexpr auto Operations() { return std::array{Operation{"CloseAd", &HouseAds::CloseAd}}; }

    void Start() override;
    void OnDestroy() override;
    void CloseAd();
    // Shows, hides and relabels the card and the banner from the service's state.
    void Refresh();

  private:
    AdService* service_ = nullptr;
    int shownSecond_ = -1;  // the countdown's whole second on the labels, so text changes once a second
};

}  // namespace bh
