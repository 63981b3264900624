#pragma once
// The animator: plays an animation controller on its object.
//
// Each frame step (the animator's own Update, so it runs with the per-frame callbacks):
//   1. the playing state advances by frame time x Speed x state speed x clip speed, and the
//      clip events passed on the way call their operations on the object's components;
//   2. the transitions are tested ("Any" first, then the playing state's) and the first that
//      holds is taken at once; the new state starts at time 0 and plays from the next step.
// So a trigger set before the step of frame N enters its state in frame N, and an event at t
// seconds of that state fires in frame N + ceil(t x 60) at 60 frames a second.
//
// A disabled animator (or one on an inactive object) neither advances nor fires events; it
// keeps its state, and parameters set meanwhile take effect once it runs again. Parameters
// persist until changed; a trigger stays set until a transition consumes it or ResetTrigger.
// A copy of an object starts its animator afresh: default state, default parameters.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"

namespace bh {

class Animator : public Behaviour<Animator> {
  public:
    float Speed = 1;  // multiplies every state's speed

    static constexpr auto Fields() { return std::tuple{Field{"Speed", &Animator::Speed}}; }

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller) {
        SetController(std::move(controller));
    }
    Animator(const Animator& o);

    // Replaces the controller and starts it afresh. Null leaves the animator idle.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }
    const std::shared_ptr<const AnimatorController>& sharedController() const { return controller_; }

    // Parameters. An unknown name, or a name of the other kind, is reported once and ignored.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Jumps to a state now, from its start. Returns false for an unknown state.
    bool Play(std::string_view state);

    // The playing state; empty without a controller.
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view state) const;
    const AnimClip* CurrentClip() const;
    float CurrentStateTime() const;       // seconds into the clip (within the current loop)
    float CurrentNormalizedTime() const;  // 0 at the start, 1 at the end of the first loop

    void Update() override;

  private:
    void Step(float seconds);
    int Param(std::string_view name, AnimParamKind kind, const char* use) const;
    void Enter(int state);
    bool Holds(const AnimatorController::Transition& t) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<uint8_t> values_;  // per parameter: bool value, or trigger set
    int state_ = -1;
    uint64_t entries_ = 0;  // counts state entries, so an event that changes state ends the old one's events
    detail::Playhead head_;
    std::vector<const AnimEvent*> passed_;
};

}  // namespace bh
