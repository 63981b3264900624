// The player's commander.
//
// Sections: restore and record | the stick | stones and the brick stack | money |
//           what it walks into

#include "economy/Character.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Outline.h"
#include "platform/store/Store.h"

#include "economy/Ground.h"
#include "economy/Stone.h"
#include "economy/TableBrick.h"
#include "game/Arrival.h"
#include "game/BuildingSite.h"
#include "game/CommanderAnimation.h"
#include "game/Commanders.h"
#include "game/Island.h"
#include "game/PlotContent.h"
#include "game/RewardModels.h"
#include "game/SaveKeys.h"
#include "game/TutorialSteps.h"

namespace bh {

namespace {
Store* StoreOf(const Component& c) { return c.scene().FindService<Store>(); }

// The commander walks on land and bridges only: a move from `from` toward `to` that would leave
// the walkable area ends at its edge instead, and one with no walkable area near stays at `from`.
// Heights are kept.
Vec3 OnLand(Scene& scene, Vec3 from, Vec3 to) {
    // With no navigation service, or before it is baked, the move is not limited at all.
    if (auto* nav = scene.FindService<Navigation>(); nav && nav->IsBaked()) {
        if (auto onMesh = nav->NearestPoint(to, 2.0f)) {
            Vec3 p = *onMesh;
            // A gap of up to 0.05 counts as being on the mesh, so ordinary steps keep their exact
            // target. If the wanted x is 3.0 and the nearest walkable x is 2.7, the gap of 0.3
            // ends the move at 2.7.
            if (PlanarDistance(p, to) > 0.05f) to = {p.x, from.y, p.z};
        } else {
            to = from;
        }
    }
    // Needed for the untouched target too, which may carry a height of its own.
    to.y = from.y;
    return to;
}

// How far from a stone the commander stands once he has bumped into it: beyond the distance at
// which two solids start touching, so that the stone growing back does not meet him again.
constexpr float kStoneGap = 0.05f;

// His run for his bunker: how near its spot counts as inside, and the longest it lasts.
constexpr float kInBunker = 0.5f;
constexpr float kEscapeGiveUp = 20.0f;
}  // namespace

// ============================== restore and record ==============================

void Character::Awake() { GetPosition(); }

// These four resolve a handle on each call and can give null, so callers test the result before
// using it.
AudioSource* Character::Sound() const { return as_.Get(); }
Animator* Character::Anim() const { return am_.Get(); }
Rigidbody* Character::Body() const { return rb_.Get(); }
GameServices* Character::Game() const { return game_.Get(); }

void Character::FindParts() {
    as_ = gameObject().GetComponent<AudioSource>();
    am_ = &CommanderAnimator(gameObject());
    rb_ = gameObject().GetComponent<Rigidbody>();
    nma_ = gameObject().GetComponent<NavAgent>();
    // His outline is off until he is inside a bunker or a barn.
    outline_ = gameObject().GetComponentInChildren<Outline>(true);
    if (Outline* o = outline_.Get()) o->SetEnabled(false);
    game_ = FindGameServices(scene());
}

Outline* Character::OutlineEffect() const { return outline_.Get(); }

void Character::Start() {
    // Must come before GetData, which reports the loaded counters through the game services found
    // here.
    FindParts();
    GetData();
}

void Character::ManagePlayerData(int ValueFreeSoldiers, int, int, int, int) {
    Store* store = StoreOf(*this);
    if (!store || store->HasKey(SaveKeys::FreeSoldiers(Name))) return;
    // The count goes in before the mark that blocks a second grant. In the other order, a stop
    // between the two writes would lose the soldiers for good. The LengthSoldiers field is not
    // touched here; GetData reads the stored count.
    store->SetInt(SaveKeys::LengthSoldiers(Name), ValueFreeSoldiers);
    store->SetString(SaveKeys::FreeSoldiers(Name), SaveFlags::Done);
}

void Character::GetPosition() {
    Store* store = StoreOf(*this);
    if (!store) return;
    // The bh:: prefix is needed because the member of the same name hides the free function.
    Vec3 p = bh::GetPosition(*store, SaveKeys::PlayerPosition);
    // A stored position of exactly zero means none was stored.
    if (p == Vec3{}) return;
    transform().SetPosition(p);
    transform().SetRotation(bh::GetRotation(*store, SaveKeys::PlayerRotation));
}

void Character::GetData() {
    Store* store = StoreOf(*this);
    if (!store) return;
    int bricks = store->GetInt(SaveKeys::LengthBrick(Name));
    if (bricks > 0) {
        LengthBricks = bricks;
        // The count may exceed what is drawn: 35 stored bricks with LengthBricksAppear at 20 light
        // slots 0 to 19, while LengthBricks stays 35.
        int shown = std::min(LengthBricks, LengthBricksAppear);
        for (int i = 0; i < shown && i < static_cast<int>(ListBrick.size()); ++i)
            if (GameObject* slot = ListBrick[static_cast<size_t>(i)].Get()) slot->SetActive(true);
    }
    DiamondsValue = store->GetFloat(SaveKeys::DiamondsValue);
    LengthSoldiers = store->GetInt(SaveKeys::LengthSoldiers(Name));
    // The stored sum already includes coins that were in the air when it was saved, so after a
    // restart they count as landed.
    Money = store->GetInt(SaveKeys::Money);
    if (GameServices* game = Game()) {
        game->UpdateMoney(static_cast<float>(Money));
        game->UpdateBricks(static_cast<float>(LengthBricks));
        game->UpdateSoldiers(static_cast<float>(LengthSoldiers));
        game->UpdateDiamonds(DiamondsValue);
    }
    if (MeshRenderer* skin = SMR.Get(); skin && Mesh_Material) skin->SetSharedMaterial(Mesh_Material);
}

void Character::Update() {
    // His run for his bunker ends there whatever the way: at its trigger, at the end of his path
    // (a bunker standing off the walkable ground is reached at its edge), or at a give-up time.
    if (GoToEscape && !sheltered_ &&
        Arrived(gameObject(), Point_Escape.Get(), nma_.Get(), escapeStarted_, Time().time(),
                {.Within = kInBunker, .GiveUp = kEscapeGiveUp}))
        Shelter(Point_Escape.Get());
    // Brick table pick-up: one transfer a Timer while he stands at a table that holds bricks.
    if (DischargeTableBrick && Time().time() > Rate) {
        GameObject* o = DefaultTableBrick.Get();
        auto* table = o ? o->GetComponentInParent<TableBrick>() : nullptr;
        if (!table || table->LengthBrick <= 0)
            DischargeTableBrick = false;
        else
            table->DischargeBricks(gameObject());
        Rate = Time().time() + Timer;
    }
}

// ============================== the stick ==============================

void Character::Move(bool Value) {
    if (Animator* am = Anim()) {
        am->SetBool("Run", Value);
        am->SetBool("Build", !Value && IsBuild);
    }
    if (Store* store = StoreOf(*this)) {
        Vec3 p = Seated ? SeatLeave : transform().position();
        SetPosition(*store, SaveKeys::PlayerPosition, {p.x, 0, p.z});
        SetRotation(*store, SaveKeys::PlayerRotation, transform().rotation());
    }
}

Routine Character::FreezePlayer(float Delay, bool Value) {
    co_await Seconds(Delay);
    // A run for his bunker ends inside it: a war that lets go of him on the way (a vehicle quick
    // about its work) hands him the stick once he is in.
    if (!Value && GoToEscape && !sheltered_) {
        releaseInBunker_ = true;
        co_return;
    }
    HandOver(Value);
}

void Character::HandOver(bool Value) {
    releaseInBunker_ = false;
    if (GoToEscape) {
        GoToEscape = false;
        if (Animator* am = Anim()) am->SetBool("Run", false);
    }
    // His agent stays off while the war merely holds him: standing in the crowd at the bridge head
    // it would push his own soldiers off their way across. The order to run to his bunker switches
    // it on; handing him back to the stick switches it off.
    if (NavAgent* agent = nma_.Get(); agent && !Value) agent->SetEnabled(false);
    if (Rigidbody* rb = Body()) rb->SetIsKinematic(Value);
    StopMove = Value;
}

Routine Character::ManageCatapult(float Delay, bool Value, Handle<GameObject> PointChair, Vec3 LeaveAt) {
    co_await Seconds(Delay);
    auto show = [](Handle<GameObject>& h, bool on) {
        if (GameObject* o = h.Get()) o->SetActive(on);
    };
    if (Value) {
        GameObject* chair = PointChair.Get();
        if (!chair) co_return;
        if (NavAgent* agent = nma_.Get()) agent->SetEnabled(false);
        show(CarryBag, false);
        show(BrickHolder, false);
        show(Hammer, false);
        Seated = true;
        SeatLeave = LeaveAt;
        Move(false);
        transform().SetParent(chair, false);
        transform().SetLocalPosition({});
        transform().SetLocalRotation(Quat::Identity());
        if (Animator* am = Anim()) am->SetBool("Seated", true);
    } else {
        show(CarryBag, true);
        show(BrickHolder, true);
        show(Hammer, true);
        Seated = false;
        transform().SetParent(nullptr, true);
        transform().SetPosition(LeaveAt);
        Move(false);
        if (Animator* am = Anim()) am->SetBool("Seated", false);
    }
}

void Character::ManageEscape(Handle<GameObject> Bunker) {
    GameObject* bunker = Bunker.Get();
    if (!bunker) return;
    Point_Escape = Bunker;
    NavAgent* agent = nma_.Get();
    if (!agent) {  // a commander made without an agent walks under orders with one of his own
        agent = &gameObject().AddComponent<NavAgent>();
        if (auto* controller = gameObject().GetComponent<PlayerController>())
            agent->Speed = controller->Speed;
        agent->Acceleration = 20;
        agent->Radius = 0.5f;
        nma_ = agent;
    }
    if (!agent->enabled()) agent->SetEnabled(true);
    agent->Resume();
    const Vec3 at = bunker->transform().position();
    agent->SetDestination({at.x, transform().position().y, at.z});
    if (Animator* am = Anim()) am->SetBool("Run", true);
    GoToEscape = true;
    sheltered_ = false;
    releaseInBunker_ = false;
    escapeStarted_ = Time().time();
}

void Character::Shelter(GameObject* bunker) {
    sheltered_ = true;
    Move(false);
    if (bunker) {
        EnterShelter(*bunker);
        const Vec3 at = bunker->transform().position();
        transform().SetPosition({at.x, transform().position().y, at.z});
    }
    if (NavAgent* agent = nma_.Get(); agent && agent->enabled())
        agent->SetDestination(transform().position());
    if (releaseInBunker_) HandOver(false);
}

void PlayerController::Start() { character_ = gameObject().GetComponent<Character>(); }

void PlayerController::Update() {
    Character* c = character_.Get();
    auto* input = scene().FindService<Input>();
    if (!c || !input) return;
    if (c->StopMove) {
        // Drag is cleared on the first stopped frame, so Move(false) runs once and the position is
        // stored once, however long the stop lasts.
        if (Drag) {
            Drag = false;
            c->Move(false);
        }
        return;
    }
    Vec2 stick = input->Stick();
    if (!c->IsCraft) {
        // A push shorter than 0.4 does not start a run and ends one already going.
        if (stick.Length() >= 0.4f) {
            if (Drag) {
                MovementStep(stick);
                return;
            }
            Drag = true;
            c->Move(true);
        } else {
            if (!Drag) return;
            Drag = false;
            c->Move(false);
        }
    }
    // On the frame a push begins, Drag has just been set and the first step is taken here. Later
    // frames step and return above.
    if (Drag) MovementStep(stick);
}

void PlayerController::MovementStep(Vec2 stick) {
    Character* c = character_.Get();
    // A stone swing or FreezePlayer has made the body kinematic, and the stick must not move him
    // then.
    if (Rigidbody* rb = c->Body(); rb && rb->isKinematic()) return;
    // Started only when the source is silent; otherwise each frame would restart the clip.
    if (AudioSource* as = c->Sound(); as && !as->isPlaying())
        if (GameServices* game = c->Game()) game->ManageSound(as, SoundClip::Clip_FootSteps);
    Transform& t = transform();
    Vec3 from = t.position();
    // The step follows the facing from before this frame's turn, so a new direction moves him from
    // the next frame on. At Speed 6, with the stick at 0.5 and a frame of 0.02 seconds, it is 0.06
    // units long.
    Vec3 to = from + t.forward() * (Speed * stick.Length() * Time().smoothDeltaTime());
    t.SetPosition(OnLand(scene(), from, to));
    Vec3 facing{stick.x, 0, stick.y};
    // The stick's y becomes world z. A vector this close to zero has no direction to look along,
    // so he keeps his facing.
    if (facing.SqrLength() > 1e-8f) t.SetRotation(Quat::LookRotation(facing));
}

// ============================== stones and the brick stack ==============================

void Character::StoneDetected(GameObject& stone) {
    Stone = &stone;
    Vec3 at = stone.transform().position();
    transform().LookAt({at.x, transform().position().y, at.z});
    if (Animator* am = Anim()) {
        am->SetBool("Run", false);
        am->SetTrigger("Rock");
    }
    StopMove = true;
    IsCraft = true;
    if (Rigidbody* rb = Body()) rb->SetIsKinematic(true);
    ParkBricks(BrickHolder.Get(), BrickUnfollowBody.Get());
}

void Character::CrackingStone() {
    // The counter runs from 0 to 10: the first ten stones raise it, the eleventh stores the golden
    // stone flag and sets it back to 0.
    if (NumberBrokenStone < 10) {
        ++NumberBrokenStone;
    } else {
        Store* store = StoreOf(*this);
        if (store && store->GetString(SaveKeys::GoldenStone) != SaveFlags::True)
            store->SetString(SaveKeys::GoldenStone, SaveFlags::True);
        NumberBrokenStone = 0;
    }
    if (AudioSource* as = Sound(); as && !as->isPlaying())
        if (GameServices* game = Game()) game->ManageSound(as, SoundClip::Clip_Rocks);
    if (GameObject* s = Stone.Get())
        if (auto* stone = s->GetComponent<bh::Stone>()) stone->SmashingStones(gameObject());
    // Forgotten once hit, so another call before the next StoneDetected smashes nothing.
    Stone = nullptr;
}

void Character::ResetAfterCraft() {
    StopMove = false;
    IsCraft = false;
    if (Rigidbody* rb = Body()) rb->SetIsKinematic(false);
    ParkBricks(BrickHolder.Get(), BrickFollowBody.Get());
    // The tutorial's first stone: on to the market.
    TutorialActionDone(*this, SaveKeys::FirstStone);
}

void Character::ChargeBrick(int Length) {
    int total = SaturatingAdd(LengthBricks, Length);
    // LengthBricks is still the old count here. At or above LengthBricksAppear the visible stack
    // is full already. Going from 18 by 5 gives a total of 23: slots 18 and 19 light up and the
    // other three bricks are only counted.
    if (LengthBricks < LengthBricksAppear && total > 0) {
        for (int i = 0; i < total && i < LengthBricksAppear && i < static_cast<int>(ListBrick.size()); ++i)
            if (GameObject* slot = ListBrick[static_cast<size_t>(i)].Get(); slot && !slot->activeSelf())
                slot->SetActive(true);
    }
    LengthBricks = total;
    if (Store* store = StoreOf(*this)) store->SetInt(SaveKeys::LengthBrick(Name), LengthBricks);
    if (GameServices* game = Game()) game->UpdateBricks(static_cast<float>(LengthBricks));
}

void Character::DischargeBrick(int Length) {
    if (LengthBricks <= 0) return;
    if (LengthBricks <= LengthBricksAppear) {
        // Slots count from 0, so the top brick of ten is in slot 9. The loop starts one above it:
        // with 10 bricks and a Length of 1 it visits slots 10 and 9. This is why ListBrick needs
        // one slot more than are shown.
        for (int i = LengthBricks; i >= LengthBricks - Length && i >= 0; --i)
            if (i < static_cast<int>(ListBrick.size()))
                if (GameObject* slot = ListBrick[static_cast<size_t>(i)].Get(); slot && slot->activeSelf())
                    slot->SetActive(false);
    }
    LengthBricks = SaturatingSub(LengthBricks, Length);
    if (Store* store = StoreOf(*this)) store->SetInt(SaveKeys::LengthBrick(Name), LengthBricks);
    if (GameServices* game = Game()) game->UpdateBricks(static_cast<float>(LengthBricks));
}

// ============================== money ==============================

void Character::SaveDataMoney() {
    // Coins still in the air were stored when they were given; storing the money in play alone
    // would drop them until they land, and a crash then would lose them.
    if (Store* store = StoreOf(*this)) store->SetInt(SaveKeys::Money, SaturatingAdd(Money, CoinsInFlight));
    // The HUD shows only the money in play; flying coins appear there as they land.
    if (GameServices* game = Game()) game->UpdateMoney(static_cast<float>(Money));
}

void Character::SellBrick(int Length) {
    // Length is an amount of money and the stack is not touched here. The last brick must
    // therefore be sold before DischargeBrick removes it, or this check drops the sale.
    if (LengthBricks < 1) return;
    Money = SaturatingAdd(Money, Length);
    SaveDataMoney();
}

void Character::CollectMoney(int Length) {
    Money = SaturatingAdd(Money, Length);
    // The amount moves from flying to landed, so the stored sum stays right without a write: 100
    // in play and 30 flying were stored as 130, and a coin of 10 makes it 110 and 20. The floor of
    // 0 covers money that was never counted as flying.
    CoinsInFlight = std::max(0, CoinsInFlight - Length);
    if (GameServices* game = Game()) game->UpdateMoney(static_cast<float>(Money));
}

void Character::CollectDiamonds(float Value) {
    DiamondsValue += Value;
    if (Store* store = StoreOf(*this)) store->SetFloat(SaveKeys::DiamondsValue, DiamondsValue);
    if (GameServices* game = Game()) game->UpdateDiamonds(DiamondsValue);
}

void Character::PurchaseGround(int Value) {
    if (Money <= 0) return;
    // Ground's Update calls this inside one store group with the price left on the plot, and
    // limits Value to the money he has.
    Money = SaturatingSub(Money, Value);
    SaveDataMoney();
}

void Character::PurchaseSoldiers(int Value) {
    Money -= Value;
    if (Store* store = StoreOf(*this)) {
        const std::string key = SaveKeys::LengthSoldiers(Name);
        // The stored count is raised and then read back, so the field follows the record. Without
        // a store only the count in play rises.
        store->SetInt(key, store->GetInt(key) + 1);
        LengthSoldiers = store->GetInt(key);
    } else {
        ++LengthSoldiers;
    }
    if (GameServices* game = Game()) game->UpdateSoldiers(static_cast<float>(LengthSoldiers));
    SaveDataMoney();
}

// ============================== building and soldiers ==============================

void Character::ManageBuild(bool Value) {
    // Remembered even without an animator, because Move reads it when he stops.
    IsBuild = Value;
    Animator* am = Anim();
    if (!am) return;
    // Standing still he builds at once; walking, he starts when he stops (Move).
    if (!Value || !am->GetBool("Run")) am->SetBool("Build", Value);
}

void Character::UpdateCapacityTowers() {
    GameServices* game = Game();
    Store* store = StoreOf(*this);
    if (!game || !store) return;
    // Soldiers still to be placed; LengthSoldiers itself is not reduced.
    int r = LengthSoldiers;
    for (const Handle<GameObject>& islandObject : game->Islands()) {
        auto* island = islandObject ? islandObject->GetComponent<bh::Island>() : nullptr;
        if (!island || island->OriginalOwner != SaveKeys::Principal) continue;
        for (const Handle<Ground>& g : island->ListGrounds) {
            Ground* ground = g.Get();
            if (!ground || ground->Types != Ground::Type::Tower) continue;
            if (store->GetString(SaveKeys::GroundState(ground->Name)) != SaveFlags::Unlocked) continue;
            BuildingSite* site = BuildingSiteOf(ground->Building.Get());
            if (!site || !site->IsComplete()) continue;
            // Emptied even when no soldiers are left, which is why the loop goes on instead of
            // ending: a later tower must not keep its earlier crew. With 23 soldiers and room for
            // 10 per tower, four towers get 10, 10, 3 and none.
            site->ResetCapacity();
            if (r <= 0) continue;
            int placed = std::min(r, std::max(0, CapacityTowers));
            site->UpdateCapacity(placed);
            r -= placed;
        }
    }
}

// ============================== what it walks into ==============================

namespace {
// What the commander does when it walks into or out of something, by its tag. Things that react
// to him themselves (the market, a plot's frame) need no row.
struct TagReaction {
    std::string_view Tag;
    // A null handler means the tag has no reaction in that direction.
    void (Character::*Enter)(GameObject&);
    void (Character::*Exit)(GameObject&);
};
constexpr TagReaction kTagReactions[] = {
    {"Bridge", &Character::EnterBridge, &Character::ExitBridge},
    {"Building", &Character::EnterBuilding, &Character::ExitBuilding},
    {"Bunker", &Character::EnterShelter, &Character::ExitShelter},
    {"Barn", &Character::EnterShelter, &Character::ExitShelter},
    {"TableBrick", &Character::EnterTableBrick, &Character::LeaveTableBrick},
    {"RewardModel", &Character::EnterRewardModel, nullptr},
};

const TagReaction* ReactionTo(const GameObject& o) {
    for (const TagReaction& r : kTagReactions)
        if (o.CompareTag(r.Tag)) return &r;
    // Untagged or unlisted things end here, and both trigger handlers then do nothing.
    return nullptr;
}
}  // namespace

void Character::OnTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    if (GoToEscape) {
        if (!sheltered_ && o.CompareTag("Bunker")) Shelter(&o);
        return;
    }
    if (const TagReaction* r = ReactionTo(o); r && r->Enter) (this->*r->Enter)(o);
}

void Character::OnTriggerExit(Collider& other) {
    // Leaving a trigger during an escape must not undo the hidden stack and the outline set on
    // entering the bunker.
    if (GoToEscape) return;
    GameObject& o = other.gameObject();
    if (const TagReaction* r = ReactionTo(o); r && r->Exit) (this->*r->Exit)(o);
}

void Character::EnterBuilding(GameObject& o) {
    GameServices* game = Game();
    BuildingSite* site = BuildingSiteOf(&o);
    // A finished tower sells soldiers (a finished bridge is only walked over); an unfinished site
    // takes bricks, or says he has none.
    if (site && site->IsComplete()) {
        if (game && site->SiteKind() == BuildingCounter::Tower)
            game->ManagePanelPurchaseSoldiers(&gameObject(), BuildingSiteObject(&o), true);
        return;
    }
    if (LengthBricks <= 0) {
        if (game) game->ManageFX_Refusal("NOT ENOUGH BRICK !", game->FXTextAnchor());
        if (site) site->Detected(false, &gameObject());
    } else if (site) {
        site->Detected(true, &gameObject());
    }
    if (site && game) game->ShowBuildingBar(site->SiteKind(), true);
}

void Character::ExitBuilding(GameObject& o) {
    BuildingSite* site = BuildingSiteOf(&o);
    if (!site) return;
    GameServices* game = Game();
    if (site->IsComplete()) {
        if (game && site->SiteKind() == BuildingCounter::Tower)
            game->ManagePanelPurchaseSoldiers(&gameObject(), BuildingSiteObject(&o), false);
    } else if (LengthBricks > 0) {
        site->Detected(false, &gameObject());
    }
    if (game) game->ShowBuildingBar(site->SiteKind(), false);
}

void Character::EnterBridge(GameObject& o) {
    if (IslandProgress* bridge = BridgeAbove(&o)) bridge->ShowPanelInfo(true);
}

void Character::ExitBridge(GameObject& o) {
    if (IslandProgress* bridge = BridgeAbove(&o)) bridge->ShowPanelInfo(false);
}

void Character::EnterShelter(GameObject&) {
    // Only the holder is switched; the brick count stays as it is.
    if (GameObject* h = BrickHolder.Get()) h->SetActive(false);
    if (Outline* o = outline_.Get()) o->SetEnabled(true);
}

void Character::ExitShelter(GameObject&) {
    if (GameObject* h = BrickHolder.Get()) h->SetActive(true);
    if (Outline* o = outline_.Get()) o->SetEnabled(false);
}

void Character::EnterTableBrick(GameObject& o) {
    auto* table = o.GetComponentInParent<TableBrick>();
    if (!table || table->LengthBrick <= 0) return;
    DefaultTableBrick = &o;
    table->DischargeBricks(gameObject());
    // Loaded workers waiting at a full table go there again.
    if (GameServices* game = Game()) game->ManageLoggers(LoggerOrder::BricksWareHouseIsEmpty);
    DischargeTableBrick = true;
    Rate = Time().time() + Timer;
}

void Character::LeaveTableBrick(GameObject&) {
    if (DefaultTableBrick) DischargeTableBrick = false;
}

void Character::EnterRewardModel(GameObject& o) {
    if (RewardSite* model = RewardSiteOf(&o)) model->Detected();
}

void Character::OnCollisionEnter(const Collision& contact) {
    GameObject& o = contact.gameObject();
    // Running for his bunker under orders he does not stop to smash a stone on his way.
    if (GoToEscape || !o.CompareTag("Stone")) return;
    StepOutOf(contact);
    StoneDetected(o);
}

void Character::StepOutOf(const Collision& contact) {
    // His walk places him a step at a time, so the step that met the stone may have gone into it.
    // Physics does not push him out (nothing physics does moves him), so he steps back himself,
    // along the ground, to just clear of it.
    if (contact.contactCount() == 0) return;
    const ContactPoint* deepest = &contact.GetContact(0);
    // Separation is negative when the solids overlap, so the smallest value marks the deepest
    // contact.
    for (int i = 1; i < contact.contactCount(); ++i)
        if (contact.GetContact(i).separation < deepest->separation) deepest = &contact.GetContact(i);
    Vec3 away{deepest->normal.x, 0, deepest->normal.z};
    // A nearly vertical normal gives no direction along the ground, and a gap of kStoneGap or more
    // needs no step.
    if (away.SqrLength() < 1e-6f || deepest->separation >= kStoneGap) return;
    Vec3 from = transform().position();
    // Dropping the normal's height shortens it, hence the division by its length. A separation of
    // -0.10 gives a step of 0.15, which leaves the wanted gap of 0.05.
    Vec3 to = from + away * ((kStoneGap - deepest->separation) / away.Length());
    // The step back goes through OnLand too, so that clearing a stone at the shore does not put
    // him in the water.
    transform().SetPosition(OnLand(scene(), from, to));
}

}  // namespace bh
