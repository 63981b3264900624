// Competitors: the rival's side of a war. The war flow (war/WarFlow.cpp) decides;
// the rival brings out its defenders, pairs them, fights in person and takes the result.
//
// Sections: the start | pairing and fighting | the result | the revenge

#include <array>
#include <cmath>
#include <limits>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"
#include "platform/time/Time.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"
#include "game/Island.h"
#include "game/IslandTowers.h"
#include "game/SaveKeys.h"
#include "game/VehicleScenarios.h"
#include "rivals/Competitors.h"
#include "war/Bridge.h"
#include "war/EnemySoldiers.h"
#include "war/PrincipalSoldiers.h"
#include "war/SoldierLook.h"

namespace bh {

namespace {
Store* StoreOf(const Component& c) { return c.scene().FindService<Store>(); }

void SetActive(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}

// The one place a defender is made: its template at the bunker, unrotated, its captain the rival.
GameObject* SpawnDefender(Scene& scene, const GameObject& Template, Vec3 At, GameObject& Rival) {
    GameObject& o = scene.Instantiate(Template, At, Quat::Identity());
    if (auto* defender = o.GetComponent<EnemySoldiers>()) defender->Captain = &Rival;
    return &o;
}

// The rival's bodyguards keep these distances beyond the first one's.
constexpr float kGuardOffsets[] = {0, 0.2f, 0.4f};
// The rival walks at the soldier it chose at this speed (a soldier runs at 6).
constexpr float kChaseSpeed = 5;
// Back at its bunker within this (planar), or when its path ends, or after this long.
constexpr float kAtBunker = 0.1f;
constexpr float kWalkGiveUp = 30;
}  // namespace

NavAgent* Competitors::WarAgent() {
    // Its own walking agent, held since its start; a rival made without one gets one here.
    if (NavAgent* agent = nma_.Get()) return agent;
    NavAgent* agent = &soldier::EnsureAgent(gameObject(), kChaseSpeed);
    nma_ = agent;
    return agent;
}

void Competitors::AnimationClip(std::string_view Clip, bool Value) {
    if (auto* am = gameObject().GetComponent<Animator>()) am->SetBool(Clip, Value);
}

// ============================== the start ==============================

void Competitors::FreezeAllAction() {
    StopEconomy();
    StartWar = true;
    GoToSoldier = false;
    IsFight = false;
    SetActive(Model, true);
    // At war it carries nothing: no brick stack, no bag, no hammer, whether it fights, pushes or
    // drives (they come back with its economy).
    SetActive(BrickHolder, false);
    SetActive(CarryBag, false);
    SetActive(Hammer, false);
    AnimationClip("Build", false);
    AnimationClip("Run", false);
    soldier::StopAgent(WarAgent());
}

void Competitors::ManageWarArrangement() {
    FreezeAllAction();
    Chasing = false;  // a chase of an earlier war ended with it
    DestroySoldiers(0);
    ListSoldiers.clear();
    Store* store = StoreOf(*this);
    LengthSoldiers = store ? store->GetInt(SaveKeys::LengthSoldiers(Name)) : 0;
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    GameObject* bunker = island ? island->Bunker.Get() : nullptr;
    Vec3 at = bunker ? bunker->transform().position() : transform().position();
    for (int k = 0; k < LengthSoldiers; ++k)
        if (GameObject* t = Soldiers.Get())
            ListSoldiers.push_back(SpawnDefender(scene(), *t, at, gameObject()));
    // The agent is off: the rival is placed by hand, and joins the mesh there when it walks.
    transform().SetPosition(at);
}

// ============================== pairing and fighting ==============================

void Competitors::ManageSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers) {
    size_t guards = 0;
    for (size_t i = 0; i < ListSoldiers.size(); ++i) {
        auto* defender = ListSoldiers[i] ? ListSoldiers[i]->GetComponent<EnemySoldiers>() : nullptr;
        if (!defender) continue;
        if (i < PlayerSoldiers.size()) {
            defender->StartRoutine(defender->ManageDirection("Enemy", PlayerSoldiers[i]));
        } else if (guards < std::size(kGuardOffsets)) {
            defender->OffSetDistanceCaptain = kGuardOffsets[guards++];
            defender->StartRoutine(defender->ManageDirection("Captain", &gameObject()));
        }
    }
    SearchSoldiers(PlayerSoldiers);
}

void Competitors::SearchSoldiers(std::span<const Handle<GameObject>> PlayerSoldiers) {
    AnimationClip("Run", false);
    AnimationClip("Boxing", false);
    SoldiersEnemy = {};
    PrincipalSoldiers* chosen = nullptr;
    float best = std::numeric_limits<float>::infinity();
    const Vec3 here = transform().position();
    for (const Handle<GameObject>& h : PlayerSoldiers) {
        GameObject* s = h.Get();
        auto* soldier = s ? s->GetComponent<PrincipalSoldiers>() : nullptr;
        if (!soldier || soldier->Types != PrincipalSoldiers::Type::Enemy || soldier->IsDeath) continue;
        const float d = PlanarDistance(here, s->transform().position());
        if (d < best) best = d, chosen = soldier;
    }
    GoToSoldier = chosen != nullptr;
    if (chosen) {
        SoldiersEnemy = &chosen->gameObject();
        if (!Chasing) StartRoutine(ChaseSoldier());
        // It leaves its duel (its defender vanishes, no count changes) and comes for the rival.
        chosen->StartRoutine(chosen->ManageDirection("Captain", &gameObject(), Vec3{}));
    }
    IsFight = false;
}

void Competitors::ManageFightWithSoldier(GameObject* Soldier) {
    GoToSoldier = false;
    IsFight = true;
    AnimationClip("Run", false);
    AnimationClip("Boxing", true);
    soldier::Face(gameObject(), Soldier);
    soldier::StopAgent(gameObject().GetComponent<NavAgent>());
}

// The chase runs as a routine of the war, not in the per-frame step (which the economy serves).
Routine Competitors::ChaseSoldier() {
    Chasing = true;
    while (StartWar && GoToSoldier) {
        ManageChase();
        co_await NextFrame();
    }
    Chasing = false;
}

void Competitors::ManageChase() {
    GameObject* target = SoldiersEnemy.Get();
    if (!target) {
        GoToSoldier = false;
        return;
    }
    // The rival stands until the soldier it chose is on the bridge.
    auto* soldier = target->GetComponent<PrincipalSoldiers>();
    if (!soldier || !soldier->CheckBridge) return;
    if (GameServices* game = FindGameServices(scene()).Get())
        if (AudioSource* source = game->SoundSource()) {
            // The marching steps give way to the battle.
            if (!source->Clip.empty()) {
                source->Clip.clear();
                source->SetLoop(false);
                source->Stop();
            }
            if (!source->isPlaying()) game->ManageSound(source, SoundClip::Clip_Batle);
        }
    AnimationClip("Run", true);
    soldier::WalkTo(WarAgent(), gameObject(), target);
}

// ============================== the result ==============================

void Competitors::CompetitorWinWar(const bh::Island& Launch, std::string_view BridgeSite) {
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        StartRoutine(camera->Frame(CameraKind::Competitor, gameObject()));
    Store* store = StoreOf(*this);
    if (!store) return;
    store->Group([&] {
        store->SetInt(SaveKeys::LengthSoldiers(Name), LengthSoldiers);
        // Its towers hold what it has left, so it buys back what it lost.
        UpdateCapacityTowers();
        for (size_t i = 0; i < Launch.PlotCount(); ++i) {
            std::optional<PlotFacts> plot = Launch.PlotAt(i);
            if (!plot || !plot->Tower) continue;
            const std::string& name = *plot->Name;
            if (store->GetString(SaveKeys::GroundState(name)) != SaveFlags::Unlocked ||
                store->GetString(SaveKeys::StatusBuilding(name)) != SaveFlags::Complete)
                continue;
            store->SetInt(SaveKeys::LengthBricksBuilding(name), 0);
            store->SetString(SaveKeys::StatusBuilding(name), "");
        }
        if (!BridgeSite.empty()) {
            store->SetInt(SaveKeys::LengthBricksBuilding(BridgeSite), 0);
            store->SetString(SaveKeys::StatusBuilding(BridgeSite), "");
        }
    });
    // Back to the bunker; the revenge starts there.
    GoToSoldier = false;
    IsFight = false;
    launchIsland_ = &Launch.gameObject();
    auto* bridge = Launch.Bridge ? Launch.Bridge->GetComponent<bh::Bridge>() : nullptr;
    Bridge = bridge ? &bridge->gameObject() : nullptr;
    bridgeHead_ = bridge ? bridge->Point_Competitors : Handle<GameObject>{};
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    DefaultBunker = island ? island->Bunker : Handle<GameObject>{};
    AnimationClip("Boxing", false);
    AnimationClip("Run", true);
    if (GameObject* bunker = DefaultBunker.Get()) soldier::WalkTo(WarAgent(), gameObject(), bunker);
    bunkerWalkStarted_ = Time().time();
    ReturnToBunker = true;
    StartRoutine(WalkBackToBunker());
}

// ============================== the revenge ==============================

Routine Competitors::WalkBackToBunker() {
    while (ReturnToBunker) {
        co_await NextFrame();
        if (bh::Arrived(gameObject(), DefaultBunker.Get(), nma_.Get(), bunkerWalkStarted_, Time().time(),
                        {.Within = kAtBunker, .GiveUp = kWalkGiveUp}))
            ArriveAtBunker();
    }
}

void Competitors::ArriveAtBunker() {
    ReturnToBunker = false;
    AnimationClip("Run", false);
    soldier::StopAgent(nma_.Get());
    DestroySoldiers(0.9f);
    Store* store = StoreOf(*this);
    StartRoutine(TypeOfRevenge(1, store ? store->GetInt(SaveKeys::AttackScenario) : 0));
}

Routine Competitors::TypeOfRevenge(float Timer, int Value) {
    co_await Seconds(Timer);
    // One cycle for all rivals (the scenario table's attack rows). A value an edited save put
    // out of 0..3 reads modulo 4, so the rival never stays at its bunker.
    const VehicleScenario* row = FindScenario(ScenarioKey::Attack, ((Value % 4) + 4) % 4);
    Store* store = StoreOf(*this);
    GameServices* game = FindGameServices(scene()).Get();
    const std::array<Handle<GameObject>, 4> templates = {Cannon, Jeep, Tank, FighterAircraft};
    // The vehicle seats its captain (Ride) as it takes its orders.
    GameObject* vehicle = row && store
                              ? LaunchScenario(scene(), *store, *row, templates, transform().position(),
                                               {.Captain = &gameObject(),
                                                .PlayerPrincipal = game ? game->Principal() : nullptr,
                                                .Bunker = DefaultBunker,
                                                .Bridge = Bridge,
                                                .BridgeHead = bridgeHead_,
                                                .LaunchIsland = launchIsland_})
                              : nullptr;
    DefaultVehicle = vehicle;
    if (!vehicle || !vehicle->GetComponent<ScenarioVehicle>()) {
        // A level without that vehicle: the bridge still goes and the rival still resumes.
        if (vehicle) scene().Destroy(vehicle);
        ManageExplodeBridge();
        FinishedWar();
    }
}

void Competitors::Ride(GameObject* Seat, bool Shown) {
    SetActive(Model, Shown);
    if (!Seat) return;
    transform().SetPosition(Seat->transform().position());
    transform().SetParent(Seat);
    transform().SetLocalRotation(Quat::Identity());
}

void Competitors::ManageExplodeBridge() {
    // Its soldiers (already gone in the usual course) go back to its first standing tower.
    GameObject* home = nullptr;
    if (auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr; island && StoreOf(*this))
        if (std::vector<PlotFacts> towers = FinishedTowers(*island, *StoreOf(*this)); !towers.empty())
            home = towers.front().Object;
    for (auto& s : ListSoldiers)
        if (auto* soldier = s ? s->GetComponent<EnemySoldiers>() : nullptr; soldier && home)
            soldier->FinishWar(home);
    if (GameServices* game = FindGameServices(scene()).Get()) game->FinishedWar("Lose");
    if (auto* bridge = Bridge ? Bridge->GetComponent<bh::Bridge>() : nullptr) bridge->ExplodeBridge();
}

void Competitors::CompetitorLoseWar(std::string_view Value) {
    if (Store* store = StoreOf(*this)) {
        store->Group([&] {
            store->SetString(SaveKeys::CommanderState(Name), SaveFlags::Death);
            store->SetInt(SaveKeys::LengthSoldiers(Name), LengthSoldiers);
        });
    }
    DestroySoldiers(0);
    StartWar = false;
    GoToSoldier = false;
    IsFight = false;
    if (Value != "Destroy" && ManageEscape(Value)) return;
    GameServices* game = FindGameServices(scene()).Get();
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        StartRoutine(camera->Frame(CameraKind::Character, {}, {.Delay = 2}));
    if (game) game->FinishedWar("Win");
    // It falls and lies there until it is gone, 3 s later.
    AnimationClip("Boxing", false);
    AnimationClip("Death", true);
    scene().Destroy(&gameObject(), 3.0f);
    if (game) game->ManageCompetitors();
}

void Competitors::FinishedWar() {
    StartWar = false;
    GoToSoldier = false;
    IsFight = false;
    ReturnToBunker = false;
    DefaultVehicle = {};
    if (transform().parent()) transform().SetParent(nullptr);
    transform().SetLocalRotation(Quat::Identity());
    SetActive(Model, true);
    SetActive(BrickHolder, true);
    SetActive(CarryBag, true);
    SetActive(Hammer, true);
    if (Store* store = StoreOf(*this)) store->SetInt(SaveKeys::LengthMissions(Name), 0);
    ResumeEconomy();
    DestroySoldiers(0);
}

void Competitors::DestroySoldiers(float Delay) {
    for (auto& s : ListSoldiers)
        if (GameObject* o = s.Get()) scene().Destroy(o, Delay);
    if (Delay <= 0) ListSoldiers.clear();
}

}  // namespace bh
