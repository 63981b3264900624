#pragma once
// A perspective camera on a scene object. Screen points are in pixels with (0, 0) at the
// bottom-left corner of the screen, as the HUD and the stick use them.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour<Camera> {
  public:
    float FieldOfView = 60.0f;  // vertical, in degrees
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    int CullingMask = -1;  // layers drawn (bit per layer)

    static constexpr auto Fields() {
        return std::tuple{Field{"FieldOfView", &Camera::FieldOfView}, Field{"NearClip", &Camera::NearClip},
                          Field{"FarClip", &Camera::FarClip}, Field{"CullingMask", &Camera::CullingMask}};
    }

    // The first active camera on an object tagged "MainCamera", else the first active camera.
    static Camera* Main(const Scene& scene);

    // The screen this camera draws to; the front-ends set it (headless: a fixed 1080 x 1920).
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    Ray ScreenPointToRay(Vec2 screen) const;
    // x, y in pixels; z is the distance in front of the camera (negative: behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Inverse of WorldToScreenPoint: z is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    float Aspect() const { return static_cast<float>(ScreenWidth()) / static_cast<float>(ScreenHeight()); }
};

}  // namespace bh
