// MainGame: the bridge info panel.

#include "platform/ui/Widgets.h"

#include "game/HudText.h"
#include "world/MainGame.h"

namespace bh {

namespace {
// Writes the active flag only when it would change, so a call that repeats the current state never
// reaches SetActive. An unset handle is ignored.
void Show(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}

// One line of the panel: its text, its bar, its hint.
void FillLine(const Handle<GameObject>& text, const Handle<GameObject>& bar, const Handle<GameObject>& hint,
              int count, int target) {
    // Text, bar and hint are each optional: one that is not set, or lacks its component, leaves
    // the others working.
    if (GameObject* o = text.Get())
        if (auto* t = o->GetComponentInChildren<Text>(true)) t->Value = BridgePanelText(count, target);
    if (GameObject* o = bar.Get())
        if (auto* image = o->GetComponent<Image>()) image->SetFillAmount(BridgeFill(count, target));
    // Strictly below the target: 2 of 3 shows the hint, 3 of 3 or 4 of 3 hides it.
    Show(hint, count < target);
}
}  // namespace

// ============================== the info panel ==============================

void MainGame::ShowPanelBridgeInfo(bool Show_, int ValueLengthTowers, int ValueUnlockTowers,
                                   int ValueLengthGrounds, int ValueUnlockGrounds, int ValueLengthSoldiers,
                                   int ValueUnlockSoldiers) {
    // Only the panel itself follows Show_. The three lines below are filled on every call, so a
    // call that hides the panel still rewrites its texts, bars and hints.
    Show(PanelBridgeInfo, Show_);
    FillLine(Text_BridgeTowers, Progress_BridgeTowers, BuildMoreTowers, ValueLengthTowers, ValueUnlockTowers);
    FillLine(Text_BridgeGrounds, Progress_BridgeGrounds, BuyMoreGrounds, ValueLengthGrounds,
             ValueUnlockGrounds);
    FillLine(Text_BridgeSoldiers, Progress_BridgeSoldiers, BuyMoreSoldiers, ValueLengthSoldiers,
             ValueUnlockSoldiers);
}

void MainGame::ExitPanelBridge() { Show(PanelBridgeInfo, false); }

void MainGame::MoreBridgeInfo(GameObject* Panel) {
    if (Panel) Show(Panel, true);
}

void MainGame::ExitBridgeInfo(GameObject* Panel) {
    if (Panel) Show(Panel, false);
}

}  // namespace bh
