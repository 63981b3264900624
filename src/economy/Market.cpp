/*
 * Sells bricks for whoever enters the trigger volume. A player with bricks sets InArea, and Update
 * then calls Sell at a pace that Timer and Rate control; a rival is served in one call and never
 * sets InArea. Each sale by the player can launch a copy of a carried brick along Brick_Path, and
 * ChargeOrder keeps Deliver running until all copies have arrived. The money is booked at the
 * sale, so the flying bricks are only for show.
 */
#include "economy/Market.h"

#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Commanders.h"
#include "game/OwnerColors.h"
#include "game/SaveKeys.h"
#include "game/TutorialSteps.h"

namespace bh {

void Market::Start() {
    game_ = FindGameServices(scene());
    ListChargeBricks.clear();
    Brick_Path.clear();
    // Waypoint positions are copied once here, so moving a waypoint later does not change the
    // path. Empty entries are skipped.
    for (auto& p : ListOrder_Point)
        if (GameObject* o = p.Get()) Brick_Path.push_back(o->transform().position());
    OwnerChange();
}

void Market::OwnerChange() {
    Ground* ground = gameObject().GetComponentInParent<Ground>();
    Material* owner = ground ? OwnerMaterial(scene(), ground->OwnerName) : nullptr;
    // With no parent plot or no material for its owner, the meshes keep the look they have.
    if (!owner) return;
    for (auto& m : Meshes)
        if (MeshRenderer* r = m.Get()) r->SetSharedMaterial(owner);
}

void Market::Update() {
    // The pace follows the fixed-step clock, as the sales of the game always have.
    if (InArea && Time().fixedTime() >= Rate) {
        // Sell shortens Timer before Rate is set, so the wait after the first sale of a visit is
        // already 0.2 s, not 0.25.
        Sell();
        Rate = Time().fixedTime() + Timer;
    }
    if (ChargeOrder) Deliver();
    if (GameObject* logo = Logo.Get()) logo->transform().Rotate({0, 40.0f * Time().deltaTime(), 0});
}

void Market::OnTriggerEnter(Collider& other) {
    GameObject& o = other.bodyObject();
    // While a player is selling, InArea turns away every further entry, rivals included.
    if (InArea || !o.CompareTag("Player")) return;
    Timer = 0.25f;
    Seller = &o;
    const Visitor who = VisitorOf(o);
    if (who == Visitor::Rival) ServeRival(o);
    if (who != Visitor::Player) return;
    auto* player = o.GetComponent<Character>();
    if (!player) return;
    if (player->GoToEscape) {
        Seller = nullptr;
        return;
    }
    if (player->LengthBricks < 1) return;
    // Batch size for large loads, fixed on entry for the whole visit: 500 bricks give 5, while 40
    // give 0, which is raised to 1 so that every sale moves something.
    OnePercentBricks = static_cast<int>(static_cast<float>(player->LengthBricks) * 0.01f);
    if (OnePercentBricks == 0) OnePercentBricks = 1;
    if (GameObject* c = Cartridge.Get()) scene().tweens().LocalRotate(*c, Vec3{90, 0, 0}, 1.0f);
    InArea = true;
    Store* store = scene().FindService<Store>();
    if (store && store->GetString(SaveKeys::ActiveTutorial) == SaveFlags::True &&
        !store->HasKey(SaveKeys::FirstSell)) {
        if (GameObject* sp = Selling_Point.Get()) {
            // During the tutorial's first sale the player is put on the selling point, keeping his
            // own height, and held there. Sell lets him go once the load is gone.
            Vec3 at = sp->transform().position();
            o.transform().SetPosition({at.x, o.transform().position().y, at.z});
        }
        player->Move(false);
        player->StopMove = true;
    }
}

void Market::ServeRival(GameObject& Rival) {
    auto commander = ViewCommander(Rival);
    RivalEconomy* rival = RivalEconomyOf(Rival);
    if (!commander || !rival || !commander->LengthBricks || !rival->GoToMarket) return;
    // LengthBricks points at the rival's own count, so it is copied first and both calls below get
    // the same number.
    const int load = *commander->LengthBricks;
    if (load < 1) return;
    rival->SellBrick(load);
    rival->DischargeBrick(load);
    rival->Move(false);
    // Cleared before ManageMissions plans, so a new trip to the market chosen there is not wiped
    // out.
    rival->GoToMarket = false;
    rival->ManageMissions();
}

void Market::OnTriggerExit(Collider& other) {
    GameObject& o = other.bodyObject();
    if (!InArea || !o.CompareTag("Player")) return;
    Seller = nullptr;
    InArea = false;
    // The angle may read just above 0 or just below 360 when level; within 0.01 of either it
    // counts as closed and needs no tween.
    if (GameObject* c = Cartridge.Get();
        c && c->transform().localEulerAngles().x > 0.01f && c->transform().localEulerAngles().x < 359.99f)
        scene().tweens().LocalRotate(*c, Vec3{0, 0, 0}, 4.0f);
}

void Market::Sell() {
    GameObject* seller = Seller.Get();
    auto* player = seller ? seller->GetComponent<Character>() : nullptr;
    if (!player) return;
    if (player->LengthBricks < 1) {
        // The tutorial's first load, all sold: the player walks again, on to the plots.
        if (TutorialActionDone(*this, SaveKeys::FirstSell)) player->StopMove = false;
        return;
    }
    const int shown = player->LengthBricksAppear;
    GameObject* copyOf = nullptr;
    Vec3 at;
    Quat rot;
    auto slot = [&](int i) -> GameObject* {
        return i >= 0 && static_cast<size_t>(i) < player->ListBrick.size()
                   ? player->ListBrick[static_cast<size_t>(i)].Get()
                   : nullptr;
    };
    // The whole load is visible, so bricks go one at a time. The slot is looked up after the
    // discharge, so its index is the count that is left.
    if (player->LengthBricks <= shown) {
        player->SellBrick(1);
        player->DischargeBrick(1);
        copyOf = slot(player->LengthBricks);
        if (copyOf) at = copyOf->transform().position();
        if (GameObject* top = slot(shown)) rot = top->transform().rotation();
    } else {
        // Part of the load is beyond the visible stack, so a whole batch goes, but never so many
        // that the count falls below the visible number. With 20 shown and a batch of 5, a load of
        // 100 sells 5, while a load of 23 sells only 3 and stops at 20.
        int batch = player->LengthBricks - OnePercentBricks <= shown ? player->LengthBricks - shown
                                                                     : OnePercentBricks;
        player->SellBrick(batch);
        player->DischargeBrick(batch);
        copyOf = slot(shown);
        if (copyOf) {
            at = copyOf->transform().position();
            rot = copyOf->transform().rotation();
        }
    }
    if (copyOf) {
        GameObject& brick = scene().Instantiate(*copyOf, at, rot);
        // The copied slot may be inactive, and its copy would then be invisible too.
        brick.SetActive(true);
        ListChargeBricks.push_back(&brick);
        scene().tweens().Path(brick, Brick_Path, 2.0f, PathDef{.curved = Path, .subdivisions = 10});
        scene().tweens().Rotate(brick, Vec3{0, 0, 0}, 1.0f);
    }
    ChargeOrder = true;
    // The wait shrinks by 0.05 s a sale, from 0.25 through 0.2 and 0.15, and stays put once it is
    // no longer above 0.1. The next entry sets it back to 0.25.
    if (Timer > 0.1f) Timer -= 0.05f;
}

void Market::Deliver() {
    Vec3 end = Order_Point ? Order_Point->transform().position() : transform().position();
    GameServices* game = game_.Get(scene());
    bool any = false;
    for (auto& h : ListChargeBricks) {
        GameObject* brick = h.Get();
        // Bricks already gone or about to go are passed over but stay in the list, which is
        // emptied in one go below.
        if (!brick || brick->destroyPending()) continue;
        any = true;
        if (Distance(brick->transform().position(), end) > 0.2f) continue;
        // Sound and coins need a recorded seller; without one, the brick is still removed on
        // arrival.
        if (Seller && game) {
            // A clip still playing is left to finish, so bricks arriving close together do not
            // restart it.
            if (AudioSource* as = game->SoundSource(); as && !as->isPlaying())
                game->ManageSound(as, SoundClip::Clip_Coins);
            Vec3 coins = Coins_Point ? Coins_Point->transform().position() : end;
            game->CollectEffect(Environment::World, CollectKind::Coins, coins, 4.0f, Color::White());
        }
        scene().Destroy(brick);
    }
    // A brick destroyed in this pass still counted as present, so the list is cleared on a later
    // pass that finds none.
    if (!any) {
        ListChargeBricks.clear();
        ChargeOrder = false;
    }
}

}  // namespace bh
