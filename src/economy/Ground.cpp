#include "economy/Ground.h"

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Effects.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/WorldTag.h"

#include "economy/Character.h"
#include "economy/GroundKinds.h"
#include "economy/GroundTutorial.h"
#include "game/Commanders.h"
#include "game/HudText.h"
#include "game/Island.h"
#include "game/OwnerColors.h"
#include "game/PlotContent.h"
#include "game/SaveKeys.h"
#include "game/TutorialSteps.h"

namespace bh {

void Ground::Start() {
    game_ = FindGameServices(scene());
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
    const GroundKind& kind = KindOf(Types);
    if (kind.SetUp) (this->*kind.SetUp)();
    if (kind.Held)
        if (GameObject* held = HeldObject())
            if (auto* content = held->GetComponentInChildren<PlotContent>(true))
                content->OnPlotStart(Name, Island);
    // 3. Its look from the stored state, once a purchase paid but never unlocked is finished.
    if (!Free && store->GetString(state) == SaveFlags::Locked &&
        store->GetInt(SaveKeys::GroundPrice(Name)) <= 0)
        FinishPaidPurchase(*store);
    if (store->GetString(state) == SaveFlags::Locked) {
        if (GameObject* o = ObjectLocked.Get()) o->SetActive(true);
        if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(false);
        Price = store->GetInt(SaveKeys::GroundPrice(Name));
        ShowKind();
        ShowPrice(Price);
    } else {
        OwnerName = store->GetString(SaveKeys::GroundOwner(Name));
        if (GameObject* o = ObjectLocked.Get()) o->SetActive(false);
        if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(true);
        ManageColors();
    }
    HideUntilTaught(*this, *store);
    // 4. The plot's logic runs only while a buyer stands in its frame.
    SetEnabled(false);
}

void Ground::TurnFloor() {
    if (GameObject* floor = Floor.Get())
        floor->transform().SetLocalRotation(
            Quat::Euler(0, 90.0f * static_cast<float>(Rand().Range(0, 4)), 0));
}

GameObject* Ground::HeldObject() {
    const GroundKind& kind = KindOf(Types);
    if (kind.HeldIsTile) return &gameObject();
    return kind.Held ? (this->*kind.Held).Get() : nullptr;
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
    if (KindOf(Types).PaintsHeld)
        if (GameObject* held = HeldObject())
            if (auto* r = held->GetComponentInChildren<MeshRenderer>(true))
                r->GetMaterial()->Color = owner->Color;
}

void Ground::OwnerChange() {
    OwnerName = std::string(SaveKeys::Principal);
    if (Store* store = scene().FindService<Store>()) store->SetString(SaveKeys::GroundOwner(Name), OwnerName);
    // What stands on the plot takes the new colours too (antennas, towers and brick tables come
    // with their own classes).
    if (KindOf(Types).Held)
        if (GameObject* held = HeldObject())
            if (auto* content = held->GetComponentInChildren<PlotContent>(true)) content->OnPlotOwnerChange();
    for (auto& a : AllAntenne)
        if (auto* content = a ? a->GetComponent<PlotContent>() : nullptr) content->OnPlotOwnerChange();
    ManageColors();
    SetEnabled(false);
}

void Ground::ManageAntenne(int Length) {
    if (Length >= 0 && static_cast<size_t>(Length) < AllAntenne.size())
        if (GameObject* a = AllAntenne[static_cast<size_t>(Length)].Get()) {
            if (auto* content = a->GetComponent<PlotContent>()) content->OnPlotStart(Name, Island);
            a->SetActive(true);
        }
}

}  // namespace bh

namespace bh {

// ============================== buying ==============================

void Ground::ShowPrice(int value) {
    GameObject* label = TM_Price.Get();
    if (!label) return;
    if (auto* text = label->GetComponent<Text>())
        if (auto t = PriceLabelText(value)) text->Value = *t;
    // The tag fills as the price drains: the part of the whole price paid so far, whichever start
    // paid it (the tag clamps a rest above a price the level has since lowered).
    const int whole = WholePrice();
    if (auto* tag = label->GetComponent<WorldTag>())
        tag->SetFillAmount(whole > 0 ? 1.0f - static_cast<float>(value) / static_cast<float>(whole) : 0.0f);
}

void Ground::ShowKind() {
    GameObject* label = TM_Price.Get();
    auto* tag = label ? label->GetComponent<WorldTag>() : nullptr;
    // A tag whose content names its badge keeps it.
    if (!tag || !tag->BadgeIcon.empty() || !tag->BadgeText.empty()) return;
    const GroundKind& kind = KindOf(Types);
    tag->BadgeIcon = kind.TagIcon;
    tag->BadgeText = kind.TagCaption;
}

void Ground::PlayUnlock() {
    // The floor's unlock animation: the floor and its rim spring out from a little smaller, a
    // burst of gold and of the owner's colour goes up, and the floor's animator runs meanwhile.
    GameObject* floor = Floor.Get();
    if (floor)
        if (auto* anim = floor->GetComponent<Animator>()) anim->SetEnabled(true);
    for (GameObject* part : {floor, Border.Get()}) {
        if (!part) continue;
        const Vec3 size = part->transform().localScale();
        scene().tweens().KillAll(*part);
        part->transform().SetLocalScale({size.x * 0.8f, size.y, size.z * 0.8f});
        scene().tweens().Scale(*part, size, 0.45f, {.ease = Ease::OutBack});
    }
    Material* owner = OwnerMaterial(scene(), OwnerName);
    // Gold flies wide and fast, the owner's colour in a tighter fountain inside it, so both show.
    struct Burst {
        Color Tint;
        float Speed, Spread, Size;
        int Count;
    };
    const Burst bursts[] = {{{1.0f, 0.82f, 0.2f, 1}, 10.0f, 80.0f, 0.6f, 22},
                            {owner ? owner->Color : Color::White(), 6.5f, 35.0f, 0.75f, 16}};
    for (const Burst& b : bursts) {
        GameObject& fx = scene().CreateObject("Unlock Burst", &gameObject());
        fx.transform().SetLocalPosition({0, 0.4f, 0});
        auto& burst = fx.AddComponent<ParticleEffect>();
        burst.StartColor = b.Tint;
        burst.StartSize = b.Size;
        burst.StartSpeed = b.Speed;
        burst.Lifetime = 0.9f;
        burst.Duration = 0.12f;
        burst.Count = b.Count;
        burst.SpreadAngle = b.Spread;
        burst.Play();
        scene().Destroy(&fx, 1.2f);
    }
}

void Ground::DetectArea(bool Value, GameObject* Commander) {
    Buyer = Value ? Commander : nullptr;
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
        auto commander = ViewCommander(*buyer);
        if (!commander) return;
        if (commander->Kind == CommanderKind::Principal) {
            auto* player = buyer->GetComponent<Character>();
            if (!player) return;
            if (player->Money > 0) {
                // The whole price drains in a second, whichever start paid its first part: a rest
                // left from an earlier start pays at the pace of the whole, not of the rest.
                float step = Time().smoothDeltaTime() * static_cast<float>(WholePrice());
                // Whole units, rounded in the buyer's disfavour.
                int now = static_cast<int>(MoveTowardsF(static_cast<float>(r), 0.0f, step));
                int remaining;
                bool paid = false;
                // The money paid and the price left are one change of the save; the last payment
                // unlocks the plot in that same change.
                store->Group([&] {
                    if (player->Money < r - now) {
                        int all = player->Money;
                        player->PurchaseGround(all);
                        remaining = r - all;
                    } else {
                        player->PurchaseGround(r - now);
                        remaining = now;
                    }
                    store->SetInt(SaveKeys::GroundPrice(Name), remaining);
                    if (remaining <= 0) {
                        StorePurchase(*store, *buyer, true);
                        paid = true;
                    }
                });
                ShowPrice(remaining);
                if (paid) ShowPurchase(nullptr);
            } else if (!PlayerEnter) {
                PlayerEnter = true;
                if (GameServices* game = game_.Get(scene()))
                    game->ManageFX_Refusal("NOT ENOUGH MONEY !", game->FXTextAnchor());
            }
        } else if (commander->Kind == CommanderKind::Competitor) {
            CommanderView* rival = &*commander;
            RivalEconomy* economy = RivalEconomyOf(*buyer);
            // Only a rival still on its way to buy this very plot pays: one stopped by a war, or
            // sent elsewhere, has given the purchase up.
            if (!economy || !economy->GoToGround || economy->Available_Ground.Get() != &gameObject()) return;
            if (!rival->Money || *rival->Money <= 0) return;
            // The whole price, the money it leaves and the plot's unlock are one change of the
            // save, made in this step: nothing can come between the payment and the unlock.
            *rival->Money = SaturatingSub(*rival->Money, r);
            RivalEconomy* bought = nullptr;
            store->Group([&] {
                store->SetInt(SaveKeys::RivalMoney(*rival->Name), *rival->Money);
                store->SetInt(SaveKeys::GroundPrice(Name), 0);
                bought = StorePurchase(*store, *buyer, true);
            });
            ShowPrice(0);
            Vec3 at = transform().position();
            buyer->transform().LookAt({at.x, buyer->transform().position().y, at.z});
            economy->Move(false);
            ShowPurchase(bought);
        }
        return;
    }
    UnlockGround();
}

void Ground::UnlockGround() {
    Store* store = scene().FindService<Store>();
    GameObject* buyer = Buyer.Get();
    if (!store || !buyer) return;
    ShowPurchase(StorePurchase(*store, *buyer, true));
}

RivalEconomy* Ground::StorePurchase(Store& store, GameObject& buyer, bool live) {
    // The plot's state, its owner and the buyer's counters are one purchase: stored all or none.
    RivalEconomy* rivalBuyer = nullptr;
    store.Group([&] {
        store.SetString(SaveKeys::GroundState(Name), SaveFlags::Unlocked);
        auto commander = ViewCommander(buyer);
        if (commander && commander->Kind == CommanderKind::Competitor) {
            const std::string& rival = *commander->Name;
            store.SetInt(SaveKeys::LimitedGround(rival), store.GetInt(SaveKeys::LimitedGround(rival)) + 1);
            store.SetString(SaveKeys::GroundOwner(Name), rival);
            OwnerName = store.GetString(SaveKeys::GroundOwner(Name));
            store.SetInt(SaveKeys::LengthMissions(rival), store.GetInt(SaveKeys::LengthMissions(rival)) + 1);
            UpdateIslandProgress(commander->Island->Get());
            CompetitorsEnter = false;
            rivalBuyer = RivalEconomyOf(buyer);
        } else {
            TutorialActionDone(*this, SaveKeys::FirstGroundPurchased);
            store.SetString(SaveKeys::GroundOwner(Name), SaveKeys::Principal);
            OwnerName = store.GetString(SaveKeys::GroundOwner(Name));
            UpdateIslandProgress(Island.Get());
            if (GameServices* game = live ? game_.Get(scene()) : nullptr)
                game->ManageSound(game->SoundSource(), SoundClip::Clip_NewLand);
        }
    });
    return rivalBuyer;
}

void Ground::ShowPurchase(RivalEconomy* rival) {
    if (GameObject* o = ObjectLocked.Get()) o->SetActive(false);
    if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(true);
    ManageColors();
    PlayUnlock();
    Buyer = nullptr;
    InArea = false;
    // The unlock animation plays a second, then the plot's logic rests again.
    Invoke("DisableAnimatorBuilding", 1.0f);
    // A rival buyer plans its next step once the plot is its own.
    if (rival) {
        rival->GoToGround = false;
        rival->ManageMissions();
    }
}

void Ground::FinishPaidPurchase(Store& store) {
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    GameObject* holder = island ? island->Island_Owner.Get() : nullptr;
    auto commander = holder ? ViewCommander(*holder) : std::nullopt;
    if (!commander || commander->Kind == CommanderKind::Boss) {
        log::Warning("plot " + Name +
                     " is stored paid but locked, and its island's holder buys no plots: it stays for "
                     "sale with nothing left to pay");
        return;
    }
    StorePurchase(store, *holder, false);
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

void DetectCadre::OpenFor(GameObject& Commander) {
    bh::Ground* ground = Ground.Get();
    if (!ground) return;
    if (GameObject* am = AM.Get())
        if (auto* anim = am->GetComponent<Animator>()) anim->SetEnabled(true);
    ground->SetEnabled(true);
    ground->DetectArea(true, &Commander);
    CancelInvoke("DisableAnimatorFloor");
    Closing = false;
    Open = true;
    SetBools();
}

void DetectCadre::OnTriggerEnter(Collider& other) {
    GameObject& o = other.bodyObject();
    if (Open) return;
    const Visitor who = VisitorOf(o);
    Store* store = scene().FindService<Store>();
    if (who == Visitor::None || !store) return;
    if (who == Visitor::Rival) {
        ServeRival(o);
        return;
    }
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
    if (Closing) return;
    const Visitor who = VisitorOf(o);
    if (who == Visitor::None) return;
    if (who == Visitor::Player) {
        Store* store = scene().FindService<Store>();
        if (store && store->GetString(SaveKeys::ActiveTutorial) == SaveFlags::True &&
            store->GetString(SaveKeys::FirstGroundPurchased) != SaveFlags::Done)
            return;
    }
    // Another commander passing through ends nobody's visit: only the buyer's leaving does.
    if (bh::Ground* ground = Ground.Get(); ground && ground->Buyer && ground->Buyer.Get() != &o) return;
    CloseCadre();
}

void DetectCadre::OpenGroundGuide(GameObject& Commander) { OpenFor(Commander); }

void DetectCadre::ServeRival(GameObject& Rival) {
    // A rival counts only on its way to this very plot.
    RivalEconomy* rival = RivalEconomyOf(Rival);
    bh::Ground* ground = Ground.Get();
    if (Open || !rival || !ground || !rival->GoToGround ||
        rival->Available_Ground.Get() != &ground->gameObject())
        return;
    OpenFor(Rival);
}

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
