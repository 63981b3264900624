// A bridge: its look, its counts against the targets, the info panel, locking and unlocking, and
// the explosion.
//
// Sections: start | counting | the info panel | locking | explosion

#include "war/Bridge.h"

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "game/HudText.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "war/Building.h"

namespace bh {

namespace {
constexpr float kRecountAfterExplosion = 4.0f;  // seconds until the labels are refreshed
constexpr float kExplosionLifetime = 1.0f;

void SetActive(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}

void SetLabel(const Handle<GameObject>& o, int count, int target) {
    if (GameObject* g = o.Get())
        if (auto* t = g->GetComponentInChildren<Text>(true)) t->Value = BridgeLabelText(count, target);
}

bool OfThePlayer(const Handle<GameObject>& islandObject) {
    auto* island = islandObject ? islandObject->GetComponent<bh::Island>() : nullptr;
    return island && island->OriginalOwner == SaveKeys::Principal;
}

// The tutorial runs and has not reached the bridge's step yet.
bool TutorialBeforeBridge(const Store& store) {
    return store.GetString(SaveKeys::ActiveTutorial) == SaveFlags::True &&
           store.GetInt(SaveKeys::Tutorial) <= 5;
}
}  // namespace

// ============================== start ==============================

void Bridge::Start() {
    game_ = FindGameServices(scene());
    camera_ = FindCameraRequests(scene());
    Store* store = SaveStore();
    if (!store) return;
    const std::string state = SaveKeys::BridgeState(Name);
    if (!store->HasKey(state)) store->SetString(state, SaveFlags::Locked);
    // The site keeps its state under the bridge's name, even before it first shows.
    if (GameObject* site = Building.Get())
        if (auto* building = site->GetComponent<bh::Building>(); building && building->Name.empty())
            building->Name = Name;
    ShowLook(*store, true);
    UpdateProgress();
}

void Bridge::ShowLook(const Store& store, bool start) {
    const bool unlocked = store.GetString(SaveKeys::BridgeState(Name)) == SaveFlags::Unlocked;
    const bool tutorial = OfThePlayer(Island) && TutorialBeforeBridge(store);
    if (start) {
        // The first look of the level: one of the three, whoever holds the island.
        SetActive(ObjectTutorial, tutorial);
        SetActive(ObjectLocked, !tutorial && !unlocked);
        SetActive(ObjectUnlocked, !tutorial && unlocked);
        return;
    }
    if (tutorial) {
        SetActive(ObjectTutorial, true);
        return;
    }
    SetActive(unlocked ? ObjectUnlocked : ObjectLocked, true);
    SetActive(ObjectTutorial, false);
}

bool Bridge::IsLocked(const Store& store) const {
    return store.GetString(SaveKeys::BridgeState(Name)) == SaveFlags::Locked;
}

Store* Bridge::SaveStore() const { return scene().FindService<Store>(); }

// ============================== counting ==============================

void Bridge::UpdateProgress() {
    Store* store = SaveStore();
    if (!store) return;
    if (OfThePlayer(Island)) ShowLook(*store, false);
    if (store->GetString(SaveKeys::BridgeUnlockedForever(Name)) == SaveFlags::True) return;

    // Towers and plots of the bridge's own island, whoever holds it; soldiers are always the
    // player's.
    int towers = 0, grounds = 0;
    if (auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr) {
        for (size_t i = 0; i < island->PlotCount(); ++i) {
            std::optional<PlotFacts> plot = island->PlotAt(i);
            if (!plot || store->GetString(SaveKeys::GroundState(*plot->Name)) != SaveFlags::Unlocked)
                continue;
            if (plot->Tower && store->GetString(SaveKeys::StatusBuilding(*plot->Name)) == SaveFlags::Complete)
                ++towers;
            if (!plot->Free) ++grounds;
        }
    }
    LengthTower_ = towers;
    LengthGround_ = grounds;
    LengthSoldier_ = store->GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));

    SetLabel(TM_Tower, LengthTower_, UnlockTower);
    SetLabel(TM_Ground, LengthGround_, UnlockGround);
    SetLabel(TM_Soldier, LengthSoldier_, UnlockSoldier);

    const bool met =
        LengthTower_ >= UnlockTower && LengthGround_ >= UnlockGround && LengthSoldier_ >= UnlockSoldier;
    const std::string state = store->GetString(SaveKeys::BridgeState(Name));
    if (!met && state == SaveFlags::Unlocked)
        LockedBridge();
    else if (met && state == SaveFlags::Locked)
        UnlockBridge();
}

// ============================== the info panel ==============================

void Bridge::ShowPanelInfo(bool Value) {
    Store* store = SaveStore();
    GameServices* game = game_.Get(scene());
    if (!store || !game || !IsLocked(*store)) return;
    game->ShowPanelBridgeInfo(Value, LengthTower_, UnlockTower, LengthGround_, UnlockGround, LengthSoldier_,
                              UnlockSoldier);
}

// ============================== locking ==============================

void Bridge::UnlockBridge() {
    // Closed while the state still reads "Locked": the panel of a player standing on it goes.
    ShowPanelInfo(false);
    if (Store* store = SaveStore()) store->SetString(SaveKeys::BridgeState(Name), SaveFlags::Unlocked);
    SetActive(ObjectLocked, false);
    SetActive(ObjectUnlocked, true);
}

void Bridge::LockedBridge() {
    if (Store* store = SaveStore()) store->SetString(SaveKeys::BridgeState(Name), SaveFlags::Locked);
    SetActive(ObjectLocked, true);
    SetActive(ObjectUnlocked, false);
}

void Bridge::UnlockedForever() {
    if (Store* store = SaveStore()) store->SetString(SaveKeys::BridgeUnlockedForever(Name), SaveFlags::True);
}

// ============================== explosion ==============================

void Bridge::ExplodeBridge() {
    if (GameServices* game = game_.Get(scene()))
        game->ManageSound(game->SoundSource(), SoundClip::Clip_Explode);
    if (GameObject* fx = FX_Explode.Get()) {
        GameObject& boom = scene().Instantiate(*fx, transform().position(), Quat::Identity());
        scene().Destroy(&boom, kExplosionLifetime);
    }
    if (GameObject* site = Building.Get())
        if (auto* building = site->GetComponent<bh::Building>()) building->ResetBridge();
    Invoke("UpdateProgress", kRecountAfterExplosion);
    // The camera shows the wreck, then goes back to the player.
    if (CameraRequests* camera = camera_.Get(scene())) {
        StartRoutine(camera->Frame(CameraKind::Bridge, gameObject(), kBridgeFraming));
        StartRoutine(camera->Frame(CameraKind::Character, {}, {.Delay = 3}));
    }
}

}  // namespace bh
