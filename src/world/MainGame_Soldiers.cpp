// MainGame: the building bars, the soldier purchase panel and the bridges' recount.
//
// Sections: bars | the purchase panel | the level

#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "game/BuildingSite.h"
#include "game/HudText.h"
#include "game/Island.h"
#include "game/PlotContent.h"
#include "game/SaveKeys.h"
#include "world/MainGame.h"

namespace bh {

namespace {
constexpr int kSoldierPrice = 100;   // the player's price, whatever the level record says
constexpr int kTowerLabelMost = 10;  // the panel's bar and the towers' labels count to 10

void Show(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}
}  // namespace

// ============================== bars ==============================

void MainGame::ShowBuildingBar(BuildingCounter Type, bool Value) {
    Show(Type == BuildingCounter::Tower ? Bar_Tower : Bar_Bridge, Value);
}

// ============================== the purchase panel ==============================

void MainGame::ManagePanelPurchaseSoldiers(GameObject* ObjectBuyer, GameObject* ObjectTower, bool Value) {
    auto* buyer = ObjectBuyer ? ObjectBuyer->GetComponent<Character>() : nullptr;
    BuildingSite* tower = BuildingSiteOf(ObjectTower);
    if (!Value || !buyer || !tower) {
        DefaultBuyer = nullptr;
        DefaultTower = nullptr;
        Show(PanelPurchaseSoldiers, false);
        return;
    }
    DefaultBuyer = ObjectBuyer;
    DefaultTower = ObjectTower;
    int held = tower->StationedSoldiers();
    if (GameObject* label = Text_CapacitySoldiers.Get())
        if (auto* text = label->GetComponentInChildren<Text>(true))
            text->Value = PurchaseCapacityText(held, buyer->CapacityTowers);
    if (GameObject* bar = Progress_CapacitySoldiers.Get())
        if (auto* image = bar->GetComponent<Image>())
            image->SetFillAmount(static_cast<float>(held) / static_cast<float>(kTowerLabelMost));
    if (GameObject* button = Button_PurchaseSoldier.Get())
        if (auto* image = button->GetComponent<Image>())
            image->Tint = held < buyer->CapacityTowers && buyer->Money >= kSoldierPrice
                              ? PurchaseReadyTint
                              : PurchaseUnavailableTint;
    Show(PanelPurchaseSoldiers, true);
}

void MainGame::PurchaseSoldiers() {
    // A press reaches the panel only while it is open for a buyer and a tower that still exist.
    GameObject* panel = PanelPurchaseSoldiers.Get();
    GameObject* buyerObject = DefaultBuyer.Get();
    GameObject* towerObject = DefaultTower.Get();
    auto* buyer = buyerObject ? buyerObject->GetComponent<Character>() : nullptr;
    BuildingSite* tower = BuildingSiteOf(towerObject);
    if (!panel || !panel->activeInHierarchy() || !buyer || !tower) return;
    const char* refusal = nullptr;
    if (tower->StationedSoldiers() >= buyer->CapacityTowers) {
        refusal = "CAPACITY FULL";
    } else if (buyer->Money < kSoldierPrice) {
        refusal = "NOT ENOUGH MONEY";
    } else {
        // The money, the soldier count and the tower's capacity are one purchase: stored all or none.
        auto buy = [&] {
            buyer->PurchaseSoldiers(kSoldierPrice);
            tower->UpdateCapacity(1);
        };
        if (Store* store = scene().FindService<Store>())
            store->Group(buy);
        else
            buy();
        ManagePanelPurchaseSoldiers(buyerObject, towerObject, true);
        UpdateBridge();
    }
    if (refusal && !DefaultFX_Text) ManageFX_Refusal(refusal, Rect_ButtonPurchaseSoldier);
}

void MainGame::ExitPanelPurchaseSoldiers() { ManagePanelPurchaseSoldiers(nullptr, nullptr, false); }

// ============================== the level ==============================

void MainGame::UpdateBridge() {
    for (const Handle<GameObject>& o : Islands()) {
        auto* island = o ? o->GetComponent<Island>() : nullptr;
        if (island && island->OriginalOwner == SaveKeys::Principal && island->Bridge)
            UpdateIslandProgress(o.Get());
    }
}

std::span<const Handle<GameObject>> MainGame::Islands() const {
    if (LevelGenerators.empty()) return {};
    return LevelGenerators.front().Islands;
}

}  // namespace bh
