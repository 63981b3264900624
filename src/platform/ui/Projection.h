#pragma once
// Projection between the world and the screen through the scene's main camera (Camera::Main).
// Screen points are pixels from the bottom-left corner; z is the distance in front of the
// camera (negative: behind it). Viewport points are the same in 0..1 of the screen.
// Each projection is empty when the scene has no active camera.

#include <optional>

#include "platform/core/Camera.h"
#include "platform/core/Math.h"

namespace bh {

class Scene;

std::optional<Vec3> WorldToScreenPoint(const Scene& scene, Vec3 world);
std::optional<Vec3> ScreenToWorldPoint(const Scene& scene, Vec3 screen);
std::optional<Ray> ScreenPointToRay(const Scene& scene, Vec2 screen);

Vec2 ScreenSize();
Vec2 ViewportToScreen(Vec2 viewport);
Vec2 ScreenToViewport(Vec2 screen);
// In front of the camera and inside the screen.
bool IsOnScreen(Vec3 screenPoint);

}  // namespace bh
