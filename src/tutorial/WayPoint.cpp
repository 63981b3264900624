#include "tutorial/WayPoint.h"

#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

#include "game/GameServices.h"

namespace bh {

// ============================== the marker ==============================

void WayPoint::SetData(GameObject* ValueCharacter, GameObject* ValueTarget, WayPointType Type) {
    Character = ValueCharacter;
    Target = ValueTarget;
    this->Type = Type;
    const std::string* icon = nullptr;
    switch (Type) {
        case WayPointType::Stone:
            icon = &WayPoint_Stone;
            break;
        case WayPointType::Market:
            icon = &WayPoint_Market;
            break;
        case WayPointType::Ground:
            icon = &WayPoint_Ground;
            break;
        case WayPointType::Tower:
            icon = &WayPoint_Tower;
            break;
        case WayPointType::Bridge:
            icon = &WayPoint_Bridge;
            break;
        case WayPointType::Prison:
            icon = &WayPoint_Prison;
            break;
        case WayPointType::RewardModel:
            icon = &WayPoint_RewardModel;
            break;
    }
    if (GameObject* img = IMG_WayPoint.Get())
        if (auto* image = img->GetComponent<Image>(); image && icon && !icon->empty()) image->Sprite = *icon;
    ShownDistance = -1;
}

bool WayPoint::OffScreen() const {
    GameObject* o = Invisible.Get();
    return o && o->activeSelf();
}

Camera* WayPoint::MainCamera() {
    Camera* camera = camera_.Get();
    if (!camera || !camera->isActiveAndEnabled()) camera_ = camera = Camera::Main(scene());
    return camera;
}

void WayPoint::LateUpdate() {
    GameObject* target = Target.Get();
    Camera* camera = MainCamera();
    auto* rect = gameObject().GetComponent<RectTransform>();
    if (!target || !camera || !rect) return;
    // 1. Margins: half the marker's picture on the screen.
    Vec2 half{0, 0};
    if (GameObject* picture = Default_WayPoint.Get())
        if (auto* r = picture->GetComponent<RectTransform>()) {
            const ScreenRect shown = r->screenRect();
            half = {shown.width * 0.5f, shown.height * 0.5f};
        }
    const float w = static_cast<float>(Camera::ScreenWidth()), h = static_cast<float>(Camera::ScreenHeight());
    // 2. In front of the camera, or behind it (or nearly level): then on the bottom edge, on the
    // side the target lies.
    const GameObject& eye = camera->gameObject();
    const Vec3 at = target->transform().position();
    const Vec3 toTarget = at - eye.transform().position();
    const Vec3 screen = camera->WorldToScreenPoint(at);
    const bool inFront = Dot(toTarget, eye.transform().forward()) > 4.0f;
    if (inFront) {
        Position = {screen.x, screen.y};
    } else {
        // Behind the camera the projection mirrors left and right.
        Position = {screen.z < 0 ? w - screen.x : screen.x, half.y};
    }
    // 3. Kept inside the margins. It is off the screen only when the target is: a target near the
    // edge keeps the badge over it, without the arrow.
    const float lowX = half.x, highX = std::max(half.x, w - half.x);
    const float lowY = half.y, highY = std::max(half.y, h - half.y);
    const bool onEdge =
        !inFront || !(Position.x >= 0 && Position.x <= w && Position.y >= 0 && Position.y <= h);
    Position = {Clamp(Position.x, lowX, highX), Clamp(Position.y, lowY, highY)};
    rect->SetScreenPosition({Position.x + OffSet.x * UiScale(), Position.y + OffSet.y * UiScale()});
    // Under a panel: nothing shows.
    bool covered = false;
    for (const auto& panel : CoveredBy)
        if (GameObject* p = panel.Get(); p && p->activeInHierarchy()) covered = true;
    if (covered != Covered) {
        Covered = covered;
        if (GameObject* badge = Badge.Get()) badge->SetActive(!covered);
    }
    // 4. Off the screen: the arrow and the distance.
    const bool offScreen = onEdge && !covered;
    if (GameObject* part = Invisible.Get(); part && part->activeSelf() != offScreen)
        part->SetActive(offScreen);
    if (!offScreen) return;
    GameObject* commander = Character.Get();
    if (!commander) return;
    const Vec3 from = commander->transform().position();
    const int distance = static_cast<int>(PlanarDistance(at, from));
    if (distance != ShownDistance) {
        ShownDistance = distance;
        if (GameObject* label = TextDistance.Get())
            if (auto* text = label->GetComponent<Text>()) text->Value = std::to_string(distance) + " m";
    }
    // The heading from the commander to the target; up on the screen is the world's forward.
    const float heading = std::atan2(at.x - from.x, at.z - from.z) * 180.0f / kPi;
    if (GameObject* arrow = Direction.Get()) arrow->transform().SetLocalEulerAngles({0, 0, -heading});
    // The distance sits on the far side of the badge from the arrow, so the two never overlap.
    if (GameObject* label = TextDistance.Get()) {
        const float a = heading * kPi / 180.0f;
        label->transform().SetLocalPosition(
            {-std::sin(a) * DistanceRadius, -std::cos(a) * DistanceRadius, 0});
    }
}

// ============================== the guide ==============================

void WayPointGuide::Awake() { ProvideWayPoints(scene(), *this, *this); }

void WayPointGuide::ManageWayPoint(WayPointType Type, GameObject& Object) {
    DestroyWayPoint();
    GameObject* original = WayPointTemplate.Get();
    if (!original) return;
    GameObject& marker = scene().Instantiate(*original, Canvas.Get());
    Default_WayPoint = &marker;
    GameServices* game = FindGameServices(scene()).Get();
    if (auto* w = marker.GetComponent<WayPoint>()) {
        w->SetData(game ? game->Principal() : nullptr, &Object, Type);
        w->CoveredBy = Panels;
    }
}

void WayPointGuide::DestroyWayPoint() {
    if (GameObject* current = Default_WayPoint.Get()) {
        // Gone from the HUD at once; the object itself at the end of the frame.
        current->SetActive(false);
        scene().Destroy(current);
    }
    Default_WayPoint = nullptr;
}

}  // namespace bh
