// Competitors: the rival's economy. A chain of one-shot decisions: each picks a target and sends
// the rival walking; the target calls back (the stone's contact and the swing, the market, the
// plot's purchase, the tower site), and the rival decides again from the stored mission counter.
//
// Sections: start-up and waking | missions | gathering | the brick stack and money |
//           walking and arrivals | war and economy | small helpers

#include "rivals/Competitors.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"

#include "game/BuildingSite.h"
#include "game/CommanderAnimation.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/StoneTarget.h"
#include "rivals/Gathering.h"

namespace bh {

namespace {
// How close to the end of its walk the rival counts as arrived.
constexpr float kArrived = 0.15f;

void SetActive(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}

// The first plot of the island, in list order, that `pred` takes.
template <class Pred>
std::optional<PlotFacts> FirstPlot(const Island& island, Pred pred) {
    for (size_t i = 0; i < island.PlotCount(); ++i)
        if (std::optional<PlotFacts> plot = island.PlotAt(i); plot && pred(*plot)) return plot;
    return std::nullopt;
}

bool Owned(const Store& store, const PlotFacts& plot) {
    return store.GetString(SaveKeys::GroundState(*plot.Name)) == SaveFlags::Unlocked;
}

bool Finished(const Store& store, const PlotFacts& plot) {
    return store.GetString(SaveKeys::StatusBuilding(*plot.Name)) == SaveFlags::Complete;
}
}  // namespace

// ============================== start-up and waking ==============================

void Competitors::FindParts() {
    am_ = &CommanderAnimator(gameObject());
    nma_ = gameObject().GetComponent<NavAgent>();
    rb_ = gameObject().GetComponent<Rigidbody>();
    as_ = gameObject().GetComponent<AudioSource>();
    game_ = FindGameServices(scene());
}

void Competitors::Start() {
    FindParts();
    GetData();
    if (GameServices* game = game_.Get(scene())) PlayerPrincipal = game->Principal();
    if (bh::Island* island = OwnIsland()) Market = island->Market;
    // Where it stands to sell: the market's selling point, or the market itself.
    GameObject* market = Market.Get();
    GameObject* point = market ? market->transform().Find("Selling_Point") : nullptr;
    sellingPoint_ = point ? point : market;
    CheckIsland();
}

void Competitors::ManagePlayerData(int ValueFreeSoldiers, int ValueLimitedGround, int ValueLimitedBuilding,
                                   int ValueCapacityTowers, int ValueSoldierPrice) {
    LimiteGround = ValueLimitedGround;
    LimiteBuilding = ValueLimitedBuilding;
    CapacityTowers = ValueCapacityTowers;
    SoldierPrice = ValueSoldierPrice;
    LimiteSoldiers = LimiteBuilding * CapacityTowers;
    Store* store = SaveStore();
    if (!store || store->HasKey(SaveKeys::FreeSoldiers(Name))) return;
    store->SetInt(SaveKeys::LengthSoldiers(Name), ValueFreeSoldiers);
    store->SetString(SaveKeys::FreeSoldiers(Name), SaveFlags::Done);
}

void Competitors::GetData() {
    Store* store = SaveStore();
    if (!store) return;
    LengthBricks = std::max(0, store->GetInt(SaveKeys::LengthBrick(Name)));
    ShowSlots(0, std::min(LengthBricks, LengthBricksAppear), true);
    LengthSoldiers = store->GetInt(SaveKeys::LengthSoldiers(Name));
    Money = store->GetInt(SaveKeys::RivalMoney(Name));
    if (MeshRenderer* skin = SMR.Get(); skin && Mesh_Material) skin->SetSharedMaterial(Mesh_Material);
}

void Competitors::CheckIsland() {
    ++CheckCount;
    Store* store = SaveStore();
    if (store && store->GetString(SaveKeys::CommanderState(Name)) == SaveFlags::Death) return;
    GameServices* game = game_.Get(scene());
    if (!game) return;
    std::span<const Handle<GameObject>> islands = game->Islands();
    auto own = std::find(islands.begin(), islands.end(), Island);
    const bh::Island* before = nullptr;
    if (own != islands.end() && own != islands.begin())
        if (GameObject* o = (own - 1)->Get()) before = o->GetComponent<bh::Island>();
    if (before && before->OriginalOwner == SaveKeys::Principal) {
        if (InMissions) return;
        SetActive(Model, true);
        Invoke("ManageMissions", 1.0f);
        InMissions = true;
        return;
    }
    GoToBunker();
}

// ============================== missions ==============================

void Competitors::ManageMissions() {
    if (!InMissions) return;
    if (Rigidbody* rb = rb_.Get(); rb && rb->isKinematic()) rb->SetIsKinematic(false);
    if (StartWar) return;
    switch (Stored(SaveKeys::LengthMissions(Name))) {
        case 0:
            BuySoldiers();
            break;
        case 1:
            BuyGround();
            break;
        case 2:
            BuildTower();
            break;
        case 3:
            ChooseMission();
            break;
        case 4:
            Retire();
            break;
        default:
            break;
    }
}

void Competitors::SetMission(int Value) {
    if (Store* store = SaveStore()) store->SetInt(SaveKeys::LengthMissions(Name), Value);
    ManageMissions();
}

void Competitors::ChooseMission() {
    if (Stored(SaveKeys::LengthSoldiers(Name)) < LimiteSoldiers)
        SetMission(0);
    else if (Stored(SaveKeys::LimitedGround(Name)) < LimiteGround)
        SetMission(1);
    else if (Stored(SaveKeys::LimitedBuilding(Name)) < LimiteBuilding)
        SetMission(2);
    else
        Retire();
}

void Competitors::Retire() { GoToBunker(); }

void Competitors::BuySoldiers() {
    Store* store = SaveStore();
    bh::Island* island = OwnIsland();
    if (!store || !island) return;
    const int soldiers = Stored(SaveKeys::LengthSoldiers(Name));
    if (soldiers >= LimiteSoldiers) {
        SetMission(1);
        return;
    }
    std::optional<PlotFacts> withRoom = FirstPlot(*island, [&](const PlotFacts& plot) {
        BuildingSite* site = BuildingSiteOf(plot.Site);
        return plot.Tower && Owned(*store, plot) && Finished(*store, plot) && site &&
               site->StationedSoldiers() < CapacityTowers;
    });
    BuildingSite* tower = withRoom ? BuildingSiteOf(withRoom->Site) : nullptr;
    if (!tower) {
        // No tower with room: more plots first; then the towers still owed (it would otherwise
        // retire beside a half-built site); then done.
        if (Stored(SaveKeys::LimitedGround(Name)) < LimiteGround)
            SetMission(1);
        else if (Stored(SaveKeys::LimitedBuilding(Name)) < LimiteBuilding)
            SetMission(2);
        else
            SetMission(4);
        return;
    }
    // The tower fills in one purchase, never beyond the soldiers the island allows.
    const int missing = std::min(CapacityTowers - tower->StationedSoldiers(), LimiteSoldiers - soldiers);
    const int cost = SoldierPrice * missing;
    if (Money < cost) {
        RaiseMoney(cost);
        return;
    }
    // The soldiers, the tower's fill and the money paid are one purchase.
    store->Group([&] {
        store->SetInt(SaveKeys::LengthSoldiers(Name), soldiers + missing);
        LengthSoldiers = store->GetInt(SaveKeys::LengthSoldiers(Name));
        Money -= cost;
        tower->UpdateCapacity(missing);
        SaveDataMoney();
    });
    ManageMissions();
}

std::optional<PlotFacts> Competitors::PlotOrNextMission(const std::string& CountKey, int Limit,
                                                        bool (*Takes)(const Store&, const PlotFacts&)) {
    Store* store = SaveStore();
    bh::Island* island = OwnIsland();
    if (!store || !island) return std::nullopt;
    const int mission = Stored(SaveKeys::LengthMissions(Name));
    std::optional<PlotFacts> plot;
    if (Stored(CountKey) < Limit) {
        plot = FirstPlot(*island, [&](const PlotFacts& p) { return Takes(*store, p); });
        // None left before the limit: the count stands at it, so the mission is not chosen again.
        if (!plot) store->SetInt(CountKey, Limit);
    }
    if (!plot) SetMission(mission + 1);
    return plot;
}

void Competitors::BuyGround() {
    Available_Building = nullptr;
    std::optional<PlotFacts> plot = PlotOrNextMission(
        SaveKeys::LimitedGround(Name), LimiteGround, [](const Store& store, const PlotFacts& p) {
            return store.GetString(SaveKeys::GroundState(*p.Name)) == SaveFlags::Locked;
        });
    Available_Ground = plot ? plot->Object : nullptr;
    Store* store = SaveStore();
    if (!plot || !plot->Object || !store) return;
    const int price = store->GetInt(SaveKeys::GroundPrice(*plot->Name));
    if (Money >= price) {
        GoToGround = true;
        ManageMovement(*Available_Ground);
    } else {
        RaiseMoney(price);
    }
}

void Competitors::BuildTower() {
    Available_Ground = nullptr;
    // No unfinished tower on a plot it owns before the limit: building is over for good.
    std::optional<PlotFacts> plot = PlotOrNextMission(
        SaveKeys::LimitedBuilding(Name), LimiteBuilding, [](const Store& store, const PlotFacts& p) {
            return p.Tower && BuildingSiteOf(p.Site) && Owned(store, p) && !Finished(store, p);
        });
    Available_Building = plot ? plot->Site : nullptr;
    BuildingSite* site = plot ? BuildingSiteOf(plot->Site) : nullptr;
    if (!site) return;
    const int needed = site->BricksToFinish();
    if (LengthBricks < needed) {
        HowManyRock = needed;
        ManageStones();
    } else {
        GoToBuilding = true;
        ManageMovement(*Available_Building);
    }
}

void Competitors::RaiseMoney(int Price) {
    GameObject* market = Market.Get();
    GameObject* point = sellingPoint_.Get();
    if (market && point && LengthBricks >= Price - Money) {
        GoToMarket = true;
        ManageMovement(*point);
    } else {
        HowManyRock = Price - Money;
        ManageStones();
    }
}

// ============================== gathering ==============================

void Competitors::ManageStones() {
    if (!InMissions) return;
    Available_Stone = nullptr;
    Store* store = SaveStore();
    bh::Island* island = OwnIsland();
    NavAgent* agent = nma_.Get();
    if (!store || !island || !agent) return;
    const Vec3 here = transform().position();
    // The nearest stone a complete path reaches.
    for (GameObject* stone : Gathering::StoneCandidates(*island, *store, here))
        if (Gathering::PathReaches(*agent, here, *stone)) {
            Available_Stone = stone;
            break;
        }
    if (GameObject* stone = Available_Stone.Get()) {
        GoToCraft = true;
        ManageMovement(*stone);
    } else {
        Invoke("ManageStones", 1.0f);
    }
}

void Competitors::OnCollisionEnter(const Collision& contact) {
    GameObject& o = contact.gameObject();
    if (!o.CompareTag("Stone") || !GoToCraft || &o != Available_Stone.Get()) return;
    Stone = &o;
    Move(false);
    Gathering::SwingAt(gameObject(), am_.Get(), o, BrickHolder, BrickUnfollowBody);
}

void Competitors::CrackingStone() {
    // The hammer on the stone, as the player's sounds (its source plays it quieter).
    if (AudioSource* as = as_.Get(); as && !as->isPlaying())
        if (GameServices* game = game_.Get(scene())) game->ManageSound(as, SoundClip::Clip_Rocks);
    if (StoneTarget* stone = StoneTargetOf(Stone.Get())) stone->SmashingStones(gameObject());
    Stone = nullptr;
}

void Competitors::ResetAfterCraft() {
    Gathering::ParkBricks(BrickHolder, BrickFollowBody);
    GoToCraft = false;
    if (LengthBricks < HowManyRock)
        ManageStones();
    else
        ManageMissions();
}

// ============================== the brick stack and money ==============================

void Competitors::ShowSlots(int From, int To, bool Value) {
    Gathering::ShowSlots(ListBrick, From, To, Value);
}

void Competitors::ChargeBrick(int Length) {
    const int total = SaturatingAdd(LengthBricks, Length);
    // The figures shown follow the count, up to LengthBricksAppear.
    ShowSlots(std::min(LengthBricks, LengthBricksAppear), std::min(total, LengthBricksAppear), true);
    LengthBricks = total;
    if (Store* store = SaveStore()) store->SetInt(SaveKeys::LengthBrick(Name), LengthBricks);
}

void Competitors::DischargeBrick(int Length) {
    if (LengthBricks <= 0) return;
    const int total = std::max(0, SaturatingSub(LengthBricks, Length));
    // min(count, LengthBricksAppear) figures stay shown, whatever the size of the load taken.
    ShowSlots(std::min(total, LengthBricksAppear), std::min(LengthBricks, LengthBricksAppear), false);
    LengthBricks = total;
    if (Store* store = SaveStore()) store->SetInt(SaveKeys::LengthBrick(Name), LengthBricks);
}

void Competitors::SellBrick(int Length) {
    if (LengthBricks <= 0) return;
    Money = SaturatingAdd(Money, Length);
    SaveDataMoney();
}

void Competitors::SaveDataMoney() {
    if (Store* store = SaveStore()) store->SetInt(SaveKeys::RivalMoney(Name), Money);
}

// ============================== walking and arrivals ==============================

void Competitors::Move(bool Value) {
    if (!Value) walking_ = false;
    Gathering::Run(am_.Get(), nma_.Get(), Value);
}

void Competitors::ManageMovement(GameObject& Target) {
    Gathering::WalkTo(gameObject(), am_.Get(), nma_.Get(), Target);
    walking_ = true;
}

void Competitors::ManageBuild(bool Value) {
    if (Value)
        Move(false);
    else
        GoToBuilding = false;
    if (Animator* am = am_.Get()) am->SetBool("Build", Value);
}

GameObject* Competitors::WalkTarget() const {
    if (GoToMarket) return Market.Get();
    if (GoToGround) return Available_Ground.Get();
    if (GoToBuilding) return Available_Building.Get();
    if (GoToCraft) return Available_Stone.Get();
    return nullptr;
}

void Competitors::Update() {
    if (!walking_ || !InMissions || StartWar) return;
    NavAgent* agent = nma_.Get();
    if (!agent || !agent->HasDestination() || agent->PathPending() || agent->RemainingDistance() > kArrived)
        return;
    // The walk is over. Whatever it walked to serves it now if its volume did not (it set out
    // from inside it, or it stands at the end of a walk that does not quite reach it).
    walking_ = false;
    GameObject* target = WalkTarget();
    if (GoToBuilding) {
        if (target) EnterSite(*target);
    } else if (GoToCraft) {
        // The stone it walked to went before it got there: the next one.
        GoToCraft = false;
        Move(false);
        ManageStones();
    } else if (target) {
        if (auto* service = target->GetComponentInChildren<RivalService>()) service->ServeRival(gameObject());
        // A market serves at once (a plot takes a few frames); one that did not leaves the rival to
        // decide again rather than stand there.
        if (GoToMarket) {
            GoToMarket = false;
            ManageMissions();
        }
    }
}

void Competitors::OnTriggerEnter(Collider& other) {
    if (GameObject& o = other.gameObject(); o.CompareTag("Building")) EnterSite(o);
}

void Competitors::EnterSite(GameObject& o) {
    if (!GoToBuilding || LengthBricks <= 0) return;
    GameObject* site = BuildingSiteObject(&o);
    BuildingSite* building = BuildingSiteOf(&o);
    if (!building || !site || site != Available_Building.Get() || building->IsComplete()) return;
    Vec3 at = site->transform().position();
    transform().LookAt({at.x, transform().position().y, at.z});
    building->Detected(true, &gameObject());
}

// ============================== war and economy ==============================

void Competitors::StopEconomy() {
    InMissions = false;
    GoToMarket = GoToGround = GoToCraft = GoToBuilding = false;
    Stone = nullptr;
    CancelInvoke("ManageMissions");
    CancelInvoke("ManageStones");
    Move(false);
    if (Animator* am = am_.Get()) am->SetBool("Build", false);
}

void Competitors::UpdateCapacityTowers() {
    Store* store = SaveStore();
    bh::Island* island = OwnIsland();
    if (!store || !island) return;
    int r = Stored(SaveKeys::LengthSoldiers(Name));
    for (size_t i = 0; i < island->PlotCount(); ++i) {
        const std::optional<PlotFacts> plot = island->PlotAt(i);
        if (!plot || !plot->Tower || !Owned(*store, *plot) || !Finished(*store, *plot)) continue;
        BuildingSite* site = BuildingSiteOf(plot->Site);
        if (!site) continue;
        const int placed = std::clamp(r, 0, std::max(0, CapacityTowers));
        if (site->StationedSoldiers() == placed) {
            r -= placed;
            continue;
        }
        site->ResetCapacity();
        if (placed > 0) site->UpdateCapacity(placed);
        r -= placed;
    }
}

void Competitors::ResumeEconomy() {
    InMissions = true;
    SetActive(Model, true);
    Invoke("ManageMissions", 1.0f);
}

// ============================== small helpers ==============================

bh::Island* Competitors::OwnIsland() const { return Island ? Island->GetComponent<bh::Island>() : nullptr; }

Store* Competitors::SaveStore() const { return scene().FindService<Store>(); }

int Competitors::Stored(const std::string& key) const {
    Store* store = SaveStore();
    return store ? store->GetInt(key) : 0;
}

void Competitors::GoToBunker() {
    GoToMarket = GoToGround = GoToCraft = GoToBuilding = false;
    Move(false);
    bh::Island* island = OwnIsland();
    GameObject* bunker = island ? island->Bunker.Get() : nullptr;
    if (bunker) {
        NavAgent* agent = nma_.Get();
        bool on = agent && agent->enabled();
        if (on) agent->SetEnabled(false);
        Vec3 at = bunker->transform().position();
        transform().SetPosition({at.x, transform().position().y, at.z});
        if (on) agent->SetEnabled(true);
    }
    SetActive(Model, false);
}

}  // namespace bh
