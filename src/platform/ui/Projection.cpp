/*
 * Looks up the scene's main camera anew on each call and hands the conversion to it, while the
 * screen-size helpers read Camera's static size and need no scene.
 */
#include "platform/ui/Projection.h"

#include "platform/core/Scene.h"

namespace bh {

std::optional<Vec3> WorldToScreenPoint(const Scene& scene, Vec3 world) {
    const Camera* cam = Camera::Main(scene);
    if (!cam) return std::nullopt;
    return cam->WorldToScreenPoint(world);
}

std::optional<Vec3> ScreenToWorldPoint(const Scene& scene, Vec3 screen) {
    const Camera* cam = Camera::Main(scene);
    if (!cam) return std::nullopt;
    return cam->ScreenToWorldPoint(screen);
}

std::optional<Ray> ScreenPointToRay(const Scene& scene, Vec2 screen) {
    const Camera* cam = Camera::Main(scene);
    if (!cam) return std::nullopt;
    return cam->ScreenPointToRay(screen);
}

Vec2 ScreenSize() {
    return {static_cast<float>(Camera::ScreenWidth()), static_cast<float>(Camera::ScreenHeight())};
}

Vec2 ViewportToScreen(Vec2 v) {
    Vec2 s = ScreenSize();
    return {v.x * s.x, v.y * s.y};
}

// Undoes ViewportToScreen: on a screen 1000 wide, x = 250 gives 0.25.
Vec2 ScreenToViewport(Vec2 p) {
    Vec2 s = ScreenSize();
    return {p.x / s.x, p.y / s.y};
}

// Points exactly on the screen's edges count as inside, but a depth of 0 does not.
bool IsOnScreen(Vec3 p) {
    Vec2 s = ScreenSize();
    return p.z > 0 && p.x >= 0 && p.x <= s.x && p.y >= 0 && p.y <= s.y;
}

}  // namespace bh
