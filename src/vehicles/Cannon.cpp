// The cannon: pushed to the bridge, aims and fires at each tower, pushed home.
//
// Sections: start | the tower search | every frame | firing | the bridge and home

#include "vehicles/Cannon.h"

#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"

#include "game/CameraRequests.h"
#include "game/Island.h"

namespace bh {

namespace {
constexpr float kBarrelTurn = 2;   // the barrel's turn factor per second
constexpr float kWheelSpin = 150;  // degrees per second while pushed
constexpr float kBlastDelay = 1;   // from the bridge's far end to the blast

Vec3 At(const GameObject& o) { return o.transform().position(); }
}  // namespace

// ============================== start ==============================

NavAgent* Cannon::Agent() { return gameObject().GetComponent<NavAgent>(); }

// Shows or ends the captain's pushing pose; without a captain it does nothing, and the cannon goes
// on alone.
void Cannon::Pushing(bool Value) {
    if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain)) captain->AnimationClip("Pushing", Value);
}

void Cannon::SetData(const VehicleOrders& Data) {
    // Kept first, because Pushing and each later leg read the captain, the bridge and the bunker
    // from here.
    data_ = Data;
    vehicle::Paint(Mesh, data_.Captain.Get());
    // Its rival stands behind it to push, shown.
    if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain)) captain->Ride(Point_Captain.Get(), true);
    // The player runs for his bunker the moment it comes.
    vehicle::SendToBunker(data_);
    Pushing(true);
    GameObject* bridge = data_.Bridge.Get();
    // The three walks share trip_, each replacing the last, so only one of the GoTo flags may be
    // up at a time.
    trip_ = vehicle::Drive(Agent(), gameObject(), bridge, 0.1f, Time().time(), GiveUp);
    GoToBridge = true;
}

// ============================== the tower search ==============================

Routine Cannon::ManageCalculeEnemyTower(float Timer) {
    // The plots are listed once, at the first search, and NextTower walks along that list. With
    // two towers the searches take plots 0 and 1, and the third leaves the bridge. Without an
    // island or a standing tower the first search leaves at once.
    co_await Seconds(Timer);
    if (ListTowers.empty())
        if (auto* island = data_.LaunchIsland ? data_.LaunchIsland->GetComponent<Island>() : nullptr)
            ListTowers = StandingTowerPlots(*island);
    if (NextTower < static_cast<int>(ListTowers.size())) {
        Target = ListTowers[static_cast<size_t>(NextTower++)];
        LookToTarget = true;
        // Each tower gets its own AimGiveUp, counted from here.
        aimStarted_ = Time().time();
        Pushing(true);
        co_return;
    }
    QuitBridge();
}

// ============================== every frame ==============================

void Cannon::Update() {
    const float now = Time().time();
    const Vec3 here = At(gameObject());
    NavAgent* agent = Agent();
    // Aiming comes before the walks and returns early, so the wheels stand still while the barrel
    // turns.
    if (LookToTarget) {
        GameObject* target = Target.Get();
        GameObject* gun = Gun.Get();
        if (!target || !gun || vehicle::FlatAim(*gun, At(*target)) >= AimDot ||
            now - aimStarted_ >= AimGiveUp) {
            // Four cases end the aiming: the target is gone, there is no barrel, the aim is close
            // enough, or the time is up. ShotMissile clears LookToTarget, so this happens once per
            // search.
            ShotMissile();
            Pushing(false);
        }
        if (target && gun) vehicle::TurnFlatToward(*gun, At(*target), kBarrelTurn * Time().deltaTime());
        return;
    }
    bool pushed = false;
    if (GoToBunker) {
        pushed = true;
        if (vehicle::Over(trip_, gameObject(), agent, now)) FinishedWar();
    } else if (GoToBridge) {
        pushed = true;
        if (vehicle::Over(trip_, gameObject(), agent, now)) {
            GoToBridge = false;
            Pushing(false);
            // Drops what is left of the path, so that the agent doesn't creep on while the cannon
            // aims.
            if (agent) agent->ResetPath();
            SearchNextTower(0);
        }
    } else if (GoToPointBridge) {
        pushed = true;
        if (vehicle::Over(trip_, gameObject(), agent, now)) {
            GoToPointBridge = false;
            ReturnToBunker();
            // Invoke finds the method by this name, which must match the entry in Operations().
            // The cannon is already on its way home while the delay runs.
            Invoke("ExplodeBridge", kBlastDelay);
        }
    }
    // Only a walk turns the wheels: at 150 degrees per second, one full turn takes 2.4 s.
    if (pushed)
        for (const Handle<GameObject>& w : Wheels)
            if (GameObject* wheel = w.Get())
                wheel->transform().Rotate({kWheelSpin * Time().deltaTime(), 0, 0});
}

// ============================== firing ==============================

void Cannon::ShotMissile() {
    LookToTarget = false;
    if (NavAgent* agent = Agent()) agent->ResetPath();
    GameObject* from = Point_Shot ? Point_Shot.Get() : &gameObject();
    // DefaultCannon ties the missile to this cannon, whose next search follows from the hit. Until
    // then no flag is up and Update does nothing.
    bh::Missile* missile = Target ? LaunchMissile(scene(), Missile, At(*from), from->transform().rotation(),
                                                  {.Target = Target,
                                                   .Captain = data_.Captain,
                                                   .DefaultCannon = &gameObject(),
                                                   .TypeTarget = "Tower"})
                                  : nullptr;
    // Counts each try, also one that launched nothing.
    ++shots_;
    if (!missile) {
        SearchNextTower(2);  // nothing will hit: it aims on by itself
        return;
    }
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        StartRoutine(
            camera->Frame(CameraKind::Missile, missile->gameObject(),
                          {.Follow = false, .Look = true, .SpeedLook = 3, .Offset = Vec3{0, 2, -10}}));
}

// ============================== the bridge and home ==============================

void Cannon::QuitBridge() {
    Pushing(true);
    // Without a bridge head the walk goes to the bridge itself, so that the leg still has an end
    // and the blast still follows.
    GameObject* head = data_.BridgeHead ? data_.BridgeHead.Get() : data_.Bridge.Get();
    trip_ = vehicle::Drive(Agent(), gameObject(), head, 0.1f, Time().time(), GiveUp);
    // The mine is laid as the cannon sets off, not when it arrives; the handle is kept so that
    // ExplodeBridge can remove it.
    if (GameObject* bridge = data_.Bridge.Get())
        if (GameObject* mine = LandMine.Get())
            DefaultLandMine = &scene().Instantiate(*mine, At(*bridge), Quat::Identity());
    GoToPointBridge = true;
}

void Cannon::ReturnToBunker() {
    GoToBunker = true;
    Pushing(true);
    GameObject* bunker = data_.Bunker.Get();
    trip_ = vehicle::Drive(Agent(), gameObject(), bunker, 0.25f, Time().time(), GiveUp);
}

// The captain blows the bridge; the mine is only for show and goes at the same moment.
void Cannon::ExplodeBridge() {
    if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain)) captain->ManageExplodeBridge();
    if (GameObject* mine = DefaultLandMine.Get()) scene().Destroy(mine);
}

void Cannon::FinishedWar() {
    GoToBunker = false;
    Pushing(false);
    // Its rival steps off before the cannon goes, or he would go with it.
    if (GameObject* c = data_.Captain.Get(); c && c->transform().IsChildOf(gameObject()))
        c->transform().SetParent(nullptr);
    // The captain hears of the end before the cannon is destroyed, while data_ can still be read.
    if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain)) captain->FinishedWar();
    scene().Destroy(&gameObject());
}

}  // namespace bh
