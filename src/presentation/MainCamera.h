#pragma once
// The camera director: the one rig that carries the game camera. It follows the player's
// commander in normal play and, on request (game/CameraRequests.h), frames one subject at
// a time: a soldier, a rival, a tower, a bridge, a vehicle, a missile or a tutorial guide point.
// It also shakes on hits and switches the camera's layers for full-screen panels.
//
// The framing is a set of flags, one kind for moving the rig toward a subject plus an offset
// (Follow...) and one for turning it toward the subject (LookTo...). Each step uses the first set
// flag of a fixed order: the late step for the commander, soldiers, rivals, towers, ground and sea
// vehicles and the guide point; the fixed step for what flies and for bridges. A move or a turn by
// a factor f goes f of the way, f clamped to 0..1 (a slow frame lands on its subject, never past).
//
// Framings that end by themselves: soldier gone -> the rival of the island at war -> 0.5 s after
// the rival is gone, the commander; tower -> the commander after 3 s; guide point reached -> none.
//
// Sections: fields | requests | plain operations | steps.

#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/CameraTarget.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"

namespace bh {

class TutorialPanels;

class MainCamera : public Behaviour<MainCamera>, public CameraRequests, public CameraTarget {
  public:
    // ============================== fields ==============================
    // ---- editor-set ----
    Handle<GameObject> LocalTransform;  // the inner point: the rig's child holding the camera; shakes move it
    Handle<bh::Camera> Camera;          // whose visible layers ManageMask switches
    int EverythingMask = -1;            // every layer
    int UI_Mask = 1 << 5;               // what shows behind a full-screen panel (the UI layer)
    Vec3 OffSet{0, 31.6f, -35.1f};      // from the commander (also soldiers, rivals, the launcher, bridges)
    Vec3 OffSetJetski{0, 8, -14}, OffSetBoat{0, 8, -14}, OffSetTank{0, 14, -16}, OffSetJeep{0, 14, -16};
    Vec3 OffSetCannon{0, 14, -16}, OffSetTower{0, 20, -22}, OffSetHelicopter{0, 10, -20};
    Vec3 OffSetFighterAircraft{0, 10, -25};
    // The development key S cycles the framing through every commander. S also walks down, so
    // it stays off in normal play.
    bool DevelopmentKeys = false;

    // ---- state ----
    Handle<GameObject> Character;                    // the player's commander (the services' Principal)
    std::vector<Handle<GameObject>> AllCompetitors;  // every commander, for the development key
    int LengthTarget = 0;
    Handle<GameObject> Competitor, Soldier, Bridge, Tower, Missile, Helicopter, MissileLauncher,
        FighterAircraft;
    Handle<GameObject> Jetski, Tank, Jeep, Boat, Cannon, ObjectGuide;
    Handle<GameObject> PlayerFighterAircraftFollow, PlayerFighterAircraftLook;
    Vec3 OffSetMissile{0, 2, -10}, OffSetGuide{}, OffSetShake{};
    float SpeedFollow = 0, SpeedLook = 0;
    float TimerShake = 0.5f;
    bool ActiveShake = false;
    bool FollowGuide = false, FollowTower = false, FollowBridge = false, FollowSoldiers = false;
    bool FollowCharacter = false, FollowCompetitor = false, FollowHelicopter = false;
    bool FollowMissileLauncher = false, FollowMissile = false, FollowCannon = false, FollowJetski = false;
    bool FollowBoat = false, FollowTank = false, FollowJeep = false, FollowFighterAircraft = false;
    bool FollowPlayerFighterAircraft = false;
    bool LookToTank = false, LookToBridge = false, LookToCannon = false, LookToJeep = false,
         LookToJetski = false;
    bool LookToBoat = false, LookToMissile = false, LookToHelicopter = false, LookToMissileLauncher = false;
    bool LookToFighterAircraft = false, LookToPlayerFighterAircraft = false;

    static constexpr auto Fields() {
        return std::tuple{Field{"LocalTransform", &MainCamera::LocalTransform},
                          Field{"Camera", &MainCamera::Camera},
                          Field{"Everthing_Mask", &MainCamera::EverythingMask},
                          Field{"UI_Mask", &MainCamera::UI_Mask},
                          Field{"OffSet", &MainCamera::OffSet},
                          Field{"OffSetJetski", &MainCamera::OffSetJetski},
                          Field{"OffSetBoat", &MainCamera::OffSetBoat},
                          Field{"OffSetTank", &MainCamera::OffSetTank},
                          Field{"OffSetJeep", &MainCamera::OffSetJeep},
                          Field{"OffSetCannon", &MainCamera::OffSetCannon},
                          Field{"OffSetTower", &MainCamera::OffSetTower},
                          Field{"OffSetHelicopter", &MainCamera::OffSetHelicopter},
                          Field{"OffSetFighterAircraft", &MainCamera::OffSetFighterAircraft},
                          Field{"DevelopmentKeys", &MainCamera::DevelopmentKeys}};
    }

    // ============================== requests ==============================
    Routine ManageCharacter(float Timer, bool FollowImmediately) override;
    Routine ManageCompetitor(float Timer, Handle<GameObject> Object) override;
    Routine ManageSoldier(float Timer, Handle<GameObject> Object) override;
    Routine ManageTower(float Timer, Handle<GameObject> Object) override;
    Routine ManageObjectGuide(float Timer, Handle<GameObject> Object, Vec3 OffSet_Value,
                              float Speed) override;
    Routine ManageBridge(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                         float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageHelicopter(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                             float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageMissileLauncher(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                  float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageTank(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                       float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageJeep(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                       float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageJetski(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                         float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageBoat(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                       float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageCannon(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                         float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageFighterAircraft(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                  float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManagePlayerFighterAircraft(float Timer, Handle<GameObject> ObjectFollow,
                                        Handle<GameObject> ObjectLook, bool ValueFollow, bool ValueLook,
                                        float ValueSpeedFollow, float ValueSpeedLook) override;
    Routine ManageMissile(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                          float ValueSpeedFollow, float ValueSpeedLook, Vec3 ValueOffSetMissile) override;

    // ============================== plain operations ==============================
    // Clears the shake and every flag and stops the director's own routines (a shake, a pending
    // return to the commander); speeds, subjects and offsets stay.
    void ResetFollow() override;
    void ShakeCamera(float Timer) override;
    void ManageMask(std::string_view Mask) override;

    // The subject of the framing now: what the rig follows, else what it turns toward.
    GameObject* CameraFollows() const override;

    // ============================== steps ==============================
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

  private:
    // A vehicle's request: the subject, its flags and the speeds.
    Routine ManageVehicle(float Timer, Handle<GameObject> Object, Handle<GameObject> MainCamera::*Subject,
                          bool MainCamera::*Follow, bool MainCamera::*Look, bool ValueFollow, bool ValueLook,
                          float ValueSpeedFollow, float ValueSpeedLook, bool DropWhileBridge);
    // What a request does after its wait: stores the subject, resets, sets speeds and flags.
    void Frame(Handle<GameObject> Object, Handle<GameObject> MainCamera::*Subject, bool MainCamera::*Follow,
               bool MainCamera::*Look, bool ValueFollow, bool ValueLook, float ValueSpeedFollow,
               float ValueSpeedLook);
    Routine Shake(float Timer);
    // Takes the player's commander from the services while none is held; a new one is jumped to.
    void TakeCharacter();
    void MoveToward(Vec3 point, float factor);
    void LookToward(const GameObject* subject, float factor);
    void DevelopmentKey();

    GameServicesRef services_;
    TutorialPanels* tutorial_ = nullptr;  // held with its component's handle
    Handle<Component> tutorialOwner_;
};

}  // namespace bh
