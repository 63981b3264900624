// The tank and the jeep: one design, its differences in one table.
//
// Sections: the two styles | start | the tower search | every frame | firing | the bridge and home

#include "vehicles/Tank.h"

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Colliders.h"

#include "game/CameraRequests.h"
#include "game/Commanders.h"
#include "game/Island.h"

namespace bh {

// ============================== the two styles ==============================

namespace {
struct Style {
    bool WaitsForHit;         // stands after each shot until its missile's hit asks for the next tower
    bool SpinsWheels;         // its wheels turn while it drives
    bool DriverPose;          // the captain's "Driving" pose while it is out
    bool CarriesCaptain;      // the captain rides inside it (hidden)
    const char* ShotTrigger;  // its animation trigger at each shot, or none
};
constexpr Style kStyles[] = {
    /* Tank */ {false, false, false, true, "Tank_Shot"},
    /* Jeep */ {true, true, true, false, nullptr},
};
const Style& StyleOf(Tank::Type t) { return kStyles[t == Tank::Type::Jeep ? 1 : 0]; }

constexpr float kWheelSpin = 500;   // degrees per second
constexpr float kTurretTurn = 4;    // turret's turn factor per second
constexpr float kMineReach = 0.5f;  // it drops its mine passing this close to the bridge's middle
constexpr float kBlastDelay = 1;    // the mine blinks this long at the bridge head before the blast

Vec3 At(const GameObject& o) { return o.transform().position(); }
}  // namespace

// ============================== start ==============================

NavAgent* Tank::Agent() { return gameObject().GetComponent<NavAgent>(); }

void Tank::SetData(const VehicleOrders& Data) {
    data_ = Data;
    const Style& style = StyleOf(Types);
    vehicle::Paint(Mesh, data_.Captain.Get());
    // The tank carries its captain inside; the jeep leaves him hidden at the bunker.
    if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain))
        captain->Ride(style.CarriesCaptain ? &gameObject() : nullptr, false);
    if (style.DriverPose)
        if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain))
            captain->AnimationClip("Driving", true);
    if (MeshRenderer* driver = Jeep_Soldier.Get(); driver && data_.Captain)
        if (auto view = ViewCommander(*data_.Captain); view && view->Mesh_Material && *view->Mesh_Material)
            driver->SetSharedMaterial(*view->Mesh_Material);
    if (style.WaitsForHit)
        SearchNextTower(0);
    else
        NextTowerNow();
}

// ============================== the tower search ==============================

Routine Tank::ManageCalculeEnemyTower(float Timer) {
    co_await Seconds(Timer);
    NextTowerNow();
}

void Tank::NextTowerNow() {
    if (ListTowers.empty())
        if (auto* island = data_.LaunchIsland ? data_.LaunchIsland->GetComponent<Island>() : nullptr)
            ListTowers = StandingTowerPlots(*island);
    if (NextTower < static_cast<int>(ListTowers.size())) {
        Target = ListTowers[static_cast<size_t>(NextTower++)];
        GoToTarget = true;
        if (GameObject* t = Target.Get())
            trip_ = vehicle::Drive(Agent(), gameObject(), t, FireDistance, Time().time(), GiveUp);
        return;
    }
    ReturnToBridge();
}

void Tank::ReturnToBridge() {
    GoToTarget = false;
    NavAgent* agent = Agent();
    if (agent) agent->Speed = ReturnSpeed;
    GameObject* head = data_.BridgeHead ? data_.BridgeHead.Get() : data_.Bridge.Get();
    trip_ = vehicle::Drive(agent, gameObject(), head, 0.1f, Time().time(), GiveUp);
    GoToBridge = true;
}

// ============================== every frame ==============================

void Tank::Update() {
    const float now = Time().time();
    const Vec3 here = At(gameObject());
    NavAgent* agent = Agent();
    bool driving = false;
    if (GoToTarget) {
        driving = true;
        GameObject* target = Target.Get();
        if (target && CheckBridge)
            if (GameObject* gun = Gun.Get())
                vehicle::TurnFlatToward(*gun, At(*target), kTurretTurn * Time().deltaTime());
        if (!target || vehicle::Over(trip_, gameObject(), agent, now)) Fire();
    } else if (GoToBridge) {
        driving = !atHead_;
        GameObject* bridge = data_.Bridge.Get();
        if (!DefaultLandMine && bridge && PlanarDistance(here, At(*bridge)) <= kMineReach) DropMine();
        if (!atHead_ && vehicle::Over(trip_, gameObject(), agent, now)) {
            // At the far end: the mine (dropped now if its way missed the middle) blinks a second.
            atHead_ = true;
            if (!DefaultLandMine) DropMine();
            // The camera leaves the vehicle for the bridge: the mine's blinking, then the blast.
            if (CameraRequests* camera = FindCameraRequests(scene()).Get(); camera && bridge)
                StartRoutine(camera->Frame(CameraKind::Bridge, bridge, kBridgeFraming));
            Invoke("ExplodeBridge", kBlastDelay);  // it settles on the point meanwhile
        }
    } else if (GoToBunker) {
        driving = true;
        if (vehicle::Over(trip_, gameObject(), agent, now)) FinishedWar();
    }
    if (driving && StyleOf(Types).SpinsWheels)
        for (const Handle<GameObject>& w : Wheels)
            if (GameObject* wheel = w.Get())
                wheel->transform().Rotate({kWheelSpin * Time().deltaTime(), 0, 0});
}

void Tank::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Bridge")) return;
    // Coming across, it sends the player's commander running; on the way back it does not.
    if (!CheckBridge && !GoToBridge && !GoToBunker) SendPlayerRunning();
    CheckBridge = true;
}

void Tank::SendPlayerRunning() {
    if (playerSent_) return;
    playerSent_ = true;
    vehicle::SendToBunker(data_);
}

// ============================== firing ==============================

void Tank::Fire() {
    GoToTarget = false;
    // A tower by the bridge is in reach before the bridge is: he runs at the first shot at the latest.
    SendPlayerRunning();
    if (NavAgent* agent = Agent()) agent->ResetPath();
    const Style& style = StyleOf(Types);
    if (style.ShotTrigger)
        if (auto* am = gameObject().GetComponent<Animator>()) am->SetTrigger(style.ShotTrigger);
    GameObject* from = Point_Shot ? Point_Shot.Get() : &gameObject();
    bh::Missile::Data shot{
        .Target = Target, .Captain = data_.Captain, .DefaultTank = &gameObject(), .TypeTarget = "Tower"};
    if (Types == Type::Jeep) shot.DefaultJeep = &gameObject();
    bh::Missile* missile =
        Target ? LaunchMissile(scene(), Missile, At(*from), from->transform().rotation(), shot) : nullptr;
    ++shots_;
    if (missile)
        if (CameraRequests* camera = FindCameraRequests(scene()).Get())
            StartRoutine(
                camera->Frame(CameraKind::Missile, missile->gameObject(),
                              {.Follow = false, .Look = true, .SpeedLook = 2, .Offset = Vec3{0, 2, -10}}));
    if (!style.WaitsForHit)
        NextTowerNow();
    else if (!missile)
        SearchNextTower(1);  // nothing will hit: it looks on by itself
}

// ============================== the bridge and home ==============================

void Tank::DropMine() {
    GameObject* bridge = data_.Bridge.Get();
    GameObject* mine = LandMine.Get();
    if (!bridge || !mine) return;
    DefaultLandMine = &scene().Instantiate(*mine, At(*bridge), Quat::Identity());
}

void Tank::ExplodeBridge() {
    GoToBridge = false;
    GoToBunker = true;
    GameObject* bunker = data_.Bunker.Get();
    trip_ = vehicle::Drive(Agent(), gameObject(), bunker, 0.25f, Time().time(), GiveUp);
    if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain)) captain->ManageExplodeBridge();
    if (GameObject* mine = DefaultLandMine.Get()) scene().Destroy(mine);
}

void Tank::FinishedWar() {
    GoToBunker = false;
    RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain);
    if (captain && StyleOf(Types).DriverPose) captain->AnimationClip("Driving", false);
    // The captain leaves the vehicle before it goes.
    if (GameObject* c = data_.Captain.Get(); c && c->transform().IsChildOf(gameObject()))
        c->transform().SetParent(nullptr);
    if (captain) captain->FinishedWar();
    scene().Destroy(&gameObject());
}

}  // namespace bh
