/*
 * Poses a figure's limbs from how far it has moved and which state its animator plays. Start
 * stores the rest pose and the position to measure from; LateUpdate then turns ground distance
 * into a walk phase and a smoothed strength, builds one angle per limb, lets the playing state
 * replace some of them, and writes the result. Poses are computed from the stored rest pose, so
 * nothing accumulates from frame to frame.
 */
#include "platform/anim/LimbPose.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace bh {

// The index follows the Limb enum and is shared with rest_ and the angle array. An index without a
// case lands on LegR, so loops must stop below kLimbs.
Handle<GameObject>& LimbPose::LimbField(int limb) {
    switch (limb) {
        case kArmL:
            return ArmL;
        case kArmR:
            return ArmR;
        case kLegL:
            return LegL;
        default:
            return LegR;
    }
}

void LimbPose::Start() {
    for (int i = 0; i < kLimbs; ++i)
        if (GameObject* o = LimbField(i).Get()) rest_[i] = o->transform().localRotation();
    if (GameObject* b = Body.Get()) {
        bodyRest_ = b->transform().localPosition();
        if (GameObject* figure = b->transform().parent()) figureRest_ = figure->transform().localRotation();
    }
    last_ = transform().position();
    started_ = true;
    FindAnimator();
}

void LimbPose::FindAnimator() {
    if (animator_ || animatorLooks_ >= 2) return;
    ++animatorLooks_;
    animator_ = gameObject().GetComponent<Animator>();
}

// Three eased pieces meet at lift and impact: 0 to -150, -150 to -40, then back to 0. With impact
// 0.45 and length 0.9, lift is 0.27; t = 0.135 gives -75, t = 0.36 gives -95 and t = 0.675 gives
// -20.
float LimbPose::SwingAngle(float t, float impact, float length) {
    if (t <= 0 || t >= length || impact <= 0) return 0;
    const float windUp = -150.0f, strike = -40.0f;
    const float lift = impact * 0.6f;  // wound up over the head by then
    auto ease = [](float x) { return x * x * (3 - 2 * x); };
    if (t < lift) return windUp * ease(t / lift);
    if (t < impact) return windUp + (strike - windUp) * ease((t - lift) / (impact - lift));
    return strike * (1 - ease((t - impact) / std::max(1e-3f, length - impact)));
}

float LimbPose::BuildAngle(float t, bool left) {
    // Forward at chest height, each arm dipping to the wall in turn, about two bricks a second.
    return -70.0f + 22.0f * std::sin(t * 2 * kPi * 2.0f + (left ? kPi : 0.0f));
}

void LimbPose::LateUpdate() {
    if (!started_) return;
    FindAnimator();
    const float dt = Time().frameDeltaTime();
    const Vec3 now = transform().position();
    Vec3 moved = now - last_;
    last_ = now;
    moved.y = 0;
    const float distance = moved.Length();
    // A jump (a respawn, a teleport to a spot) is not a step.
    const float speed = dt > 0 && distance < 2.0f ? distance / dt : 0;
    const float target = WalkSpeed > 0 ? Clamp01(speed / WalkSpeed) : 0;
    // At 1/60 s this closes a sixth of the gap per frame; the clamp keeps a frame longer than 0.1
    // s from overshooting.
    amount_ += (target - amount_) * Clamp01(dt * 10);
    if (StepLength > 0 && distance < 2.0f) phase_ += 2 * kPi * distance / StepLength;
    if (phase_ > 2000 * kPi) phase_ -= 2000 * kPi;  // keep sin() precise in long sessions

    const float s = std::sin(phase_) * Stride * amount_;
    // Order as in Limb. Each arm shares its sign with the opposite leg.
    float angle[kLimbs] = {s * 0.8f, -s * 0.8f, -s, s};
    float fall = 0;  // degrees the figure has fallen back
    if (Animator* am = animator_.Get()) {
        if (!DeathState.empty() && am->IsInState(DeathState)) {
            // Halfway through a 0.6 s fall x is 0.5: the figure leans 21.25 degrees and the arms
            // are at -80. A FallTime of 0 lands at once.
            const float x = Clamp01(FallTime > 0 ? am->CurrentStateTime() / FallTime : 1);
            fall = 85.0f * x * x;  // slow at first, then down
            angle[kLegL] = angle[kLegR] = 0;
            angle[kArmL] = angle[kArmR] = -160.0f * x;
        } else if (!SwingState.empty() && am->IsInState(SwingState)) {
            angle[kArmR] = SwingAngle(am->CurrentStateTime(), SwingImpact, SwingLength);
        } else if (!PushState.empty() && am->IsInState(PushState)) {
            angle[kArmL] = angle[kArmR] = -75.0f;
        } else if (!DriveState.empty() && am->IsInState(DriveState)) {
            angle[kLegL] = angle[kLegR] = -85.0f;
            angle[kArmL] = angle[kArmR] = -60.0f;
        } else if (!SeatState.empty() && am->IsInState(SeatState)) {
            angle[kLegL] = angle[kLegR] = -85.0f;
            angle[kArmL] = angle[kArmR] = -35.0f;
        } else if (!BuildState.empty() && am->IsInState(BuildState)) {
            angle[kArmL] = BuildAngle(am->CurrentStateTime(), true);
            angle[kArmR] = BuildAngle(am->CurrentStateTime(), false);
        }
    }
    for (int i = 0; i < kLimbs; ++i)
        if (GameObject* o = LimbField(i).Get())
            o->transform().SetLocalRotation(rest_[i] * Quat::AngleAxis(angle[i], Vec3::Right()));
    if (GameObject* b = Body.Get()) {
        b->transform().SetLocalPosition(bodyRest_ +
                                        Vec3{0, std::fabs(std::sin(phase_)) * 0.06f * amount_, 0});
        // The figure falls, never the object that walks (a figure whose body hangs right below it).
        if (GameObject* figure = b->transform().parent();
            figure && figure != &gameObject() && (fall > 0 || fallen_)) {
            // When the state ends, one more write with fall at 0 restores the rest rotation;
            // fallen_ is then false and the figure's rotation is left alone.
            figure->transform().SetLocalRotation(figureRest_ * Quat::AngleAxis(-fall, Vec3::Right()));
            fallen_ = fall > 0;
        }
    }
}

}  // namespace bh
