/*
 * Converts points between screen pixels and world space for a perspective camera, and picks the
 * camera a scene is viewed through. Both directions pass through the camera's local space, where z
 * runs forward and each screen axis spans -1 to 1 across the picture. The screen size is shared by
 * every camera in the process, so changing it affects all later conversions.
 */
#include "platform/core/Camera.h"

#include <cmath>

#include "platform/core/Scene.h"

namespace bh {

namespace {
int gWidth = 1080;
int gHeight = 1920;
}  // namespace

void Camera::SetScreenSize(int w, int h) {
    // A size of zero or less keeps the previous one, so the divisions by width and height stay
    // defined.
    if (w > 0 && h > 0) {
        gWidth = w;
        gHeight = h;
    }
}
int Camera::ScreenWidth() { return gWidth; }
int Camera::ScreenHeight() { return gHeight; }

Camera* Camera::Main(const Scene& scene) {
    for (GameObject* o : scene.FindGameObjectsWithTag("MainCamera"))
        if (auto* c = o->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    for (Camera* c : scene.FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

Ray Camera::ScreenPointToRay(Vec2 s) const {
    float tanHalf = std::tan(FieldOfView * kDeg2Rad * 0.5f);
    float nx = (s.x / static_cast<float>(gWidth)) * 2.0f - 1.0f;
    float ny = (s.y / static_cast<float>(gHeight)) * 2.0f - 1.0f;
    // With 60 degrees and 1080 x 1920, tanHalf is about 0.577 and the aspect 0.5625, so pixel
    // (1080, 960) gives local (0.325, 0, 1).
    Vec3 local{nx * tanHalf * Aspect(), ny * tanHalf, 1.0f};
    const Transform& t = transform();
    return {t.position(), (t.rotation() * local).Normalized()};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Transform& t = transform();
    Vec3 local = t.rotation().Inverse() * (world - t.position());
    float tanHalf = std::tan(FieldOfView * kDeg2Rad * 0.5f);
    // A point level with the camera would divide by zero, so its depth becomes 1e-6, also in the
    // returned z.
    if (std::fabs(local.z) < 1e-6f) local.z = 1e-6f;
    float nx = local.x / (local.z * tanHalf * Aspect());
    float ny = local.y / (local.z * tanHalf);
    return {(nx + 1.0f) * 0.5f * static_cast<float>(gWidth), (ny + 1.0f) * 0.5f * static_cast<float>(gHeight),
            local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    float tanHalf = std::tan(FieldOfView * kDeg2Rad * 0.5f);
    float nx = (s.x / static_cast<float>(gWidth)) * 2.0f - 1.0f;
    float ny = (s.y / static_cast<float>(gHeight)) * 2.0f - 1.0f;
    Vec3 local{nx * tanHalf * Aspect() * s.z, ny * tanHalf * s.z, s.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

}  // namespace bh
