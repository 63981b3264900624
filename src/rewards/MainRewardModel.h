#pragma once
// The reward cards panel a won reward model opens. It pays 100 money (stored with the win, the
// coins fly to the counter) and offers one card of a fixed cycle: how the next beaten rival
// leaves its island (the escape scenario). "Claim" asks the advertising manager for a rewarded
// video and grants the card only when the video is watched to its reward; "No thanks" skips it.
// Either way the next panel offers the next card ("RewardModelCard", wrapping after the last).
//
// The per-card arrays run parallel to ListCards (the level check refuses them otherwise); a
// stored card index outside them is read modulo their count.

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"

namespace bh {

class MainRewardModel : public Behaviour<MainRewardModel> {
  public:
    // ---- editor-set ----
    Handle<GameObject> Panel_RewardModel;       // the panel (this object); hidden once chosen
    std::vector<Handle<GameObject>> ListCards;  // the cards in offer order; one shows at a time
    std::vector<int> ValueCard;                 // each card's escape scenario
    std::vector<std::string> ListBG;            // each card's background picture
    Handle<GameObject> Background;              // the image that shows it (none: the panel's own)
    std::vector<Color> ColorClaim_Button;       // each card's claim button colour
    Handle<GameObject> Claim_Button;            // the claim button (an Image and a Button)
    Handle<GameObject> Text_ClaimUnavailable;   // shown over it while no video can be shown
    Handle<GameObject> Text_Money;              // "+100"
    Handle<GameObject> Logo_Money;              // where the paid coins start their flight
    int RewardMoney = 100;                      // paid by each won model, as 10 coins

    static constexpr auto Fields() {
        return std::tuple{Field{"Panel_RewardModel", &MainRewardModel::Panel_RewardModel},
                          Field{"ListCards", &MainRewardModel::ListCards},
                          Field{"ValueCard", &MainRewardModel::ValueCard},
                          Field{"ListBG", &MainRewardModel::ListBG},
                          Field{"Background", &MainRewardModel::Background},
                          Field{"ColorClaim_Button", &MainRewardModel::ColorClaim_Button},
                          Field{"Claim_Button", &MainRewardModel::Claim_Button},
                          Field{"Text_ClaimUnavailable", &MainRewardModel::Text_ClaimUnavailable},
                          Field{"Text_Money", &MainRewardModel::Text_Money},
                          Field{"Logo_Money", &MainRewardModel::Logo_Money},
                          Field{"RewardMoney", &MainRewardModel::RewardMoney}};
    }
    // The panel's buttons.
    static constexpr auto Operations() {
        return std::array{Operation{"Claim", &MainRewardModel::ClaimButton},
                          Operation{"NoThanks", &MainRewardModel::NoThanks}};
    }

    // Pays RewardMoney: stored at once (the caller groups it with the win), the coins only show it.
    void PayReward();
    // Shows the panel on the stored card.
    void Open();
    // "" (the claim button): asks for a rewarded video. "Done" (the advertising manager, the video
    // watched to its reward): grants the card, advances the cycle and closes. Anything else, or a
    // "Done" that comes when the panel is not shown, does nothing.
    void Claim(std::string_view Status);
    void ClaimButton() { Claim(""); }
    void NoThanks();

    // The card offered now: the stored "RewardModelCard" modulo the cards; -1 with no card.
    int CurrentCard() const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    bool Shown() const;
    void ShowCard(int c, bool on);
    // Stores the next card and hides the panel (in the caller's group of writes).
    void AdvanceAndClose(int c);
    GameServicesRef game_;
    CameraRequestsRef camera_;
};

}  // namespace bh
