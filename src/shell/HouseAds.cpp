/*
 * Keeps an advertisement card, its texts and a banner strip in step with the advertising service.
 * Start gives the service a callback that runs Refresh, CloseAd asks the service to close and then
 * refreshes, and Refresh does the drawing. With no service found in Start, each of them does
 * nothing.
 */
#include "shell/HouseAds.h"

#include <cmath>

#include "platform/services/Ads.h"

namespace bh {

void HouseAds::Start() {
    service_ = scene().FindService<AdService>();
    if (!service_) return;
    // The callback holds a handle rather than this, so a call that comes after the component has
    // gone does nothing.
    Handle<HouseAds> self = this;
    service_->SetPresenter([self] {
        if (HouseAds* h = self.Get()) h->Refresh();
    });
    Refresh();
}

void HouseAds::OnDestroy() {
    // The lookup is repeated so that the stored pointer is used only while the scene still offers
    // that same service.
    if (service_ && scene().FindService<AdService>() == service_) service_->SetPresenter({});
}

void HouseAds::CloseAd() {
    if (service_) service_->CloseShowing();
    Refresh();
}

void HouseAds::Refresh() {
    if (!service_) return;
    const bool house = service_->settings().mode == AdMode::House;
    Ad* ad = house ? service_->Showing() : nullptr;
    if (GameObject* banner = BannerHouseAd.Get()) banner->SetActive(house && service_->BannerShowing());
    GameObject* panel = PanelHouseAd.Get();
    if (!panel) return;
    if (panel->activeSelf() != (ad != nullptr)) panel->SetActive(ad != nullptr);
    if (!ad) {
        // Forgets the last second, so an ad after a gap writes its labels even if its countdown
        // starts at the same number.
        shownSecond_ = -1;
        return;
    }
    const bool rewarded = ad->kind() == AdKind::Rewarded;
    const double wait = rewarded
                            ? service_->RewardCountdown()
                            : std::max(0.0, service_->settings().closeAfterSeconds - service_->ShowingFor());
    // Rounds up, so 2.3 s reads 3, while the small subtraction lets 2.0000001 s read 2.
    const int second = static_cast<int>(std::ceil(wait - 1e-6));
    if (second == shownSecond_) return;
    shownSecond_ = second;
    if (Text* t = Text_AdTitle.Get()) t->Value = rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT";
    if (Text* t = Text_AdBody.Get())
        t->Value = rewarded ? "Watch to the end for your reward card" : "Bridgehead: take every island!";
    if (Text* t = Text_AdCountdown.Get()) {
        if (rewarded)
            t->Value = second > 0 ? "Reward in " + std::to_string(second) + " s" : "Reward earned";
        else
            t->Value = second > 0 ? "Close in " + std::to_string(second) + " s" : "";
    }
    if (GameObject* close = Button_CloseAd.Get()) close->SetActive(service_->CanClose());
    if (Text* t = Text_CloseAd.Get()) t->Value = rewarded && second > 0 ? "SKIP (NO REWARD)" : "CLOSE";
}

}  // namespace bh
