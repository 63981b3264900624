#pragma once
// What the rest of the game may ask of the camera director. Nobody moves the camera directly:
// a caller starts one of these request routines on its own component, so that a request still
// waiting when the caller is destroyed is dropped with it:
//
//     StartRoutine(camera->ManageTower(0, soldier));
//
// Each request first waits `Timer` seconds (0 waits for the next frame), then drops the current
// framing (ResetFollow) and sets its own. The two fighter-aircraft requests are dropped instead
// while a bridge is framed. A request whose director is gone by then does nothing.
//
// Objects take the director once at start (FindCameraRequests, or a CameraRequestsRef member)
// and keep it; the lookup is a service-table read, never a walk of the scene.

#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include "game/ServiceRef.h"

namespace bh {

class Scene;

class CameraRequests {
  public:
    virtual ~CameraRequests() = default;

    // Back to the player's commander: the rig takes its usual angle and the shake offset is
    // cleared; FollowImmediately jumps there instead of gliding.
    virtual Routine ManageCharacter(float Timer, bool FollowImmediately) = 0;
    // A rival or boss; once it is gone, the player's commander 0.5 s later.
    virtual Routine ManageCompetitor(float Timer, Handle<GameObject> Object) = 0;
    // One of the player's soldiers; once it is gone, the rival of the island at war.
    virtual Routine ManageSoldier(float Timer, Handle<GameObject> Object) = 0;
    // A captured tower (through a soldier at it) for 3 s, then the player's commander; any other
    // request in between cancels the return.
    virtual Routine ManageTower(float Timer, Handle<GameObject> Object) = 0;
    // A tutorial guide point, approached at Speed; the framing ends within 0.25 of the point
    // and the tutorial shows its panels.
    virtual Routine ManageObjectGuide(float Timer, Handle<GameObject> Object, Vec3 OffSet_Value,
                                      float Speed) = 0;
    // A bridge; it always glides at the same pace, whatever ValueSpeedFollow asks.
    virtual Routine ManageBridge(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                 float ValueSpeedFollow, float ValueSpeedLook) = 0;
    // Vehicles: the subject, whether the rig follows it and turns toward it, and how fast.
    virtual Routine ManageHelicopter(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                     float ValueSpeedFollow, float ValueSpeedLook) = 0;
    virtual Routine ManageMissileLauncher(float Timer, Handle<GameObject> Object, bool ValueFollow,
                                          bool ValueLook, float ValueSpeedFollow, float ValueSpeedLook) = 0;
    virtual Routine ManageTank(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                               float ValueSpeedFollow, float ValueSpeedLook) = 0;
    virtual Routine ManageJeep(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                               float ValueSpeedFollow, float ValueSpeedLook) = 0;
    virtual Routine ManageJetski(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                 float ValueSpeedFollow, float ValueSpeedLook) = 0;
    virtual Routine ManageBoat(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                               float ValueSpeedFollow, float ValueSpeedLook) = 0;
    virtual Routine ManageCannon(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                 float ValueSpeedFollow, float ValueSpeedLook) = 0;
    // Dropped while a bridge is framed.
    virtual Routine ManageFighterAircraft(float Timer, Handle<GameObject> Object, bool ValueFollow,
                                          bool ValueLook, float ValueSpeedFollow, float ValueSpeedLook) = 0;
    // The player's aircraft: the rig rides ObjectFollow (its camera point) and turns toward
    // ObjectLook. Dropped while a bridge is framed.
    virtual Routine ManagePlayerFighterAircraft(float Timer, Handle<GameObject> ObjectFollow,
                                                Handle<GameObject> ObjectLook, bool ValueFollow,
                                                bool ValueLook, float ValueSpeedFollow,
                                                float ValueSpeedLook) = 0;
    // A missile, from ValueOffSetMissile behind it; the follow speeds up toward 250.
    virtual Routine ManageMissile(float Timer, Handle<GameObject> Object, bool ValueFollow, bool ValueLook,
                                  float ValueSpeedFollow, float ValueSpeedLook, Vec3 ValueOffSetMissile) = 0;

    // No framing at all: the rig stays where it is until the next request. Stops a shake where it
    // is and a pending return to the commander.
    virtual void ResetFollow() = 0;
    // Half a second of shaking after Timer seconds; nothing while a shake runs.
    virtual void ShakeCamera(float Timer) = 0;
    // "Everything" shows every layer, "UI" the full-screen panels' layers only; any other text
    // changes nothing.
    virtual void ManageMask(std::string_view Mask) = 0;
};

// The director of a scene, as a weak reference: it reads as gone once the director is.
using CameraRequestsRef = ServiceRef<CameraRequests>;

// The director offers itself to the scene (once, when it is created).
inline void ProvideCameraRequests(Scene& scene, Component& owner, CameraRequests& api) {
    CameraRequestsRef::Provide(scene, owner, api);
}
inline CameraRequestsRef FindCameraRequests(const Scene& scene) { return CameraRequestsRef::Find(scene); }

}  // namespace bh
