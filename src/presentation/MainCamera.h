#pragma once
// The camera director: the one rig that carries the game camera. It follows the player's
// commander in normal play and, on request (game/CameraRequests.h), frames one subject at
// a time: a soldier, a rival, a tower, a bridge, a vehicle, a missile, a tutorial guide point, or
// holds at a point. It also shakes on hits and switches the camera's layers for full-screen panels.
//
// A framing is a kind, its subject, and two switches: following (moving the rig toward the
// subject plus the kind's offset) and looking (turning the rig toward the subject). Everything
// that differs between kinds is one row of the table in MainCamera.cpp (CameraFraming): which
// step moves and turns the rig, its offset, its pace, what happens when the subject is gone and
// how the framing ends. A move or a turn by a factor f goes f of the way, f clamped to 0..1 (a
// slow frame lands on its subject, never past).
//
// Framings that end by themselves: soldier gone -> the rival of the island at war -> 0.5 s after
// the rival is gone, the commander; tower -> the commander after 3 s; guide point reached -> none.
// A hold stays at its point until the next request or reset.
//
// Sections: fields | requests | plain operations | steps.

#include <optional>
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
    // On a screen wider than tall the view angle (vertical) takes in far more of the world to
    // either side: the rig comes this part of OffSet in, so the island stays near and its tags
    // large.
    float WideScreenOffSet = 0.8f;
    // Following the commander over an island, the rig frames a point kept this far inside the
    // island's outer plots (world units, from their centres), so that near its shore the view
    // shows the island rather than the sea beyond it.
    float IslandMargin = 10;
    // The development key S cycles the framing through every commander. S also walks down, so
    // it stays off in normal play.
    bool DevelopmentKeys = false;

    // ---- state ----
    Handle<GameObject> Character;                    // the player's commander (the services' Principal)
    std::vector<Handle<GameObject>> AllCompetitors;  // every commander, for the development key
    int LengthTarget = 0;
    // The framing now: its kind, whether the rig follows and turns, and toward what.
    CameraKind Kind = CameraKind::Character;
    bool Following = false, Looking = false;
    Handle<GameObject> Subject, LookSubject;  // the commander's kind reads Character instead
    Vec3 OffSetShake{};
    float SpeedFollow = 0, SpeedLook = 0;
    float TimerShake = 0.5f;
    bool ActiveShake = false;

    bool Follows(CameraKind kind) const { return Following && Kind == kind; }
    bool Looks(CameraKind kind) const { return Looking && Kind == kind; }

    static constexpr auto Fields() {
        return std::tuple{Field{"LocalTransform", &MainCamera::LocalTransform},
                          Field{"Camera", &MainCamera::Camera},
                          Field{"Everthing_Mask", &MainCamera::EverythingMask},
                          Field{"UI_Mask", &MainCamera::UI_Mask},
                          Field{"OffSet", &MainCamera::OffSet},
                          Field{"WideScreenOffSet", &MainCamera::WideScreenOffSet},
                          Field{"IslandMargin", &MainCamera::IslandMargin},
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

    // ============================== plain operations ==============================
    // Clears the shake, the following and the looking, and stops the director's own routines (a
    // shake, a pending return to the commander); the kind, speeds, subjects and offsets stay.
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

  protected:
    // Waits the delay, then resets and sets the framing of Kind's row.
    Routine Request(CameraKind kind, FrameTarget target, FrameMove move) override;

  public:
    // One kind's row of the framing table (MainCamera.cpp).
    struct Framing;

  private:
    void FollowStep(const Framing& row, float seconds);
    void LookStep(float seconds);
    Routine Shake(float Timer);
    // Takes the player's commander from the services while none is held; a new one is jumped to.
    void TakeCharacter();
    void MoveToward(Vec3 point, float factor);
    void LookToward(Vec3 point, float factor);
    void DevelopmentKey();

    std::optional<Vec3> ownOffset_;  // the request's offset, over the kind's
    // OffSet on this screen: nearer on a wide one (WideScreenOffSet).
    Vec3 ScreenOffSet() const;
    // The point framed for the commander at `at`: over an island, kept IslandMargin inside its
    // outer plots (on an island too small for that, its middle); elsewhere (a bridge) `at`.
    Vec3 FramedPoint(Vec3 at);
    struct IslandBox {
        float minX, maxX, minZ, maxZ;  // its plots' centres
    };
    std::vector<IslandBox> islands_;  // taken once, at the first framing of the commander
    bool islandsTaken_ = false;
    Vec3 holdFrom_{}, holdPoint_{};
    Quat holdFromRotation_{}, holdRotation_{};
    float holdOver_ = 0, holdElapsed_ = 0;
    GameServicesRef services_;
    TutorialPanels* tutorial_ = nullptr;  // held with its component's handle
    Handle<Component> tutorialOwner_;
};

}  // namespace bh
