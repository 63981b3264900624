#pragma once
// The guide marker on the HUD (game/WayPoints.h says what it is for).
//
// WayPointGuide is the one object that shows markers: a copy of its template under its canvas, at
// most one at a time. WayPoint is the marker itself. Every frame it puts itself over its target's
// screen point, kept inside the screen by half its size. A target behind the camera (or nearly
// level with it) is drawn on the bottom edge. Only a target off the screen (or behind the camera)
// shows the off-screen part, an arrow turned toward the target (the camera looks along the world's
// forward axis, so up on the screen is forward in the world) and the distance from the player's
// commander to the target in whole units, on the badge's far side from the arrow: a target on
// the screen, even near its edge, has the badge alone. While one of the guide's panels shows (a
// tutorial step, a purchase, a result), the marker hides.

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/WayPoints.h"

namespace bh {

class WayPoint : public Behaviour<WayPoint> {
  public:
    // ---- editor-set ----
    Handle<GameObject> Default_WayPoint;  // the marker's picture; its size sets the screen margins
    Handle<GameObject> IMG_WayPoint;      // the icon inside (an Image)
    // The icon of each kind of goal (picture names).
    std::string WayPoint_Stone, WayPoint_Market, WayPoint_Ground, WayPoint_Tower, WayPoint_Bridge,
        WayPoint_Prison, WayPoint_RewardModel;
    Handle<GameObject> Invisible;     // the off-screen part: arrow and distance
    Handle<GameObject> Direction;     // the arrow, turned about its z axis
    Handle<GameObject> TextDistance;  // the distance (a Text)
    Vec2 OffSet{0, 0};                // screen offset of the marker, in reference units
    float DistanceRadius = 120;       // how far from the badge's centre the distance sits, opposite the arrow
    Handle<GameObject> Badge;         // the on-target part (hidden, with the off-screen part, under a panel)

    // ---- state ----
    Handle<GameObject> Target, Character;
    WayPointType Type = WayPointType::Stone;  // the kind of goal
    Vec2 Position{};                          // the marker's screen point before the offset
    int ShownDistance = -1;                   // the whole distance the label shows
    // Panels the marker never shows over (the guide's list): while one is up, it hides.
    std::vector<Handle<GameObject>> CoveredBy;
    bool Covered = false;

    static constexpr auto Fields() {
        return std::tuple{Field{"Default_WayPoint", &WayPoint::Default_WayPoint},
                          Field{"IMG_WayPoint", &WayPoint::IMG_WayPoint},
                          Field{"WayPoint_Stone", &WayPoint::WayPoint_Stone},
                          Field{"WayPoint_Market", &WayPoint::WayPoint_Market},
                          Field{"WayPoint_Ground", &WayPoint::WayPoint_Ground},
                          Field{"WayPoint_Tower", &WayPoint::WayPoint_Tower},
                          Field{"WayPoint_Bridge", &WayPoint::WayPoint_Bridge},
                          Field{"WayPoint_Prison", &WayPoint::WayPoint_Prison},
                          Field{"WayPoint_RewardModel", &WayPoint::WayPoint_RewardModel},
                          Field{"Invisible", &WayPoint::Invisible},
                          Field{"Direction", &WayPoint::Direction},
                          Field{"TextDistance", &WayPoint::TextDistance},
                          Field{"OffSet", &WayPoint::OffSet},
                          Field{"DistanceRadius", &WayPoint::DistanceRadius},
                          Field{"Badge", &WayPoint::Badge}};
    }

    // Keeps the commander and the target and shows the kind's icon.
    void SetData(GameObject* ValueCharacter, GameObject* ValueTarget, WayPointType Type);
    // Places the marker; runs after the camera has moved, so that it sits on this frame's view.
    void LateUpdate() override;
    // Whether the off-screen part shows.
    bool OffScreen() const;

  private:
    Camera* MainCamera();
    Handle<Camera> camera_;  // looked up once, again only when it is gone or switched off
};

class WayPointGuide : public Behaviour<WayPointGuide>, public WayPoints {
  public:
    // ---- editor-set ----
    Handle<GameObject> WayPointTemplate;     // the marker template (carries a WayPoint)
    Handle<GameObject> Canvas;               // where markers go
    std::vector<Handle<GameObject>> Panels;  // the marker hides while one of these shows
    // ---- state ----
    Handle<GameObject> Default_WayPoint;  // the marker shown now

    static constexpr auto Fields() {
        return std::tuple{Field{"WayPoint", &WayPointGuide::WayPointTemplate},
                          Field{"Canvas", &WayPointGuide::Canvas}, Field{"Panels", &WayPointGuide::Panels}};
    }

    void Awake() override;
    void ManageWayPoint(WayPointType Type, GameObject& Object) override;
    void DestroyWayPoint() override;
    GameObject* CurrentWayPoint() const override { return Default_WayPoint.Get(); }
};

}  // namespace bh
