/*
 * Plays a shared, read-only AnimatorController on one object. The controller holds states,
 * transitions and parameter definitions; the animator keeps what differs per object: parameter
 * values, the playing state and its playhead. Update feeds frame time to Step, which advances the
 * clip, sends the passed events and then takes at most one transition. Both transitions and Play
 * go through Enter, whose entry count lets Step notice that an event receiver has changed the
 * state under it.
 */
#include "platform/anim/Animator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace bh {

namespace {
// CurrentStateName returns a reference, so the empty name has to be an object that outlives the
// call.
const std::string kNoState;
const char* KindName(AnimParamKind k) { return k == AnimParamKind::Bool ? "bool" : "trigger"; }
}  // namespace

// Shares the controller but leaves parameter values, state and playhead behind; SetController
// builds them anew.
Animator::Animator(const Animator& o) : Behaviour<Animator>(o), Speed(o.Speed) {
    SetController(o.controller_);
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    // With -1 the animator is idle: Step returns at once and the state queries give empty, null or
    // zero results.
    state_ = -1;
    if (!controller_) return;
    values_.resize(controller_->ParamCount());
    for (size_t i = 0; i < values_.size(); ++i) {
        const AnimParamDef& p = controller_->Param(static_cast<int>(i));
        // A trigger starts unset, even if its definition has Default on.
        values_[i] = p.Kind == AnimParamKind::Bool && p.Default;
    }
    Enter(controller_->DefaultState());
}

// Turns a name into an index into values_, or -1 after a warning if the controller is missing, the
// name is unknown or the kind differs. Callers must test for -1 before indexing.
int Animator::Param(std::string_view name, AnimParamKind kind, const char* use) const {
    const std::string& object = gameObject().name();
    if (!controller_) {
        log::Once("anim-nocontroller:" + object, log::Level::Warning,
                  "animator on \"" + object + "\" has no controller; " + use + " \"" + std::string(name) +
                      "\" was ignored");
        return -1;
    }
    int i = controller_->ParamIndex(name);
    if (i < 0) {
        log::Once("anim-param:" + controller_->name() + ":" + std::string(name), log::Level::Warning,
                  "animator controller \"" + controller_->name() + "\" (on \"" + object +
                      "\") has no parameter \"" + std::string(name) + "\"; " + use + " was ignored");
        return -1;
    }
    if (controller_->Param(i).Kind != kind) {
        log::Once("anim-kind:" + controller_->name() + ":" + std::string(name), log::Level::Warning,
                  "animator controller \"" + controller_->name() + "\": parameter \"" + std::string(name) +
                      "\" is a " + KindName(controller_->Param(i).Kind) + ", not a " + KindName(kind) + "; " +
                      use + " was ignored");
        return -1;
    }
    return i;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, AnimParamKind::Bool, "SetBool"); i >= 0) values_[static_cast<size_t>(i)] = value;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Param(name, AnimParamKind::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)];
}
void Animator::SetTrigger(std::string_view name) {
    if (int i = Param(name, AnimParamKind::Trigger, "SetTrigger"); i >= 0)
        values_[static_cast<size_t>(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Param(name, AnimParamKind::Trigger, "ResetTrigger"); i >= 0)
        values_[static_cast<size_t>(i)] = 0;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    int i = Param(name, AnimParamKind::Trigger, "IsTriggerSet");
    return i >= 0 && values_[static_cast<size_t>(i)];
}

// Naming the state that already plays restarts it from 0. An unknown name leaves the current state
// running.
bool Animator::Play(std::string_view state) {
    int i = controller_ ? controller_->StateIndex(state) : -1;
    if (i < 0) {
        const std::string& object = gameObject().name();
        log::Once("anim-state:" + object + ":" + std::string(state), log::Level::Warning,
                  "animator on \"" + object + "\" has no state \"" + std::string(state) + "\" to play");
        return false;
    }
    Enter(i);
    return true;
}

// Time left over from the old state isn't carried into the new one. The count rises even when the
// same state is entered again, which comparing state_ alone would miss.
void Animator::Enter(int state) {
    state_ = state;
    head_.Restart();
    ++entries_;
}

const std::string& Animator::CurrentStateName() const {
    return state_ >= 0 ? controller_->State(state_).Name : kNoState;
}
bool Animator::IsInState(std::string_view state) const { return state_ >= 0 && CurrentStateName() == state; }
const AnimClip* Animator::CurrentClip() const {
    return state_ >= 0 ? &controller_->State(state_).Clip : nullptr;
}
float Animator::CurrentStateTime() const {
    return state_ >= 0 ? static_cast<float>(head_.ClipTime(*CurrentClip())) : 0.0f;
}
float Animator::CurrentNormalizedTime() const {
    return state_ >= 0 ? static_cast<float>(head_.NormalizedTime(*CurrentClip())) : 0.0f;
}

// All conditions must hold along with the exit time, which is measured in clip lengths: 0.9 of a 2
// s clip is reached at 1.8 s. For a looping clip the time keeps growing past 1, while a one-shot
// clip stops at 1, so a larger exit time never holds for it.
bool Animator::Holds(const AnimatorController::Transition& t) const {
    if (t.hasExitTime && head_.NormalizedTime(*CurrentClip()) < static_cast<double>(t.exitTime) - 1e-6)
        return false;
    for (const auto& c : t.conditions) {
        bool v = values_[static_cast<size_t>(c.param)] != 0;
        if (c.trigger ? !v : v != c.wantTrue) return false;
    }
    return true;
}

void Animator::Update() { Step(Time().frameDeltaTime()); }

void Animator::Step(float seconds) {
    if (!controller_ || state_ < 0) return;
    // An event may swap the controller; this keeps the clip and its events alive meanwhile.
    std::shared_ptr<const AnimatorController> keep = controller_;
    const AnimStateDef& state = keep->State(state_);
    passed_.clear();
    // The factors multiply: a 0.1 s frame at Speed 2, state speed 1 and clip speed 0.5 moves the
    // clip by 0.1 s.
    detail::Advance(state.Clip, head_, static_cast<double>(seconds) * Speed * state.Speed * state.Clip.Speed,
                    passed_);
    if (!passed_.empty()) {
        // Works on a copy because a receiver may call Update on this animator, and that would
        // clear passed_ during the loop.
        const std::vector<const AnimEvent*> events = passed_;
        const uint64_t entry = entries_;
        for (const AnimEvent* e : events) {
            // Events stop once a receiver switches the animator off, its object off, or the state.
            if (!isActiveAndEnabled() || entries_ != entry || controller_ != keep) return;
            detail::SendEvent(*this, *e, state.Clip.Name);
        }
        // The last receiver may have changed things as well, and the transitions below must not be
        // tested against a state that has been left.
        if (!isActiveAndEnabled() || entries_ != entry || controller_ != keep) return;
    }
    for (const auto& t : keep->Transitions()) {
        if (t.from >= 0 && t.from != state_) continue;
        // Without this, an "Any" transition whose bool stays true would restart its own target
        // state in each step.
        if (t.from < 0 && t.to == state_ && !t.toSelf) continue;
        if (!Holds(t)) continue;
        // Uses up the triggers of the transition taken; other triggers that are set stay set for
        // later steps.
        for (const auto& c : t.conditions)
            if (c.trigger) values_[static_cast<size_t>(c.param)] = 0;
        Enter(t.to);
        // One transition per step, so the state just entered isn't tested before it has played.
        return;
    }
}

}  // namespace bh
