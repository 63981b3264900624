// The missile: launch, homing with a capped turn, and the result table of its hits.
//
// Sections: the result table | launch and homing | the hit

#include "vehicles/Missile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/time/Time.h"

#include "game/BuildingSite.h"
#include "game/Escapes.h"
#include "game/Revenge.h"
#include "game/SoundClips.h"
#include "game/Watercraft.h"

namespace bh {

// ============================== the result table ==============================

namespace {
using Slot = Handle<GameObject> Missile::Data::*;

// What a hit does, by launcher kind and target. Every row leaves the smoke and shakes the camera;
// a pair with no row is only destroyed.
struct HitRow {
    Slot Launcher;            // the slot that holds the launcher
    std::string_view Target;  // empty: any target
    Missile::Types Type;
    float NextTower;  // the launcher picks its next tower this long after the hit; < 0 not asked
    float Life;       // the missile goes this long after the hit
    std::optional<CameraKind> Camera;  // back on the launcher 1 s after the hit, unless it was the last
    FrameMove Move;
    bool TowerBlast;   // the target plot's tower blows up
    bool BridgeBlast;  // the captain blows the bridge
    bool EscapeHit;    // the escape craft bursts, the launcher goes and the war ends as won
};
using T = Missile::Types;
using D = Missile::Data;
constexpr FrameMove Back(bool follow, float speedFollow) {
    return {.Delay = 1, .Follow = follow, .Look = true, .SpeedFollow = speedFollow, .SpeedLook = 2};
}
// (fields in the order that packs them: launcher slot, target, kind, next tower, life, camera
// back on it, its move, tower blast, bridge blast, escape hit)
constexpr HitRow kHits[] = {
    {&D::DefaultFighterAircraft, "Tower", T::FighterAircraft, -1, 2, CameraKind::FighterAircraft,
     Back(false, 0), true, false, false},
    {&D::DefaultFighterAircraft,
     "Bridge",
     T::FighterAircraft,
     -1,
     0.1f,
     std::nullopt,
     {},
     false,
     true,
     false},
    {&D::DefaultMissileLauncher,
     "Jetski",
     T::FighterAircraft,
     -1,
     0.1f,
     std::nullopt,
     {},
     false,
     false,
     true},
    {&D::DefaultMissileLauncher, "Boat", T::FighterAircraft, -1, 0.1f, std::nullopt, {}, false, false, true},
    {&D::DefaultTank, "Tower", T::Tank, -1, 2, CameraKind::Tank, Back(true, 2), true, false, false},
    {&D::DefaultCannon, "", T::Cannon, 2, 3, CameraKind::Cannon, Back(false, 0), true, false, false},
    {&D::DefaultJeep, "Tower", T::Jeep, 1, 2, CameraKind::Jeep, Back(true, 4), true, false, false},
    {&D::DefaultMissileLauncher, "Boat", T::Boat, -1, 0.1f, std::nullopt, {}, false, false, true},
    {&D::DefaultMissileLauncher, "", T::MissileLauncher, -1, 0.1f, std::nullopt, {}, false, false, true},
};

const HitRow* RowOf(Missile::Types type, std::string_view target) {
    for (const HitRow& row : kHits)
        if (row.Type == type && (row.Target.empty() || row.Target == target)) return &row;
    return nullptr;
}

SoundClip LaunchSound(Missile::Types type) {
    switch (type) {
        case T::MissileLauncher:
        case T::FighterAircraft:
            return SoundClip::Clip_MissileToAir;
        case T::Boat:
            return SoundClip::Clip_GunToAir;
        default:
            return SoundClip::Clip_BasicGun;
    }
}

void SetActive(const Handle<GameObject>& o, bool Value) {
    if (GameObject* g = o.Get(); g && g->activeSelf() != Value) g->SetActive(Value);
}
}  // namespace

void EscapeHit(Scene& scene, const Missile::Data& Slots) {
    if (CameraRequests* camera = FindCameraRequests(scene).Get()) camera->ResetFollow();
    if (GameServices* game = FindGameServices(scene).Get())
        game->ManageSound(game->SoundSource(), SoundClip::Clip_Explode);
    if (EscapeCraft* craft = EscapeCraftOf(Slots.Target.Get())) craft->Explode();
    // The player's vehicle that fired is done: one that leaves on its own says so.
    if (GameObject* vehicle = Slots.DefaultMissileLauncher.Get()) {
        if (EscapeHunter* hunter = vehicle->GetComponent<EscapeHunter>())
            hunter->Quit();
        else
            scene.Destroy(vehicle);
    }
    if (EscapeServices* answers = FindEscapeServices(scene).Get()) answers->QuitMissileLauncher();
}

Missile* LaunchMissile(Scene& scene, const Handle<GameObject>& Template, Vec3 At, Quat Turn,
                       Missile::Data Value) {
    GameObject* t = Template.Get();
    if (!t) return nullptr;
    GameObject& o = scene.Instantiate(*t, At, Turn);
    auto* missile = o.GetComponent<Missile>();
    if (!missile) {
        scene.Destroy(&o);
        return nullptr;
    }
    missile->SetData(std::move(Value));
    return missile;
}

// ============================== launch and homing ==============================

void Missile::SetData(Data Value) { data_ = std::move(Value); }

// The launcher's missile is watched from behind as it climbs and once it homes.
constexpr Vec3 kClimbView{0, 2, -10};
// A ridden shot: the rig flies in from the launcher's framing at this speed (it climbs from there,
// faster the farther behind it is) and turns along the flight at this rate.
constexpr float kRideCatchUp = 60, kRideTurn = 8;

void Missile::Start() {
    game_ = FindGameServices(scene());
    camera_ = FindCameraRequests(scene());
    SetActive(FX_Smoke, false);
    if (Type != T::MissileLauncher) {
        if (LaunchClimb > 0) {
            // Nosed up over its heading; straight up or down has no heading to keep.
            const Vec3 ahead = transform().forward();
            const Vec3 flat{ahead.x, 0, ahead.z};
            if (flat.Length() > 1e-3f) {
                const float up = std::clamp(LaunchClimb, 0.0f, 80.0f) * 3.14159265f / 180;
                transform().SetRotation(
                    Quat::LookRotation(flat.Normalized() * std::cos(up) + Vec3::Up() * std::sin(up)));
            }
        }
        StartRoutine(StartHoming());
        return;
    }
    climbing_ = true;
    if (CameraRequests* camera = camera_.Get())
        StartRoutine(camera->Frame(CameraKind::Missile, gameObject(),
                                   {.Follow = false, .Look = true, .SpeedLook = 10, .Offset = kClimbView}));
}

Routine Missile::Separate() {
    co_await Seconds(0.25f);
    if (GameObject* booster = DownPart.Get()) {
        booster->transform().SetParent(nullptr);
        if (auto* body = booster->GetComponent<Rigidbody>()) body->SetIsKinematic(false);
        scene().Destroy(booster, 4);
    }
    co_await Seconds(0.25f);
    coasting_ = false;
    StartRoutine(StartHoming());
}

Routine Missile::StartHoming() {
    co_await Seconds(0);
    FollowTarget_ = true;
    best_ = DistanceTo(transform().position(), AimPoint());
    SetActive(FX_Smoke, true);
    if (GameServices* game = game_.Get()) game->ManageSound(game->SoundSource(), LaunchSound(Type));
    if (Type != T::MissileLauncher) {
        // A shot at a tower is ridden: the launcher's first look hands over to the ride, and its
        // hit hands the camera back to the launcher (the result table).
        if (CameraRequests* camera = camera_.Get(); camera && data_.TypeTarget == "Tower")
            StartRoutine(camera->Frame(CameraKind::Missile, gameObject(),
                                       {.Follow = true,
                                        .Look = true,
                                        .SpeedFollow = kRideCatchUp,
                                        .SpeedLook = kRideTurn,
                                        .Offset = RideView}));
        co_return;
    }
    if (CameraRequests* camera = camera_.Get())
        StartRoutine(camera->Frame(CameraKind::Missile, gameObject(),
                                   {.Delay = 2,
                                    .Follow = true,
                                    .Look = true,
                                    .SpeedFollow = 100,
                                    .SpeedLook = 10,
                                    .Offset = kClimbView}));
    co_await Seconds(3);
    SetActive(FX_Trail, true);
}

float Missile::DistanceTo(Vec3 here, Vec3 aim) const {
    return Type == T::MissileLauncher ? PlanarDistance(here, aim) : Distance(here, aim);
}

Vec3 Missile::AimPoint() const {
    GameObject* target = data_.Target.Get();
    return (target ? target->transform().position() : transform().position()) + OffSet;
}

void Missile::FixedUpdate() {
    const float dt = Time().fixedDeltaTime();
    if (GameObject* child = Child.Get()) child->transform().Rotate({0, 0, -500 * dt});
    if (climbing_ || coasting_) {
        // Up the rack's line until high enough, or climbed long enough whatever the height.
        transform().SetPosition(transform().position() + transform().forward() * (Speed * dt));
        climbed_ += dt;
        if (climbing_ && (transform().position().y >= ClimbHeight || climbed_ >= ClimbTime)) {
            climbing_ = false;
            coasting_ = true;
            StartRoutine(Separate());
        }
        return;
    }
    if (!FollowTarget_) return;
    if (!data_.Target) {  // nothing left to fly at
        Explode();
        return;
    }
    const Vec3 aim = AimPoint();
    Vec3 here = transform().position();
    if (const Vec3 to = aim - here; to.Length() > 1e-4f)
        transform().SetRotation(Quat::RotateTowards(transform().rotation(),
                                                    Quat::LookRotation(to.Normalized()), RotationSpeed * dt));
    here = here + transform().forward() * (Speed * dt);
    transform().SetPosition(here);
    flown_ += dt;
    const float d = DistanceTo(here, aim);
    // Its last stretch: the camera lets go and watches from where it is.
    if (Type == T::MissileLauncher && !comingToExplode_ && d <= 25) {
        comingToExplode_ = true;
        if (CameraRequests* camera = camera_.Get()) camera->ResetFollow();
    }
    if (d < best_ - 1e-3f) {
        best_ = d;
        sinceCloser_ = 0;
    } else {
        sinceCloser_ += dt;
    }
    // Circling inside its turn, or outrun: it snaps onto the aim point.
    if (d > ArriveDistance && (flown_ >= LifeTime || sinceCloser_ >= StallTime)) {
        transform().SetPosition(aim);
        Explode();
        return;
    }
    if (d <= ArriveDistance) Explode();
}

// ============================== the hit ==============================

void Missile::StopAndLeaveSmoke() {
    FollowTarget_ = false;
    if (GameObject* smoke = FX_Smoke.Get()) {
        smoke->transform().SetParent(nullptr);
        scene().Destroy(smoke, 10);
    }
    SetActive(Child, false);
    if (CameraRequests* camera = camera_.Get()) camera->ShakeCamera(0);
}

void Missile::Explode() {
    if (exploded_) return;
    exploded_ = true;
    StopAndLeaveSmoke();
    const HitRow* row = RowOf(Type, data_.TypeTarget);
    if (!row) {
        scene().Destroy(&gameObject());
        return;
    }
    GameObject* launcher = (data_.*(row->Launcher)).Get();
    if (CameraRequests* camera = camera_.Get(); camera && row->Camera && !data_.LastMissile && launcher)
        StartRoutine(camera->Frame(*row->Camera, launcher, row->Move));
    if (auto* search = launcher ? launcher->GetComponent<TowerSearch>() : nullptr;
        search && row->NextTower >= 0)
        search->SearchNextTower(row->NextTower);
    if (GameObject* target = data_.Target.Get(); target && row->TowerBlast)
        if (auto* site = target->GetComponentInChildren<BuildingSite>(true))
            StartRoutine(site->ExplodeTower(0));
    scene().Destroy(&gameObject(), row->Life);
    if (row->EscapeHit) EscapeHit(scene(), data_);
    if (row->BridgeBlast)
        if (auto* captain = data_.Captain ? data_.Captain->GetComponent<RevengeCaptain>() : nullptr)
            captain->ManageExplodeBridge();
}

}  // namespace bh
