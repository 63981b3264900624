#include "presentation/MainCamera.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/input/Input.h"

#include "game/Island.h"
#include "presentation/TutorialPanels.h"

namespace bh {

namespace {
// The rig's angle over the commander; OffSet is chosen along it, so he stands in the middle.
constexpr Vec3 kCharacterAngles{42, 0, 0};
// A guide framing ends this close to its point.
constexpr float kGuideArrival = 0.25f;
// Bridges glide at this pace (factor per second) whatever their request asks.
constexpr float kBridgeFollow = 2;
constexpr float kCommanderFollow = 4;
// A missile's follow speed climbs toward this.
constexpr float kMissileTopSpeed = 250;
}  // namespace

// ============================== requests ==============================
// Each runs on its caller; the director may be gone by the end of the wait.

Routine MainCamera::ManageCharacter(float Timer, bool FollowImmediately) {
    Handle<MainCamera> self(this);
    co_await Seconds(Timer);
    if (!self) co_return;
    ResetFollow();
    FollowCharacter = true;
    transform().SetLocalEulerAngles(kCharacterAngles);
    if (LocalTransform) LocalTransform->transform().SetLocalPosition(Vec3::Zero());
    if (FollowImmediately && Character) transform().SetPosition(Character->transform().position() + OffSet);
}

Routine MainCamera::ManageCompetitor(float Timer, Handle<GameObject> Object) {
    Handle<MainCamera> self(this);
    co_await Seconds(Timer);
    if (!self) co_return;
    Competitor = Object;
    ResetFollow();
    FollowCompetitor = true;
}

Routine MainCamera::ManageSoldier(float Timer, Handle<GameObject> Object) {
    Handle<MainCamera> self(this);
    co_await Seconds(Timer);
    if (!self) co_return;
    Soldier = Object;
    ResetFollow();
    FollowSoldiers = true;
}

Routine MainCamera::ManageTower(float Timer, Handle<GameObject> Object) {
    Handle<MainCamera> self(this);
    co_await Seconds(Timer);
    if (!self) co_return;
    Tower = Object;
    ResetFollow();
    FollowTower = true;
    // On the director itself, so that the next reset cancels it.
    StartRoutine(ManageCharacter(3, false));
}

Routine MainCamera::ManageObjectGuide(float Timer, Handle<GameObject> Object, Vec3 OffSet_Value,
                                      float Speed) {
    Handle<MainCamera> self(this);
    co_await Seconds(Timer);
    if (!self) co_return;
    ObjectGuide = Object;
    OffSetGuide = OffSet_Value;
    SpeedFollow = Speed;
    ResetFollow();
    FollowGuide = true;
}

Routine MainCamera::ManageVehicle(float Timer, Handle<GameObject> Object,
                                  Handle<GameObject> MainCamera::*Subject, bool MainCamera::*Follow,
                                  bool MainCamera::*Look, bool ValueFollow, bool ValueLook,
                                  float ValueSpeedFollow, float ValueSpeedLook, bool DropWhileBridge) {
    Handle<MainCamera> self(this);
    co_await Seconds(Timer);
    if (!self) co_return;
    if (DropWhileBridge && (FollowBridge || LookToBridge)) co_return;
    Frame(Object, Subject, Follow, Look, ValueFollow, ValueLook, ValueSpeedFollow, ValueSpeedLook);
}

void MainCamera::Frame(Handle<GameObject> Object, Handle<GameObject> MainCamera::*Subject,
                       bool MainCamera::*Follow, bool MainCamera::*Look, bool ValueFollow, bool ValueLook,
                       float ValueSpeedFollow, float ValueSpeedLook) {
    this->*Subject = Object;
    ResetFollow();
    SpeedFollow = ValueSpeedFollow;
    SpeedLook = ValueSpeedLook;
    this->*Follow = ValueFollow;
    this->*Look = ValueLook;
}

Routine MainCamera::ManageBridge(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                 float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::Bridge, &MainCamera::FollowBridge,
                         &MainCamera::LookToBridge, ValueFollow, ValueLook, ValueSpeedFollow, ValueSpeedLook,
                         false);
}
Routine MainCamera::ManageHelicopter(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                     float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::Helicopter, &MainCamera::FollowHelicopter,
                         &MainCamera::LookToHelicopter, ValueFollow, ValueLook, ValueSpeedFollow,
                         ValueSpeedLook, false);
}
Routine MainCamera::ManageMissileLauncher(float Timer, Handle<GameObject> Object, bool ValueFollow,
                                          bool ValueLook, float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::MissileLauncher, &MainCamera::FollowMissileLauncher,
                         &MainCamera::LookToMissileLauncher, ValueFollow, ValueLook, ValueSpeedFollow,
                         ValueSpeedLook, false);
}
Routine MainCamera::ManageTank(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                               float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::Tank, &MainCamera::FollowTank, &MainCamera::LookToTank,
                         ValueFollow, ValueLook, ValueSpeedFollow, ValueSpeedLook, false);
}
Routine MainCamera::ManageJeep(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                               float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::Jeep, &MainCamera::FollowJeep, &MainCamera::LookToJeep,
                         ValueFollow, ValueLook, ValueSpeedFollow, ValueSpeedLook, false);
}
Routine MainCamera::ManageJetski(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                 float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::Jetski, &MainCamera::FollowJetski,
                         &MainCamera::LookToJetski, ValueFollow, ValueLook, ValueSpeedFollow, ValueSpeedLook,
                         false);
}
Routine MainCamera::ManageBoat(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                               float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::Boat, &MainCamera::FollowBoat, &MainCamera::LookToBoat,
                         ValueFollow, ValueLook, ValueSpeedFollow, ValueSpeedLook, false);
}
Routine MainCamera::ManageCannon(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                 float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::Cannon, &MainCamera::FollowCannon,
                         &MainCamera::LookToCannon, ValueFollow, ValueLook, ValueSpeedFollow, ValueSpeedLook,
                         false);
}
Routine MainCamera::ManageFighterAircraft(float Timer, Handle<GameObject> Object, bool ValueFollow,
                                          bool ValueLook, float ValueSpeedFollow, float ValueSpeedLook) {
    return ManageVehicle(Timer, Object, &MainCamera::FighterAircraft, &MainCamera::FollowFighterAircraft,
                         &MainCamera::LookToFighterAircraft, ValueFollow, ValueLook, ValueSpeedFollow,
                         ValueSpeedLook, true);
}

Routine MainCamera::ManagePlayerFighterAircraft(float Timer, Handle<GameObject> ObjectFollow,
                                                Handle<GameObject> ObjectLook, bool ValueFollow,
                                                bool ValueLook, float ValueSpeedFollow,
                                                float ValueSpeedLook) {
    Handle<MainCamera> self(this);
    co_await Seconds(Timer);
    if (!self || FollowBridge || LookToBridge) co_return;
    PlayerFighterAircraftLook = ObjectLook;
    Frame(ObjectFollow, &MainCamera::PlayerFighterAircraftFollow, &MainCamera::FollowPlayerFighterAircraft,
          &MainCamera::LookToPlayerFighterAircraft, ValueFollow, ValueLook, ValueSpeedFollow, ValueSpeedLook);
}

Routine MainCamera::ManageMissile(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                  float ValueSpeedFollow, float ValueSpeedLook, Vec3 ValueOffSetMissile) {
    Handle<MainCamera> self(this);
    co_await Seconds(Timer);
    if (!self) co_return;
    OffSetMissile = ValueOffSetMissile;
    Frame(Object, &MainCamera::Missile, &MainCamera::FollowMissile, &MainCamera::LookToMissile, ValueFollow,
          ValueLook, ValueSpeedFollow, ValueSpeedLook);
}

// ============================== plain operations ==============================

namespace {
// Every framing flag with its subject, in the order the steps test them: the late step's follows,
// the fixed step's follows, then the turns. What the rig frames is the first set one.
struct FlagSubject {
    bool MainCamera::*flag;
    Handle<GameObject> MainCamera::*subject;
};
constexpr FlagSubject kFlags[] = {
    {&MainCamera::FollowCharacter, &MainCamera::Character},
    {&MainCamera::FollowSoldiers, &MainCamera::Soldier},
    {&MainCamera::FollowCompetitor, &MainCamera::Competitor},
    {&MainCamera::FollowJetski, &MainCamera::Jetski},
    {&MainCamera::FollowBoat, &MainCamera::Boat},
    {&MainCamera::FollowTower, &MainCamera::Tower},
    {&MainCamera::FollowTank, &MainCamera::Tank},
    {&MainCamera::FollowCannon, &MainCamera::Cannon},
    {&MainCamera::FollowJeep, &MainCamera::Jeep},
    {&MainCamera::FollowGuide, &MainCamera::ObjectGuide},
    {&MainCamera::FollowHelicopter, &MainCamera::Helicopter},
    {&MainCamera::FollowFighterAircraft, &MainCamera::FighterAircraft},
    {&MainCamera::FollowPlayerFighterAircraft, &MainCamera::PlayerFighterAircraftFollow},
    {&MainCamera::FollowMissileLauncher, &MainCamera::MissileLauncher},
    {&MainCamera::FollowMissile, &MainCamera::Missile},
    {&MainCamera::FollowBridge, &MainCamera::Bridge},
    {&MainCamera::LookToJetski, &MainCamera::Jetski},
    {&MainCamera::LookToBoat, &MainCamera::Boat},
    {&MainCamera::LookToTank, &MainCamera::Tank},
    {&MainCamera::LookToCannon, &MainCamera::Cannon},
    {&MainCamera::LookToJeep, &MainCamera::Jeep},
    {&MainCamera::LookToHelicopter, &MainCamera::Helicopter},
    {&MainCamera::LookToFighterAircraft, &MainCamera::FighterAircraft},
    {&MainCamera::LookToMissileLauncher, &MainCamera::MissileLauncher},
    {&MainCamera::LookToMissile, &MainCamera::Missile},
    {&MainCamera::LookToBridge, &MainCamera::Bridge},
    {&MainCamera::LookToPlayerFighterAircraft, &MainCamera::PlayerFighterAircraftLook},
};
}  // namespace

void MainCamera::ResetFollow() {
    ActiveShake = false;
    for (const FlagSubject& f : kFlags) this->*f.flag = false;
    // Safe from inside one of them: a stopped routine runs on to its next wait, then is dropped.
    StopAllRoutines();
}

void MainCamera::ShakeCamera(float Timer) {
    if (ActiveShake) return;
    ActiveShake = true;
    TimerShake = 0.5f;
    StartRoutine(Shake(Timer));
}

Routine MainCamera::Shake(float Timer) {
    co_await Seconds(Timer);
    Random& shake = OwnRandom();
    for (float elapsed = 0; elapsed < TimerShake; elapsed += Time().frameDeltaTime()) {
        OffSetShake = {shake.Range(-0.5f, 0.5f), shake.Range(-0.5f, 0.5f), shake.Range(-0.25f, 0.25f)};
        if (LocalTransform) LocalTransform->transform().SetLocalPosition(OffSetShake);
        co_await NextFrame();
    }
    if (LocalTransform) LocalTransform->transform().SetLocalPosition(Vec3::Zero());
    ActiveShake = false;
}

void MainCamera::ManageMask(std::string_view Mask) {
    if (!Camera) return;
    if (Mask == "Everything")
        Camera->CullingMask = EverythingMask;
    else if (Mask == "UI")
        Camera->CullingMask = UI_Mask;
}

GameObject* MainCamera::CameraFollows() const {
    for (const FlagSubject& f : kFlags)
        if (this->*f.flag) return (this->*f.subject).Get();
    return nullptr;
}

// ============================== steps ==============================

void MainCamera::Awake() {
    ProvideCameraRequests(scene(), *this, *this);
    if (auto* tutorial = scene().FindObjectOfType<TutorialPanels>(true)) {
        tutorial_ = tutorial;
        tutorialOwner_ = dynamic_cast<Component*>(tutorial);
    }
}

void MainCamera::Start() {
    FollowCharacter = true;
    TakeCharacter();
}

void MainCamera::TakeCharacter() {
    if (Character) return;
    GameServices* game = services_.Get(scene());
    GameObject* principal = game ? game->Principal() : nullptr;
    if (!principal) return;
    Character = principal;
    if (FollowCharacter) transform().SetPosition(principal->transform().position() + OffSet);
}

void MainCamera::MoveToward(Vec3 point, float factor) {
    Vec3 at = transform().position();
    transform().SetPosition(at + (point - at) * Clamp01(factor));
}

void MainCamera::LookToward(const GameObject* subject, float factor) {
    if (!subject) return;
    Vec3 along = subject->transform().position() - transform().position();
    if (along.Length() < 1e-5f) return;
    // Clamped like the moves: a long frame turns the rig onto its subject, never past it.
    transform().SetRotation(Quat::Slerp(transform().rotation(), Quat::LookRotation(along), Clamp01(factor)));
}

void MainCamera::LateUpdate() {
    TakeCharacter();
    const float smooth = Time().smoothDeltaTime();
    const float fixed = Time().fixedDeltaTime();
    auto at = [](const Handle<GameObject>& o) { return o->transform().position(); };
    if (FollowCharacter) {
        if (Character) MoveToward(at(Character) + OffSet, kCommanderFollow * smooth);
    } else if (FollowSoldiers) {
        if (Soldier) {
            MoveToward(at(Soldier) + OffSet, kCommanderFollow * smooth);
        } else {
            // The soldier fell: frame the one who holds the island at war.
            GameServices* game = services_.Get(scene());
            GameObject* island = game ? game->OccupiedIsland() : nullptr;
            Island* record = island ? island->GetComponent<Island>() : nullptr;
            StartRoutine(ManageCompetitor(0, record ? record->Island_Owner : Handle<GameObject>{}));
        }
    } else if (FollowCompetitor) {
        if (Competitor) {
            MoveToward(at(Competitor) + OffSet, kCommanderFollow * fixed);
        } else {
            FollowCompetitor = false;
            StartRoutine(ManageCharacter(0.5f, false));
        }
    } else if (FollowJetski) {
        if (Jetski) MoveToward(at(Jetski) + OffSetJetski, SpeedFollow * fixed);
    } else if (FollowBoat) {
        if (Boat) MoveToward(at(Boat) + OffSetBoat, SpeedFollow * fixed);
    } else if (FollowTower) {
        if (Tower) MoveToward(at(Tower) + OffSetTower, kCommanderFollow * smooth);
    } else if (FollowTank) {
        if (Tank) MoveToward(at(Tank) + OffSetTank, SpeedFollow * fixed);
    } else if (FollowCannon) {
        if (Cannon) MoveToward(at(Cannon) + OffSetCannon, SpeedFollow * fixed);
    } else if (FollowJeep) {
        if (Jeep) MoveToward(at(Jeep) + OffSetJeep, SpeedFollow * fixed);
    } else if (FollowGuide && ObjectGuide) {
        Vec3 aim = at(ObjectGuide) + OffSetGuide;
        if (Distance(transform().position(), aim) <= kGuideArrival) {
            FollowGuide = false;
            if (!tutorialOwner_)
                if (auto* tutorial = scene().FindObjectOfType<TutorialPanels>(true)) {
                    tutorial_ = tutorial;
                    tutorialOwner_ = dynamic_cast<Component*>(tutorial);
                }
            if (tutorialOwner_) tutorial_->ShowPanels();
        } else {
            MoveToward(aim, SpeedFollow * smooth);
        }
    }

    const float frame = Time().frameDeltaTime();
    if (LookToJetski)
        LookToward(Jetski.Get(), SpeedLook * frame);
    else if (LookToBoat)
        LookToward(Boat.Get(), SpeedLook * frame);
    else if (LookToTank)
        LookToward(Tank.Get(), SpeedLook * frame);
    else if (LookToCannon)
        LookToward(Cannon.Get(), SpeedLook * frame);
    else if (LookToJeep)
        LookToward(Jeep.Get(), SpeedLook * frame);

    if (DevelopmentKeys) DevelopmentKey();
}

void MainCamera::FixedUpdate() {
    const float fixed = Time().fixedDeltaTime();
    auto at = [](const Handle<GameObject>& o) { return o->transform().position(); };
    if (FollowHelicopter) {
        if (Helicopter) MoveToward(at(Helicopter) + OffSetHelicopter, SpeedFollow * fixed);
    } else if (FollowFighterAircraft) {
        if (FighterAircraft) MoveToward(at(FighterAircraft) + OffSetFighterAircraft, SpeedFollow * fixed);
    } else if (FollowPlayerFighterAircraft) {
        if (PlayerFighterAircraftFollow) MoveToward(at(PlayerFighterAircraftFollow), SpeedFollow * fixed);
    } else if (FollowMissileLauncher) {
        if (MissileLauncher) MoveToward(at(MissileLauncher) + OffSet, SpeedFollow * fixed);
    } else if (FollowMissile) {
        if (Missile) {
            Vec3 rig = transform().position();
            // The farther behind, the faster it catches up.
            if (SpeedFollow < kMissileTopSpeed)
                SpeedFollow = std::min(
                    kMissileTopSpeed, SpeedFollow + (PlanarDistance(rig, at(Missile)) + SpeedFollow) * fixed);
            Vec3 way = at(Missile) + OffSetMissile - rig;
            float length = way.Length();
            float step = SpeedFollow * fixed;
            transform().SetPosition(length <= step || length < 1e-6f ? rig + way
                                                                     : rig + way * (step / length));
        }
    } else if (FollowBridge) {
        // Its own pace: a bridge framing asked for at any speed glides the same.
        if (Bridge) MoveToward(at(Bridge) + OffSet, kBridgeFollow * fixed);
    }

    if (LookToHelicopter) {
        LookToward(Helicopter.Get(), SpeedLook * fixed);
    } else if (LookToFighterAircraft) {
        if (FighterAircraft)
            LookToward(FighterAircraft.Get(), SpeedLook * fixed);
        else
            LookToFighterAircraft = false;
    } else if (LookToMissileLauncher) {
        LookToward(MissileLauncher.Get(), SpeedLook * fixed);
    } else if (LookToMissile) {
        if (Missile)
            LookToward(Missile.Get(), SpeedLook * fixed);
        else
            LookToMissile = false;
    } else if (LookToBridge) {
        LookToward(Bridge.Get(), SpeedLook * fixed);
    } else if (LookToPlayerFighterAircraft) {
        LookToward(PlayerFighterAircraftLook.Get(), SpeedLook * fixed);
    }
}

void MainCamera::DevelopmentKey() {
    Input* input = scene().FindService<Input>();
    if (!input || !input->GetKeyDown("S")) return;
    if (AllCompetitors.empty())
        for (GameObject* o : scene().FindGameObjectsWithTag("Player")) AllCompetitors.emplace_back(o);
    if (AllCompetitors.empty()) return;
    LengthTarget = (LengthTarget + 1) % static_cast<int>(AllCompetitors.size());
    if (GameObject* next = AllCompetitors[static_cast<size_t>(LengthTarget)].Get()) {
        Character = next;
        transform().SetPosition(next->transform().position() + OffSet);
    }
}

}  // namespace bh
