// The reward cards panel (MainRewardModel.h).

#include "rewards/MainRewardModel.h"

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "game/SaveKeys.h"
#include "shell/AdManager.h"

namespace bh {

namespace {
constexpr Color kUnavailable{0.45f, 0.45f, 0.45f, 1};
constexpr int kCoins = 10;
constexpr float kCoinSpeed = 250;
}  // namespace

// The second modulo brings a negative remainder into range: with 4 cards a stored -1 gives 3, and
// a stored 9 gives 1. The early return also keeps the modulo from dividing by zero. With no store
// the first card is offered.
int MainRewardModel::CurrentCard() const {
    const int count = static_cast<int>(ListCards.size());
    if (count == 0) return -1;
    Store* store = scene().FindService<Store>();
    const int stored = store ? store->GetInt(SaveKeys::RewardModelCard) : 0;
    return ((stored % count) + count) % count;
}

// Asks the whole hierarchy, so a panel under a hidden parent counts as not shown and its choices
// are refused.
bool MainRewardModel::Shown() const {
    GameObject* panel = Panel_RewardModel.Get();
    return (panel ? panel : &gameObject())->activeInHierarchy();
}

void MainRewardModel::ShowCard(int c, bool on) {
    if (c < 0 || c >= static_cast<int>(ListCards.size())) return;
    if (GameObject* card = ListCards[static_cast<size_t>(c)].Get()) card->SetActive(on);
}

void MainRewardModel::PayReward() {
    // Looked up here too, since the reward may be paid before the panel is first enabled.
    if (!game_) game_ = FindGameServices(scene());
    // 100 over 10 coins makes 10 a coin. The division is whole, so RewardMoney must be a multiple
    // of kCoins for the coins to add up to it.
    if (GameServices* game = game_.Get(scene()))
        game->ManageFX_IMG(CollectKind::Coins, kCoins, Logo_Money, {}, RewardMoney / kCoins, kCoinSpeed);
}

void MainRewardModel::Open() {
    if (GameObject* panel = Panel_RewardModel.Get())
        panel->SetActive(true);
    else
        gameObject().SetActive(true);
}

// ============================== opening and closing ==============================

void MainRewardModel::OnEnable() {
    game_ = FindGameServices(scene());
    camera_ = FindCameraRequests(scene());
    if (GameObject* t = Text_Money.Get())
        if (auto* label = t->GetComponent<Text>()) label->Value = "+" + std::to_string(RewardMoney);
    const int c = CurrentCard();
    // Goes through all the cards, so one left active in the scene or by an earlier opening is
    // hidden.
    for (int k = 0; k < static_cast<int>(ListCards.size()); ++k) ShowCard(k, k == c);
    if (c >= 0 && static_cast<size_t>(c) < ListBG.size())
        if (GameObject* back = Background ? Background.Get() : Panel_RewardModel.Get())
            if (auto* image = back->GetComponent<Image>()) image->Sprite = ListBG[static_cast<size_t>(c)];
    // Sets the claim button before the panel's first frame instead of one update later.
    Update();
    // Paired with OnDisable, which shows the world again however the panel gets hidden.
    if (CameraRequests* camera = camera_.Get(scene())) camera->ManageMask("UI");
}

void MainRewardModel::OnDisable() {
    if (CameraRequests* camera = camera_.Get(scene())) camera->ManageMask("Everything");
}

// With no video to show (ads off, none loaded yet) the claim button is greyed and says so; the
// player can still decline.
void MainRewardModel::Update() {
    GameObject* button = Claim_Button.Get();
    if (!button) return;
    AdManager* ads = AdManager::Instance.Get();
    const bool available = ads && ads->RewardvideoAvailable();
    const int c = CurrentCard();
    // Set anew each frame, because a video can become available while the panel is open.
    if (auto* b = button->GetComponent<Button>()) b->Interactable = available;
    if (auto* image = button->GetComponent<Image>())
        image->Tint = !available ? kUnavailable
                      : c >= 0 && static_cast<size_t>(c) < ColorClaim_Button.size()
                          ? ColorClaim_Button[static_cast<size_t>(c)]
                          : image->Tint;
    // The note should be active exactly when no video is available, so equal values mean it is
    // wrong; SetActive is called only then.
    if (GameObject* note = Text_ClaimUnavailable.Get(); note && note->activeSelf() == available)
        note->SetActive(!available);
}

// ============================== the choice ==============================

void MainRewardModel::AdvanceAndClose(int c) {
    ShowCard(c, false);
    // After card 3 of 4 the index returns to 0. With no cards c is -1, and 0 is stored as well.
    if (Store* store = scene().FindService<Store>())
        store->SetInt(SaveKeys::RewardModelCard, c + 1 < static_cast<int>(ListCards.size()) ? c + 1 : 0);
    if (GameObject* panel = Panel_RewardModel.Get())
        panel->SetActive(false);
    else
        gameObject().SetActive(false);
}

// Runs twice for one grant: the button's call only starts the video, and the manager's callback
// comes back with "Done" to grant the card.
void MainRewardModel::Claim(std::string_view Status) {
    if (!Shown()) return;
    if (Status.empty()) {
        AdManager* ads = AdManager::Instance.Get();
        if (!ads) return;
        // Captures nothing: the panel is found again on the object handed to the callback, so no
        // pointer to it is kept while the video plays.
        ads->OnClaim = [](GameObject& side) {
            if (auto* panel = side.GetComponent<MainRewardModel>()) panel->Claim("Done");
        };
        ads->ShowRewardvideo("MainRewardModel", &gameObject());
        return;
    }
    if (Status != "Done") return;
    // Read before AdvanceAndClose moves the stored index, so the card granted is the one shown.
    const int c = CurrentCard();
    if (c < 0) return;
    Store* store = scene().FindService<Store>();
    if (!store) return;
    // The scenario and the next card index are written as one group, to keep the grant and the
    // step of the cycle together. A card without a value still advances the cycle.
    store->Group([&] {
        if (static_cast<size_t>(c) < ValueCard.size())
            store->SetInt(SaveKeys::EscapeScenario, ValueCard[static_cast<size_t>(c)]);
        AdvanceAndClose(c);
    });
}

void MainRewardModel::NoThanks() {
    if (!Shown()) return;
    // With no cards CurrentCard gives -1, which ShowCard ignores, so the panel still closes.
    AdvanceAndClose(CurrentCard());
}

}  // namespace bh
