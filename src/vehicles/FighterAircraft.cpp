// The rival's fighter aircraft: climb, each tower, the bridge, home.
//
// Sections: start and climb | the tower search | every fixed step | shooting | home

#include "vehicles/FighterAircraft.h"

#include <string>

#include "platform/core/Scene.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"
#include "game/Island.h"
#include "vehicles/Missile.h"
#include "vehicles/VehicleParts.h"

namespace bh {

namespace {
Vec3 At(const GameObject& o) { return o.transform().position(); }

// It never fires sooner than kShotGap after its last shot, so that each missile is seen on its way
// however near the towers stand to where it takes off.
constexpr float kShotGap = 1.0f;
}  // namespace

// ============================== start and climb ==============================

void FighterAircraft::SetData(const VehicleOrders& Data) {
    data_ = Data;
    vehicle::Paint(MeshFighterAirCraft, data_.Captain.Get());
    if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain)) captain->Ride(nullptr, false);
    GoTakeOff(true);
}

// The orders hold the player alone. The captain, the island and the bridge keep their defaults,
// which the hunt can do without: it goes from the climb to Chase, Shoot and ManageFakePoint and
// never enters the tower search.
void FighterAircraft::Hunt(Handle<GameObject> Player, Handle<GameObject> Prey_) {
    data_ = {.PlayerPrincipal = Player};
    Prey = Prey_;
    vehicle::Paint(MeshFighterAirCraft, Player.Get());
    GoTakeOff(true);
}

// Runs twice per flight: with true as the climb starts, with false when FixedUpdate ends it. The
// end of the climb sends a hunter into Chase and the rival into the tower search. Both calls
// restart the leg's clock, so that the climb's time isn't charged to what follows.
void FighterAircraft::GoTakeOff(bool Value) {
    TakeOff = Value;
    legStarted_ = Time().time();
    CameraRequests* camera = FindCameraRequests(scene()).Get();
    if (Value && Hunter()) return;
    if (!Value && Hunter()) {
        if (camera)
            StartRoutine(camera->Frame(CameraKind::FighterAircraft, gameObject(),
                                       {.Follow = false, .Look = true, .SpeedLook = 4}));
        Chase();
        return;
    }
    if (Value) {
        if (GameServices* game = FindGameServices(scene()).Get())
            game->ManageSound(game->SoundSource(), SoundClip::Clip_SpaceshipMove);
        return;
    }
    // The player is sent off only now, at the top of the climb, whereas the cannon sends him as it
    // appears.
    vehicle::SendToBunker(data_);
    if (camera)
        StartRoutine(camera->Frame(CameraKind::FighterAircraft, gameObject(),
                                   {.Follow = false, .Look = true, .SpeedLook = 10}));
    StartRoutine(ManageCalculeEnemyTower(0));
}

// ============================== the tower search ==============================

Routine FighterAircraft::ManageCalculeEnemyTower(float Timer) {
    // Picks the next leg. The plots are listed at the first search and NextTower counts those
    // handed out; once it reaches the size of the list, or if the list stays empty, the bridge is
    // next.
    co_await Seconds(Timer);
    if (ListTowers.empty())
        if (auto* island = data_.LaunchIsland ? data_.LaunchIsland->GetComponent<Island>() : nullptr)
            ListTowers = StandingTowerPlots(*island);
    // Each tower, and then the bridge, gets a full GiveUp of its own.
    legStarted_ = Time().time();
    if (NextTower < static_cast<int>(ListTowers.size())) {
        Target = ListTowers[static_cast<size_t>(NextTower++)];
        GoToTarget = true;
        co_return;
    }
    // Target now holds the bridge, and the GoToBridge leg reads it from there.
    Target = data_.Bridge;
    GoToBridge = true;
}

// ============================== the player's hunt ==============================

namespace {
// The player's aircraft fires this long after reaching its height; the camera rides it from
// kRideAfter on; after the shot it breaks away this far up and ahead and is gone kGoneAfter later.
constexpr float kHuntShotAfter = 5, kRideAfter = 2, kGoneAfter = 5, kBreakAwaySpeed = 75;
constexpr Vec3 kBreakAway{0, 50, 200};
}  // namespace

void FighterAircraft::Chase() {
    // The flight over the prey goes on while Shoot waits out its delay; the shot, not the
    // distance, ends this leg.
    GoToPrey = true;
    if (CameraRequests* camera = FindCameraRequests(scene()).Get()) {
        // Without a camera point the camera rides the aircraft itself.
        GameObject* ride = Point_Camera.Get();
        if (!ride) ride = &gameObject();
        StartRoutine(camera->Frame(
            CameraKind::PlayerFighterAircraft, FrameTarget::Riding(ride, &gameObject()),
            {.Delay = kRideAfter, .Follow = true, .Look = true, .SpeedFollow = 4, .SpeedLook = 10}));
    }
    StartRoutine(Shoot(kHuntShotAfter, Prey, Types == Type::Boat ? "Boat" : "Jetski", false));
}

// The way out is fixed once, in world axes and not along the heading: from (10, 40, 300) it aims
// at (10, 90, 500). No arrival is tested, as the delayed Destroy ends the flight.
void FighterAircraft::ManageFakePoint() {
    SpeedForward = kBreakAwaySpeed;
    GoToPrey = false;
    GoToFakePoint = true;
    Finished_Point = At(gameObject()) + kBreakAway;
    scene().Destroy(&gameObject(), kGoneAfter);
}

// ============================== every fixed step ==============================

void FighterAircraft::FlyToward(Vec3 Point, float dt) {
    // The turn rate grows to ten times the speed, in degrees per second, and gains that much each
    // second, so from 0 it takes one second whatever the speed. At speed 75 the top is 750, and a
    // step of 0.02 s adds 15. Shoot sets the rate back to 0, so each new turn starts gently.
    const float top = 10 * SpeedForward;
    if (RotationSpeed < top) RotationSpeed = MoveTowardsF(RotationSpeed, top, top * dt);
    Transform& t = transform();
    // A point right at the aircraft gives no direction to look along, so the heading is kept.
    if (const Vec3 to = Point - t.position(); to.SqrLength() > 1e-6f)
        t.SetRotation(Quat::RotateTowards(t.rotation(), Quat::LookRotation(to), RotationSpeed * dt));
    // It moves along its nose and not straight at the point, so it flies a curve and may circle a
    // point it can't turn into; the time limit in FixedUpdate covers that.
    t.SetPosition(t.position() + t.forward() * (SpeedForward * dt));
}

void FighterAircraft::FixedUpdate() {
    const float dt = Time().fixedDeltaTime();
    const Vec3 here = At(gameObject());
    // A leg that cannot end (a target it keeps circling) ends anyway.
    const bool late = Time().time() - legStarted_ >= GiveUp;
    const float cruise = static_cast<float>(Height);
    // One leg runs per step, the first whose flag is set, so a method that starts a leg relies on
    // the earlier flags being down.
    if (TakeOff) {
        if (here.y >= cruise || late)
            GoTakeOff(false);
        else
            transform().SetPosition(here + transform().up() * (Speedup * dt));
    } else if (GoToPrey) {
        if (GameObject* prey = Prey.Get()) {
            const Vec3 p = At(*prey);
            // Only x and z come from the prey; the height stays at cruise, so the aircraft passes
            // over it instead of diving. The tower and bridge legs do the same.
            FlyToward({p.x, cruise, p.z}, dt);
        } else {
            // With the prey gone it flies straight on until the shot is due.
            FlyToward(here + transform().forward(), dt);
        }
    } else if (GoToFakePoint) {
        FlyToward(Finished_Point, dt);
    } else if (GoToTarget) {
        GameObject* target = Target.Get();
        // The shot gap holds back only a shot in range; a lost target or a leg past GiveUp goes on
        // at once.
        if (!target || (PlanarDistance(here, At(*target)) <= FireDistance && CanShoot()) || late) {
            GoToTarget = false;
            // Whether this is the last tower is known before the search moves on.
            const bool last = NextTower >= static_cast<int>(ListTowers.size());
            // NextTower already points past the current tower: with three plots it is 3 while the
            // third is attacked, which makes that one the last. Shoot takes its own copy of the
            // handle, so the search started next may overwrite Target.
            StartRoutine(Shoot(0, Target, "Tower", last));
            StartRoutine(ManageCalculeEnemyTower(0));
        } else {
            const Vec3 t = At(*target);
            FlyToward({t.x, cruise, t.z}, dt);
        }
    } else if (GoToBridge) {
        GameObject* bridge = Target.Get();
        // The bridge goes last: its blast ends the war, so every tower is down before it is fired at.
        if (!bridge || (PlanarDistance(here, At(*bridge)) <= BridgeDistance && CanShoot() && TowersHit()) ||
            late) {
            // A leg past GiveUp fires even if a tower missile is still on its way, so that the war
            // can't hang on it.
            GoToBridge = false;
            StartRoutine(Shoot(0, Target, "Bridge", false));
            // It turns for home without waiting for the hit.
            ReturnToBunker();
        } else {
            const Vec3 b = At(*bridge);
            FlyToward({b.x, cruise, b.z}, dt);
        }
    } else if (GoToBunker) {
        GameObject* bunker = data_.Bunker.Get();
        // Without a bunker, home is where it is now: both distances are 0 and the war is finished
        // in this same step.
        const Vec3 home = bunker ? At(*bunker) : here;
        // Level flight home, then straight down onto the bunker.
        const Vec3 over{home.x, here.y, home.z};
        if (PlanarDistance(here, home) > 0.1f) {
            // Moves straight toward the point and not along the nose, so it can't overshoot or
            // circle; the turn below is only for looks.
            transform().SetPosition(MoveTowards(here, over, SpeedForward * dt));
            if (const Vec3 to = over - here; to.SqrLength() > 1e-6f)
                transform().SetRotation(Quat::RotateTowards(transform().rotation(),
                                                            Quat::LookRotation({to.x, 0, to.z}), 180 * dt));
        } else if (here.y > home.y + 0.05f && !late) {
            // Flight and landing share one clock, started in ReturnToBunker: if GiveUp has run out
            // by the time it is over the bunker, it finishes without coming down.
            transform().SetPosition(MoveTowards(here, home, LandingSpeed * dt));
        } else {
            GoToBunker = false;
            FinishedWar();
        }
    }
}

// ============================== shooting ==============================

bool FighterAircraft::CanShoot() const { return Time().time() - lastShotAt_ >= kShotGap; }

// Looks at the latest tower missile alone. One that was never launched, or is already gone, counts
// as hit, so the bridge doesn't wait for it.
bool FighterAircraft::TowersHit() const {
    const bh::Missile* last = lastTowerMissile_.Get();
    return !last || last->Exploded();
}

Routine FighterAircraft::Shoot(float Timer, Handle<GameObject> Aim, std::string Value, bool Last) {
    co_await Seconds(Timer);
    // Taken after the wait, so the gap counts from the shot itself and not from the order to fire.
    lastShotAt_ = Time().time();
    RotationSpeed = 0;
    GameObject* point =
        MissilesPoint.empty()
            ? &gameObject()
            : MissilesPoint[static_cast<size_t>(NextMissilesPoint) % MissilesPoint.size()].Get();
    // An empty slot in the list falls back to the aircraft, like an empty list.
    if (!point) point = &gameObject();
    // The launcher's slot differs by side: a hunter goes in DefaultMissileLauncher, as the
    // player's boat does, the rival's in DefaultFighterAircraft together with the last-tower mark.
    bh::Missile::Data slots = Hunter() ? bh::Missile::Data{.Target = Aim,
                                                           .Captain = data_.PlayerPrincipal,
                                                           .DefaultMissileLauncher = &gameObject(),
                                                           .TypeTarget = Value}
                                       : bh::Missile::Data{.Target = Aim,
                                                           .Captain = data_.Captain,
                                                           .DefaultFighterAircraft = &gameObject(),
                                                           .TypeTarget = Value,
                                                           .LastMissile = Last};
    bh::Missile* missile = LaunchMissile(scene(), Missile, At(*point), transform().rotation(), slots);
    // The launch points take turns: with two of them the shots leave from 0, 1, 0 and so on.
    if (!MissilesPoint.empty())
        NextMissilesPoint = (NextMissilesPoint + 1) % static_cast<int>(MissilesPoint.size());
    ++shots_;
    lastWasLast_ = Last;
    // Stored even when the launch failed: the null replaces the earlier missile, and TowersHit
    // then holds nothing back.
    if (Value == "Tower") lastTowerMissile_ = missile;
    if (missile && Value == "Tower")
        if (CameraRequests* camera = FindCameraRequests(scene()).Get())
            StartRoutine(
                camera->Frame(CameraKind::Missile, missile->gameObject(),
                              {.Follow = false, .Look = true, .SpeedLook = 2, .Offset = Vec3{0, 2, -10}}));
    if (Hunter()) {
        if (CameraRequests* camera = FindCameraRequests(scene()).Get(); camera && missile)
            StartRoutine(camera->Frame(CameraKind::Missile, missile->gameObject(),
                                       {.Follow = true,
                                        .Look = true,
                                        .SpeedFollow = 100,
                                        .SpeedLook = 2,
                                        .Offset = Vec3{0, 6, -30}}));
        // Without a missile the escape would never end: the hit comes at once.
        if (!missile) EscapeHit(scene(), slots);
        // The hunter breaks away whether or not a missile flew, and returns here because the
        // bridge is no concern of his.
        ManageFakePoint();
        co_return;
    }
    // Without a missile the bridge would never blow: the captain blows it himself.
    if (!missile && Value == "Bridge")
        if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain)) captain->ManageExplodeBridge();
}

// ============================== home ==============================

void FighterAircraft::ReturnToBunker() {
    legStarted_ = Time().time();
    // The camera turns to the bridge as the aircraft leaves, to show the blast and not the flight
    // home.
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        if (GameObject* bridge = data_.Bridge.Get())
            StartRoutine(camera->Frame(CameraKind::Bridge, bridge, kBridgeFraming));
    GoToBunker = true;
}

void FighterAircraft::FinishedWar() {
    // The captain is told first, while the aircraft and its orders still exist.
    if (RevengeCaptain* captain = vehicle::CaptainOf(data_.Captain)) captain->FinishedWar();
    scene().Destroy(&gameObject());
}

}  // namespace bh
