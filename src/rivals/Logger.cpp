// Logger: a freed worker.
//
// Sections: start-up and release | orders | missions | gathering | the brick table | war |
//           walking | small helpers

#include "rivals/Logger.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"

#include "game/Arrival.h"
#include "game/CommanderAnimation.h"
#include "game/Commanders.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/StoneTarget.h"
#include "rivals/Gathering.h"

namespace bh {

namespace {
// The worker's own stream: from the scene's seed and its key name, so that a run with a given
// seed draws the same stones for it whatever else draws.
uint64_t StreamSeed(uint64_t sceneSeed, const std::string& name, int index) {
    uint64_t h = 1469598103934665603ull ^ sceneSeed;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return (h ^ static_cast<uint64_t>(index)) * 1099511628211ull;
}
}  // namespace

// ============================== start-up and release ==============================

void Logger::FindParts() {
    am_ = &CommanderAnimator(gameObject());
    nma_ = gameObject().GetComponent<NavAgent>();
    rb_ = gameObject().GetComponent<Rigidbody>();
    game_ = FindGameServices(scene());
}

void Logger::SetPrisoner(std::string Group, int ValueIndex) {
    Name = std::move(Group);
    Index = ValueIndex;
}

bool Logger::IsFree() const {
    Store* store = SaveStore();
    return store && store->GetString(SaveKeys::LoggerFree(Name)) == SaveFlags::Done;
}

void Logger::Start() {
    FindParts();
    random_.Seed(StreamSeed(scene().seed(), Name, Index));
    if (Store* store = SaveStore()) {
        const std::string own = SaveKeys::LoggerLengthBrick(Name, Index);
        const std::string shared = SaveKeys::LoggerLengthBrick(Name);
        if (store->HasKey(own)) {
            LengthBricks = std::max(0, store->GetInt(own));
        } else if (store->GetInt(shared) > 0) {
            // A save from before each worker kept its own load: the first to start takes the
            // group's, so that a restart mints no bricks.
            store->Group([&] {
                LengthBricks = store->GetInt(shared);
                store->SetInt(own, LengthBricks);
                store->SetInt(shared, 0);
            });
        }
        ShowSlots(0, std::min(LengthBricks, LengthBricksAppear), true);
    }
    if (const auto player = FindCommander(scene(), SaveKeys::Principal))
        if (MeshRenderer* skin = SMR.Get(); skin && player->Mesh_Material && *player->Mesh_Material)
            skin->SetSharedMaterial(player->Mesh_Material->Get());
    // A prisoner stands where its prison put it: its agent would take it out through the walls.
    NavAgent* agent = nma_.Get();
    if (!IsFree()) {
        if (agent) agent->SetEnabled(false);
        return;
    }
    Island = NewestIsland();
    if (bh::Island* island = OwnIsland(); island && island->Point_Competitors)
        Place(island->Point_Competitors->transform().position());
    if (agent) agent->SetEnabled(true);
    ManageMission(1);
}

void Logger::ReleaseHim(Handle<GameObject> ObjectIsland) {
    Island = ObjectIsland;
    if (Store* store = SaveStore()) store->SetString(SaveKeys::LoggerFree(Name), SaveFlags::Done);
    if (NavAgent* agent = nma_.Get()) agent->SetEnabled(true);
    ManageMission(0);
}

// ============================== orders ==============================

void Logger::Order(LoggerOrder Type) {
    switch (Type) {
        case LoggerOrder::Escape:
            Escape();
            break;
        case LoggerOrder::Mission:
            ManageMission(10);
            break;
        case LoggerOrder::BricksWareHouseIsEmpty:
            BricksWareHouseIsEmpty();
            break;
    }
}

// ============================== missions ==============================

void Logger::ManageMission(float Delay) {
    // One mission pending at a time: several orders after one war start one mission.
    CancelInvoke("ManageMission");
    Invoke("ManageMission", std::max(0.0f, Delay));
}

void Logger::RunMission() {
    Store* store = SaveStore();
    if (!store || !IsFree() || store->GetInt(SaveKeys::StartWar) != 0) return;
    CancelInvoke("ManageStones");
    GoEscape = StopMove = WaitAtBunker = false;
    // Always on to the newest island of the player's; one it has not walked to yet it is placed
    // on, at its point, as at start-up (a walk across the chain may never arrive).
    GameObject* newest = NewestIsland();
    if (newest && newest != Island.Get()) {
        Island = newest;
        if (bh::Island* island = OwnIsland(); island && island->Point_Competitors)
            Place(island->Point_Competitors->transform().position());
    }
    if (LengthBricks < BrickCanCollect)
        ManageStones();
    else
        ManageBricksWareHouse();
    if (Rigidbody* rb = rb_.Get(); rb && rb->isKinematic()) rb->SetIsKinematic(false);
}

// ============================== gathering ==============================

void Logger::ManageStones() {
    CancelInvoke("ManageStones");
    if (GoEscape) return;
    Available_Stone = nullptr;
    Store* store = SaveStore();
    bh::Island* island = OwnIsland();
    NavAgent* agent = nma_.Get();
    if (store && island && agent && agent->isActiveAndEnabled()) {
        const Vec3 here = transform().position();
        std::vector<GameObject*> reachable;
        for (GameObject* stone : Gathering::StoneCandidates(*island, *store, here))
            if (Gathering::PathReaches(*agent, here, *stone)) reachable.push_back(stone);
        if (!reachable.empty())
            Available_Stone =
                reachable[static_cast<size_t>(random_.Range(0, static_cast<int>(reachable.size())))];
    }
    if (GameObject* stone = Available_Stone.Get()) {
        GoToCraft = true;
        ManageMovement(*stone);
    } else {
        Invoke("ManageStones", 1.0f);
    }
}

void Logger::OnCollisionEnter(const Collision& contact) {
    GameObject& o = contact.gameObject();
    if (!o.CompareTag("Stone") || !GoToCraft || GoEscape || &o != Available_Stone.Get()) return;
    Stone = &o;
    Move(false);
    StopMove = true;
    Gathering::SwingAt(gameObject(), am_.Get(), o, BrickHolder, BrickUnfollowBody);
}

void Logger::CrackingStone() {
    // A swing still under way when the war sends him to his bunker smashes nothing.
    if (GoEscape) {
        Stone = nullptr;
        return;
    }
    if (StoneTarget* stone = StoneTargetOf(Stone.Get())) stone->SmashingStones(gameObject());
    Stone = nullptr;
}

void Logger::ResetAfterCraft() {
    Gathering::ParkBricks(BrickHolder, BrickFollowBody);
    StopMove = GoToCraft = false;
    if (GoEscape) return;
    if (LengthBricks < BrickCanCollect)
        ManageStones();
    else
        ManageMission(0);
}

void Logger::ChargeBrick(int Length) {
    const int total = SaturatingAdd(LengthBricks, Length);
    ShowSlots(std::min(LengthBricks, LengthBricksAppear), std::min(total, LengthBricksAppear), true);
    LengthBricks = total;
    SaveBricks();
}

// ============================== the brick table ==============================

BrickStock* Logger::Table() const {
    GameServices* game = game_.Get();
    if (!game) return nullptr;
    std::span<const Handle<GameObject>> islands = game->Islands();
    for (auto it = islands.rbegin(); it != islands.rend(); ++it) {
        auto* island = it->Get() ? (*it)->GetComponent<bh::Island>() : nullptr;
        if (!island || island->OriginalOwner != SaveKeys::Principal) continue;
        if (BrickStock* table = BrickStockOf(island->TableBrick.Get())) return table;
    }
    return nullptr;
}

void Logger::ManageBricksWareHouse() {
    BrickStock* table = Table();
    if (!table) {
        // No island of his has a table: it waits at its bunker, loaded, until the next mission.
        bh::Island* island = OwnIsland();
        GameObject* bunker = island ? island->Bunker.Get() : nullptr;
        WaitAtBunker = true;
        if (bunker)
            ManageMovement(*bunker);
        else
            Move(false);
        return;
    }
    if (table->Stock() >= table->Capacity()) {
        // A full table: it stands until the player empties it.
        Move(false);
        return;
    }
    GoToBricksWareHouse = true;
    ManageMovement(*table->DischargePoint());
}

void Logger::ArriveAtTable() {
    if (!GoToBricksWareHouse || GoEscape) return;
    GoToBricksWareHouse = false;
    BrickStock* table = Table();
    Move(false);
    if (!table || table->Stock() >= table->Capacity()) return;
    if (table->PlacesShown() < table->Places()) {
        Discharge = true;
        Rate = Time().time();
        Vec3 at = table->DischargePoint()->transform().position();
        scene().tweens().Move(gameObject(), {at.x, transform().position().y, at.z}, 0.5f);
    } else {
        DischargeBrick(std::min(LengthBricks, table->Capacity() - table->Stock()), false);
        ManageMission(0);
    }
}

void Logger::DischargeBrick(int Length, bool Count) {
    BrickStock* table = Table();
    const bool full = !table || table->Stock() >= table->Capacity();
    if (Count && (full || LengthBricks <= 0)) {
        Discharge = false;
        ManageMission(0);
        return;
    }
    if (LengthBricks <= 0 || !table) return;
    const int taken = table->ChargeBricks(gameObject(), std::min(Length, LengthBricks));
    if (taken <= 0) return;
    const int total = LengthBricks - taken;
    // min(count, shown) figures stay shown, as on a rival's back.
    ShowSlots(std::min(total, LengthBricksAppear), std::min(LengthBricks, LengthBricksAppear), false);
    LengthBricks = total;
    SaveBricks();
}

void Logger::BricksWareHouseIsEmpty() {
    if (!IsFree() || LengthBricks < BrickCanCollect || GoEscape) return;
    if (Rigidbody* rb = rb_.Get()) rb->SetIsKinematic(true);
    ManageMission(0);
}

// ============================== war ==============================

void Logger::Escape() {
    if (!IsFree()) return;
    if (Rigidbody* rb = rb_.Get()) rb->SetIsKinematic(true);
    CancelInvoke("ManageMission");
    CancelInvoke("ManageStones");
    Discharge = GoToCraft = GoToBricksWareHouse = WaitAtBunker = false;
    StopMove = GoEscape = true;
    Gathering::ParkBricks(BrickHolder, BrickFollowBody);
    bh::Island* island = OwnIsland();
    if (GameObject* bunker = island ? island->Bunker.Get() : nullptr)
        ManageMovement(*bunker);
    else
        Move(false);
    if (Rigidbody* rb = rb_.Get()) rb->SetIsKinematic(false);
}

void Logger::OnTriggerEnter(Collider& other) {
    GameObject& o = other.gameObject();
    if (GoEscape && o.CompareTag("Bunker")) {
        EnterBunker(o);
    } else if (GoToBricksWareHouse && !GoEscape && o.CompareTag("TableBrick")) {
        BrickStock* table = Table();
        if (table && BrickStockOf(&o) == table) ArriveAtTable();
    }
}

void Logger::EnterBunker(GameObject& bunker) {
    GoEscape = WaitAtBunker = false;
    Move(false);
    // Inside, at its own height (the bunker's floor may not be at 0).
    Vec3 at = bunker.transform().position();
    Place({at.x, transform().position().y, at.z});
}

// ============================== walking ==============================

void Logger::Move(bool Value) {
    if (!Value) walking_ = false;
    Gathering::Run(am_.Get(), nma_.Get(), Value);
}

void Logger::ManageMovement(GameObject& Target) {
    Gathering::WalkTo(gameObject(), am_.Get(), nma_.Get(), Target);
    walking_ = true;
    walkTarget_ = &Target;
    walkSince_ = Time().time();
}

void Logger::Update() {
    if (Discharge && Time().time() >= Rate) {
        DischargeBrick(1, true);
        Rate = Time().time() + Timer;
    }
    // The stone it walks to was smashed by someone else meanwhile: another one at once.
    if (!StopMove && GoToCraft) {
        StoneTarget* stone = StoneTargetOf(Available_Stone.Get());
        if (!stone || stone->IsSmashed()) {
            GoToCraft = false;
            Move(false);
            ManageStones();
            return;
        }
    }
    if (!walking_) return;
    if (!Arrived(gameObject(), walkTarget_.Get(), nma_.Get(), walkSince_, Time().time())) return;
    // The walk is over without the volume's own word (it set out inside it, or the path stops
    // short of it): what it walked to serves it now.
    walking_ = false;
    GameObject* target = walkTarget_.Get();
    if (GoEscape) {
        if (target) EnterBunker(*target);
    } else if (GoToBricksWareHouse) {
        ArriveAtTable();
    } else if (GoToCraft && !StopMove) {
        GoToCraft = false;
        Move(false);
        ManageStones();
    } else {
        Move(false);
    }
}

// ============================== small helpers ==============================

Store* Logger::SaveStore() const { return scene().FindService<Store>(); }

bh::Island* Logger::OwnIsland() const { return Island ? Island->GetComponent<bh::Island>() : nullptr; }

GameObject* Logger::NewestIsland() const {
    GameServices* game = game_.Get();
    if (!game) return nullptr;
    GameObject* newest = nullptr;
    for (const Handle<GameObject>& h : game->Islands())
        if (auto* island = h ? h->GetComponent<bh::Island>() : nullptr;
            island && island->OriginalOwner == SaveKeys::Principal)
            newest = h.Get();
    return newest;
}

void Logger::Place(Vec3 p) {
    NavAgent* agent = nma_.Get();
    const bool on = agent && agent->enabled();
    if (on) agent->SetEnabled(false);
    transform().SetPosition(p);
    if (on) agent->SetEnabled(true);
}

void Logger::ShowSlots(int From, int To, bool Value) { Gathering::ShowSlots(ListBrick, From, To, Value); }

void Logger::SaveBricks() {
    if (Store* store = SaveStore()) store->SetInt(SaveKeys::LoggerLengthBrick(Name, Index), LengthBricks);
}

}  // namespace bh
