#pragma once
// Procedural limbs for a figure built of parts: a walk whose stride follows how fast the figure
// really moves, and a hammer swing while its animator plays the swing state.
//
// Each late step (after everything that moves the figure has run) the component measures its
// object's speed over the ground and turns the limbs about their own x axis, from the rotations
// they had at start:
//   walk   legs swing by +-Stride and the arms against them, one full cycle per StepLength
//          travelled; the swing eases in and out with the speed (full at WalkSpeed), and the body
//          bobs a little;
//   swing  while the animator on the same object plays SwingState, the right arm winds up over
//          the head and comes down by SwingImpact seconds, then returns by SwingLength;
//   build  while it plays BuildState (laying bricks), both arms reach forward and take turns;
//   death  while it plays DeathState, the figure (the body's parent) falls on its back over
//          FallTime seconds, its arms flung up, and lies there;
//   push   while it plays PushState, both arms reach forward low (hands on what it pushes) and
//          the legs walk as it moves;
//   drive  while it plays DriveState, it sits: thighs forward, arms forward on the wheel;
//   seat   while it plays SeatState (a catapult's seat), it sits with its hands on its knees.
// Limbs hang down from their pivots (-y) and the figure faces +z, so a negative angle lifts a
// limb forward. Missing limbs are skipped; without an animator there is only the walk. Posing
// reads and writes only the limbs' local rotations, the body's local position and (falling) its
// parent's local rotation: nothing the game logic reads.

#include <string>
#include <tuple>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

class LimbPose : public Behaviour<LimbPose> {
  public:
    Handle<GameObject> ArmL, ArmR, LegL, LegR, Body;
    float Stride = 32;        // degrees each way at full walk
    float StepLength = 1.8f;  // units travelled in one full cycle (two steps)
    float WalkSpeed = 3;      // units a second at which the stride is full
    std::string SwingState = "Rock";
    std::string BuildState = "Build";
    std::string DeathState = "Death";
    std::string PushState = "Pushing";
    std::string DriveState = "Driving";
    std::string SeatState = "Seated";
    float FallTime = 0.6f;      // seconds to fall
    float SwingImpact = 0.45f;  // seconds into the swing when the hammer lands
    float SwingLength = 0.9f;   // seconds of the whole swing

    static constexpr auto Fields() {
        return std::tuple{Field{"ArmL", &LimbPose::ArmL},
                          Field{"ArmR", &LimbPose::ArmR},
                          Field{"LegL", &LimbPose::LegL},
                          Field{"LegR", &LimbPose::LegR},
                          Field{"Body", &LimbPose::Body},
                          Field{"Stride", &LimbPose::Stride},
                          Field{"StepLength", &LimbPose::StepLength},
                          Field{"WalkSpeed", &LimbPose::WalkSpeed},
                          Field{"SwingState", &LimbPose::SwingState},
                          Field{"BuildState", &LimbPose::BuildState},
                          Field{"DeathState", &LimbPose::DeathState},
                          Field{"PushState", &LimbPose::PushState},
                          Field{"DriveState", &LimbPose::DriveState},
                          Field{"SeatState", &LimbPose::SeatState},
                          Field{"FallTime", &LimbPose::FallTime},
                          Field{"SwingImpact", &LimbPose::SwingImpact},
                          Field{"SwingLength", &LimbPose::SwingLength}};
    }

    void Start() override;
    void LateUpdate() override;

    // The right arm's angle (degrees about x, negative forward) `t` seconds into a swing of
    // `length` seconds that lands at `impact`: 0 at both ends, fully wound up before the impact.
    static float SwingAngle(float t, float impact, float length);
    // An arm's angle `t` seconds into laying bricks; the other arm is half a beat behind.
    static float BuildAngle(float t, bool left);
    // How far the walk has got (radians, growing) and how strongly it shows (0..1).
    float WalkPhase() const { return phase_; }
    float WalkAmount() const { return amount_; }

  private:
    enum Limb { kArmL, kArmR, kLegL, kLegR, kLimbs };
    Handle<GameObject>& LimbField(int limb);
    void FindAnimator();

    Quat rest_[kLimbs]{};
    Vec3 bodyRest_{};
    Quat figureRest_ = Quat::Identity();
    bool fallen_ = false;  // the figure is tipped and goes back upright when the state ends
    Vec3 last_{};
    bool started_ = false;
    int animatorLooks_ = 0;  // the animator may be added after our start; look twice, then stop
    Handle<Animator> animator_;
    float phase_ = 0, amount_ = 0;
};

}  // namespace bh
