#include "economy/Ground.h"

#include "economy/Character.h"
#include "economy/Market.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "world/common/GameLayers.h"
#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Widgets.h"
#include "rivals/Competitors.h"
#include "war/Bridge.h"
#include "world/common/HudText.h"
#include "world/MainGame.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"
#include "rewards/RewardModel.h"
#include "war/Prison.h"
#include "world/Island.h"
#include "world/common/OwnerColors.h"
#include "world/common/SaveKeys.h"

namespace bh {

void Ground::Start() {
    Store* store = scene().FindService<Store>();
    if (!store) return;
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    // 1. First start: a free plot is owned by its island's first owner; the others are for sale.
    const std::string state = SaveKeys::GroundState(Name);
    if (!store->HasKey(state)) {
        if (Free) {
            store->SetString(state, SaveFlags::Unlocked);
            store->SetString(SaveKeys::GroundOwner(Name), island ? island->OriginalOwner : std::string());
        } else {
            store->SetString(state, SaveFlags::Locked);
            store->SetInt(SaveKeys::GroundPrice(Name), Price);
        }
    }
    // 2. What stands on it.
    switch (Types) {
        case Type::Normal:
            if (GameObject* floor = Floor.Get())
                floor->transform().SetLocalRotation(Quat::Euler(0, 90.0f * static_cast<float>(Rand().Range(0, 4)), 0));
            break;
        case Type::Stone: ManageStone(); break;
        case Type::Prison:
            if (auto* p = Prison ? Prison->GetComponentInChildren<bh::Prison>(true) : nullptr)
                p->GeneratePrisonniers(Name, Island);
            break;
        case Type::RewardModel:
            if (auto* m = RewardModel ? RewardModel->GetComponentInChildren<bh::RewardModel>(true) : nullptr)
                m->GenerateModel(Name, Island);
            break;
        default: break;
    }
    // 3. Its look from the stored state.
    if (store->GetString(state) == SaveFlags::Locked) {
        if (GameObject* o = ObjectLocked.Get()) o->SetActive(true);
        if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(false);
        Price = store->GetInt(SaveKeys::GroundPrice(Name));
        ShowPrice(Price);
    } else {
        OwnerName = store->GetString(SaveKeys::GroundOwner(Name));
        if (GameObject* o = ObjectLocked.Get()) o->SetActive(false);
        if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(true);
        ManageColors();
    }
    // 4. The plot's logic runs only while a buyer stands in its frame.
    SetEnabled(false);
}

void Ground::ManageStone() {
    std::vector<GameObject*> places;
    for (auto& h : AllStones)
        if (GameObject* o = h.Get()) places.push_back(o);
    int n = Rand().Range(2, 5);
    for (int i = 0; i < n && !places.empty(); ++i) {
        size_t k = static_cast<size_t>(Rand().Range(0, static_cast<int>(places.size())));
        places[k]->SetActive(true);
        places.erase(places.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void Ground::ManageColors() {
    Material* owner = OwnerMaterial(scene(), OwnerName);
    if (!owner) return;
    if (GameObject* border = Border.Get())
        if (auto* r = border->GetComponentInChildren<MeshRenderer>(true)) r->SetSharedMaterial(owner);
    if (Types == Type::Bunker)
        if (GameObject* bunker = Bunker.Get())
            if (auto* r = bunker->GetComponentInChildren<MeshRenderer>(true)) r->GetMaterial()->Color = owner->Color;
}

void Ground::OwnerChange() {
    OwnerName = std::string(SaveKeys::Principal);
    if (Store* store = scene().FindService<Store>()) store->SetString(SaveKeys::GroundOwner(Name), OwnerName);
    // What stands on the plot takes the new colours too (antennas, towers and brick tables come
    // with their own classes).
    if (Types == Type::Market && Market)
        if (auto* market = Market->GetComponentInChildren<bh::Market>(true)) market->OwnerChange();
    ManageColors();
    SetEnabled(false);
}

void Ground::ManageAntenne(int Length) {
    if (Length >= 0 && static_cast<size_t>(Length) < AllAntenne.size())
        if (GameObject* a = AllAntenne[static_cast<size_t>(Length)].Get()) a->SetActive(true);
}

}  // namespace bh

namespace bh {

// ============================== buying ==============================

void Ground::ShowPrice(int value) {
    GameObject* label = TM_Price.Get();
    auto* text = label ? label->GetComponent<Text>() : nullptr;
    if (!text) return;
    if (auto t = PriceLabelText(value)) text->Value = *t;
}

void Ground::DetectArea(bool Value, GameObject* Object) {
    Buyer = Value ? Object : nullptr;
    InArea = Value;
    PlayerEnter = false;
}

void Ground::Update() {
    if (!InArea) return;
    GameObject* buyer = Buyer.Get();
    Store* store = scene().FindService<Store>();
    if (!buyer || !store) {
        InArea = false;
        for (auto* frame : gameObject().GetComponentsInChildren<DetectCadre>(true)) frame->CloseCadre();
        return;
    }
    float d = PlanarDistance(transform().position(), buyer->transform().position());
    int r = store->GetInt(SaveKeys::GroundPrice(Name));
    if (r > 0) {
        if (d > 5.5f) return;
        if (buyer->layer() == GameLayers::Character) {
            auto* player = buyer->GetComponent<Character>();
            if (!player) return;
            if (player->Money > 0) {
                float step = Time().smoothDeltaTime() * static_cast<float>(Price);
                // Whole units, rounded in the buyer's disfavour.
                int now = static_cast<int>(MoveTowardsF(static_cast<float>(r), 0.0f, step));
                int remaining;
                if (player->Money < r - now) {
                    int all = player->Money;
                    player->PurchaseGround(all);
                    remaining = r - all;
                } else {
                    player->PurchaseGround(r - now);
                    remaining = now;
                }
                store->SetInt(SaveKeys::GroundPrice(Name), remaining);
                ShowPrice(remaining);
            } else if (!PlayerEnter) {
                PlayerEnter = true;
                if (MainGame* mg = scene().FindObjectOfType<MainGame>())
                    mg->ManageFX_Text("NOT ENOUGH MONEY !", Color{1, 0, 0, 1}, mg->RectFXText, {0, 100, 0}, {0, 0});
            }
        } else if (buyer->layer() == GameLayers::Competitors) {
            auto* rival = buyer->GetComponent<Competitors>();
            if (!rival || rival->Money <= 0) return;
            rival->Money -= r;
            store->SetInt(SaveKeys::RivalMoney(rival->Name), rival->Money);
            store->SetInt(SaveKeys::GroundPrice(Name), 0);
            ShowPrice(0);
            if (!CompetitorsEnter) {
                Vec3 at = transform().position();
                buyer->transform().LookAt({at.x, buyer->transform().position().y, at.z});
                CompetitorsEnter = true;
            }
        }
        return;
    }
    UnlockGround();
}

void Ground::UnlockGround() {
    Store* store = scene().FindService<Store>();
    GameObject* buyer = Buyer.Get();
    if (!store || !buyer) return;
    store->SetString(SaveKeys::GroundState(Name), SaveFlags::Unlocked);
    auto updateBridge = [&](GameObject* islandObject) {
        auto* island = islandObject ? islandObject->GetComponent<bh::Island>() : nullptr;
        if (island && island->Bridge)
            if (auto* bridge = island->Bridge->GetComponent<bh::Bridge>()) bridge->UpdateProgress();
    };
    if (buyer->layer() == GameLayers::Competitors) {
        if (auto* rival = buyer->GetComponent<Competitors>()) {
            store->SetInt(SaveKeys::LimitedGround(rival->Name), store->GetInt(SaveKeys::LimitedGround(rival->Name)) + 1);
            store->SetString(SaveKeys::GroundOwner(Name), rival->Name);
            OwnerName = store->GetString(SaveKeys::GroundOwner(Name));
            store->SetInt(SaveKeys::LengthMissions(rival->Name), store->GetInt(SaveKeys::LengthMissions(rival->Name)) + 1);
            updateBridge(rival->Island.Get());
        }
        CompetitorsEnter = false;
    } else {
        if (store->GetString(SaveKeys::ActiveTutorial) == SaveFlags::True && !store->HasKey(SaveKeys::FirstGroundPurchased)) {
            store->SetString(SaveKeys::FirstGroundPurchased, SaveFlags::Done);
            store->SetInt(SaveKeys::Tutorial, store->GetInt(SaveKeys::Tutorial) + 1);
        }
        store->SetString(SaveKeys::GroundOwner(Name), SaveKeys::Principal);
        OwnerName = store->GetString(SaveKeys::GroundOwner(Name));
        updateBridge(Island.Get());
        if (MainGame* mg = scene().FindObjectOfType<MainGame>()) mg->ManageSound(mg->AS.Get(), "Clip_NewLand");
    }
    if (GameObject* o = ObjectLocked.Get()) o->SetActive(false);
    if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(true);
    ManageColors();
    Buyer = nullptr;
    InArea = false;
    // The unlock animation plays a second, then the plot's logic rests again.
    Invoke("DisableAnimatorBuilding", 1.0f);
}

void Ground::DisableAnimatorBuilding() {
    if (GameObject* floor = Floor.Get())
        if (auto* anim = floor->GetComponent<Animator>()) anim->SetEnabled(false);
    SetEnabled(false);
}

// ============================== the frame ==============================

void DetectCadre::SetBools() {
    GameObject* am = AM.Get();
    auto* anim = am ? am->GetComponent<Animator>() : nullptr;
    if (!anim) return;
    anim->SetBool("Cadre Ground Open", Open);
    anim->SetBool("Cadre Ground Close", Closing);
}

void DetectCadre::OpenFor(GameObject& Object) {
    bh::Ground* ground = Ground.Get();
    if (!ground) return;
    if (GameObject* am = AM.Get())
        if (auto* anim = am->GetComponent<Animator>()) anim->SetEnabled(true);
    ground->SetEnabled(true);
    ground->DetectArea(true, &Object);
    CancelInvoke("DisableAnimatorFloor");
    Closing = false;
    Open = true;
    SetBools();
}

void DetectCadre::OnTriggerEnter(Collider& other) {
    GameObject& o = other.bodyObject();
    if (Open || !o.CompareTag("Player")) return;
    Store* store = scene().FindService<Store>();
    if (!store) return;
    if (o.layer() == GameLayers::Competitors) {
        // A rival counts only on its way to this very plot; its walking comes with its economy.
        return;
    }
    if (o.layer() != GameLayers::Character) return;
    if (store->GetString(SaveKeys::ActiveTutorial) == SaveFlags::True) {
        if (store->GetString(SaveKeys::FirstGroundPurchased) != SaveFlags::Done) return;
        if (Ground && Ground->Types == bh::Ground::Type::Tower &&
            store->GetString(SaveKeys::FirstBuildComplete) != SaveFlags::Done)
            return;
    }
    OpenFor(o);
}

void DetectCadre::OnTriggerExit(Collider& other) {
    GameObject& o = other.bodyObject();
    if (Closing || !o.CompareTag("Player")) return;
    if (o.layer() == GameLayers::Character) {
        Store* store = scene().FindService<Store>();
        if (store && store->GetString(SaveKeys::ActiveTutorial) == SaveFlags::True &&
            store->GetString(SaveKeys::FirstGroundPurchased) != SaveFlags::Done)
            return;
    } else if (o.layer() != GameLayers::Competitors) {
        return;
    }
    CloseCadre();
}

void DetectCadre::OpenGroundGuide(GameObject& Object) { OpenFor(Object); }

void DetectCadre::CloseCadre() {
    if (bh::Ground* ground = Ground.Get()) {
        ground->DetectArea(false, nullptr);
        ground->SetEnabled(false);
    }
    Open = false;
    Closing = true;
    SetBools();
    Invoke("DisableAnimatorFloor", 0.6f);
}

void DetectCadre::DisableAnimator() {
    if (GameObject* am = AM.Get())
        if (auto* anim = am->GetComponent<Animator>()) anim->SetEnabled(false);
}

}  // namespace bh
