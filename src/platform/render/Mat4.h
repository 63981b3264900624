/*
 * Builds and combines the matrices that carry a point from model space to OpenGL clip space.
 * Vectors are columns, so the rightmost factor acts first: Perspective * View * Trs applied to a
 * point places it in the world, then before the eye, then in the frustum. View looks down -z, and
 * both projections expect that.
 */
#pragma once
// Column-major 4 x 4 matrices for the renderer (the layout OpenGL takes as it is).

#include <cmath>

#include "platform/core/Math.h"

namespace bh {

struct Mat4 {
    // Starts as the identity; the projections below set only the entries that differ from it.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                r.m[c * 4 + row] = m[0 * 4 + row] * b.m[c * 4 + 0] + m[1 * 4 + row] * b.m[c * 4 + 1] +
                                   m[2 * 4 + row] * b.m[c * 4 + 2] + m[3 * 4 + row] * b.m[c * 4 + 3];
        return r;
    }
    Vec3 TransformPoint(Vec3 p) const {
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        Vec3 r{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
               m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
        // An affine matrix gives w = 1; a w near 0 has no finite image, so the undivided point is
        // returned.
        return std::fabs(w) > 1e-12f ? r / w : r;
    }
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }

    // Translation * rotation * scale.
    static Mat4 Trs(Vec3 t, Quat q, Vec3 s) {
        Mat4 r;
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        r.m[0] = (1 - 2 * (yy + zz)) * s.x;
        r.m[1] = (2 * (xy + wz)) * s.x;
        r.m[2] = (2 * (xz - wy)) * s.x;
        r.m[3] = 0;
        r.m[4] = (2 * (xy - wz)) * s.y;
        r.m[5] = (1 - 2 * (xx + zz)) * s.y;
        r.m[6] = (2 * (yz + wx)) * s.y;
        r.m[7] = 0;
        r.m[8] = (2 * (xz + wy)) * s.z;
        r.m[9] = (2 * (yz - wx)) * s.z;
        r.m[10] = (1 - 2 * (xx + yy)) * s.z;
        r.m[11] = 0;
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        r.m[15] = 1;
        return r;
    }
    // Scales the columns: this * diag(s, 1).
    Mat4 ScaledColumns(Vec3 s) const {
        // Translation stays as it was, since the scale acts before this matrix.
        Mat4 r = *this;
        for (int i = 0; i < 3; ++i) {
            r.m[i] *= s.x;
            r.m[4 + i] *= s.y;
            r.m[8 + i] *= s.z;
        }
        return r;
    }

    // The engine's camera looks along +z with y up and x right (left-handed), as
    // Camera::WorldToScreenPoint projects. OpenGL's clip space wants -z forward, so the view
    // matrix mirrors z.
    static Mat4 View(Vec3 eye, Quat rotation) {
        Quat inv = rotation.Inverse();
        Mat4 r = Trs({}, inv, {1, 1, 1});
        Vec3 t = inv * (-eye);
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        // The mirror covers column 3 too: a point 5 ahead of the eye ends at z = -5.
        for (int c = 0; c < 4; ++c) r.m[c * 4 + 2] = -r.m[c * 4 + 2];  // mirror z
        return r;
    }
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
        Mat4 r;
        float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
        r.m[0] = f / aspect;
        r.m[5] = f;
        // With near 1 and far 3 this is -2 and m[14] is -3: z = -1 maps to depth -1 and z = -3 to
        // 3 / 3 = 1. The near distance must be above 0.
        r.m[10] = (farClip + nearClip) / (nearClip - farClip);
        r.m[11] = -1;
        r.m[14] = 2 * farClip * nearClip / (nearClip - farClip);
        r.m[15] = 0;
        return r;
    }
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearClip, float farClip) {
        Mat4 r;
        r.m[0] = 2 / (right - left);
        r.m[5] = 2 / (top - bottom);
        // No divide here: w stays 1, and near 0, far 10 sends z = -10 to -0.2 * -10 - 1 = 1.
        r.m[10] = -2 / (farClip - nearClip);
        r.m[12] = -(right + left) / (right - left);
        r.m[13] = -(top + bottom) / (top - bottom);
        r.m[14] = -(farClip + nearClip) / (farClip - nearClip);
        return r;
    }
};

}  // namespace bh
