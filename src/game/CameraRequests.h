#pragma once
// What the rest of the game may ask of the camera director. Nobody moves the camera directly:
// a caller starts the one request routine, Frame, on its own component, so that a request still
// waiting when the caller is destroyed is dropped with it:
//
//     StartRoutine(camera->Frame(CameraKind::Tower, soldier));
//     StartRoutine(camera->Frame(CameraKind::Tank, tank, {.Follow = true, .Look = true,
//                                                        .SpeedFollow = 4, .SpeedLook = 2}));
//
// A request first waits its Delay (0 waits for the next frame), then drops the current framing
// (ResetFollow) and frames its subject the way its kind does (presentation/MainCamera.cpp holds
// the table of kinds: offset, step, pace, what happens when the subject is gone, how it ends).
// The two fighter-aircraft kinds are dropped instead while a bridge is framed. A request whose
// director is gone by then does nothing.
//
// Objects take the director once at start (FindCameraRequests, or a CameraRequestsRef member)
// and keep it; the lookup is a service-table read, never a walk of the scene.

#include <optional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include "game/ServiceRef.h"

namespace bh {

class Scene;

// What the camera can frame. A new kind is a value here (before Hold, which stays last) and its
// row in MainCamera.cpp's table.
enum class CameraKind : int {
    Character,   // the player's commander; Immediately jumps there
    Soldier,     // one of the player's soldiers; once gone, the rival of the island at war
    Competitor,  // a rival or boss; once gone, the commander 0.5 s later
    Tower,       // a captured tower (through a soldier at it) for 3 s, then the commander
    Guide,       // a tutorial guide point; ends within 0.25 of it and shows the panels
    Bridge,      // glides at its own pace, whatever SpeedFollow asks
    Helicopter,
    MissileLauncher,
    Tank,
    Jeep,
    Jetski,
    Boat,
    Cannon,
    FighterAircraft,        // dropped while a bridge is framed
    PlayerFighterAircraft,  // rides Subject (the aircraft's camera point), turns toward LookAt
    Missile,                // from Offset behind it; the follow speeds up toward 250
    Hold,                   // goes to Point and Rotation over Over seconds and stays until released
};

// What a request frames: a subject, or a point and a look for a hold.
struct FrameTarget {
    Handle<GameObject> Subject;  // what the rig follows
    Handle<GameObject> LookAt;   // what it turns toward; none: the subject
    Vec3 Point{};                // a hold's rig position
    Quat Rotation{};             // a hold's rig rotation

    FrameTarget() = default;
    FrameTarget(Handle<GameObject> subject) : Subject(subject) {}  // NOLINT: implicit, as handles are
    FrameTarget(GameObject* subject) : Subject(subject) {}         // NOLINT
    FrameTarget(GameObject& subject) : Subject(&subject) {}        // NOLINT
    static FrameTarget Riding(Handle<GameObject> follow, Handle<GameObject> look) {
        FrameTarget t(follow);
        t.LookAt = look;
        return t;
    }
    static FrameTarget At(Vec3 point, Quat rotation) {
        FrameTarget t;
        t.Point = point;
        t.Rotation = rotation;
        return t;
    }
};

// How a request frames it. A kind that never turns ignores Look; a kind with its own pace
// ignores SpeedFollow.
struct FrameMove {
    float Delay = 0;             // seconds before the framing starts
    bool Follow = true;          // the rig moves after the subject
    bool Look = false;           // the rig turns toward it
    float SpeedFollow = 0;       // factor per second (the missile: units per second, rising)
    float SpeedLook = 0;         // factor per second
    std::optional<Vec3> Offset;  // from the subject to the rig; none: the kind's own (or none)
    bool Immediately = false;    // the commander: jump there instead of gliding
    float Over = 0;              // a hold: seconds to get to its point and look (0: at once)
};

// How a bridge about to blow is framed, whoever blows it.
inline constexpr FrameMove kBridgeFraming{.Follow = true, .Look = true, .SpeedFollow = 4, .SpeedLook = 2};

class CameraRequests {
  public:
    virtual ~CameraRequests() = default;

    // The one request: frames Target the way Kind does, after Move.Delay.
    Routine Frame(CameraKind kind, FrameTarget target = {}, FrameMove move = {}) {
        return Request(kind, target, move);
    }

    // No framing at all: the rig stays where it is until the next request. Stops a shake where it
    // is and a pending return to the commander.
    virtual void ResetFollow() = 0;
    // Half a second of shaking after Timer seconds; nothing while a shake runs.
    virtual void ShakeCamera(float Timer) = 0;
    // "Everything" shows every layer, "UI" the full-screen panels' layers only; any other text
    // changes nothing.
    virtual void ManageMask(std::string_view Mask) = 0;

  protected:
    virtual Routine Request(CameraKind kind, FrameTarget target, FrameMove move) = 0;
};

// The director of a scene, as a weak reference: it reads as gone once the director is.
using CameraRequestsRef = ServiceRef<CameraRequests>;

// The director offers itself to the scene (once, when it is created).
inline void ProvideCameraRequests(Scene& scene, Component& owner, CameraRequests& api) {
    CameraRequestsRef::Provide(scene, owner, api);
}
inline CameraRequestsRef FindCameraRequests(const Scene& scene) { return CameraRequestsRef::Find(scene); }

}  // namespace bh
