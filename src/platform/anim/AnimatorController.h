#pragma once
// Animation controllers: a state machine over clips, driven by named bool parameters and
// triggers. The description (AnimatorControllerDef) is plain data, laid out the way a content
// file holds it; AnimatorController is the checked, name-resolved form that animators share.
//
//   AnimatorControllerDef def{
//       .Name = "Commander",
//       .Parameters = {{"Run", AnimParamKind::Bool}, {"Build", AnimParamKind::Bool},
//                      {"Rock", AnimParamKind::Trigger}},
//       .States = {{"Idle", {"Idle", 1.0f, true}},
//                  {"Run", {"Run", 0.8f, true}},
//                  {"Rock", {"Rock", 1.2f, false, 1, {{0.5f, "CrackingStone"}, {1.2f, "ResetAfterCraft"}}}}},
//       .DefaultState = "Idle",
//       .Transitions = {{.From = "Any", .To = "Rock", .Conditions = {{"Rock"}}},
//                       {.From = "Rock", .To = "Idle", .HasExitTime = true, .ExitTime = 1},
//                       {.From = "Idle", .To = "Run", .Conditions = {{"Run"}}},
//                       {.From = "Run", .To = "Idle", .Conditions = {{"Run", AnimConditionMode::IfNot}}}},
//   };
//
// Transitions are instant (the windowed front-end may blend the poses; timing is the game's).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimClip.h"

namespace bh {

enum class AnimParamKind { Bool, Trigger };

struct AnimParamDef {
    std::string Name;
    AnimParamKind Kind = AnimParamKind::Bool;
    bool Default = false;  // bools only
};

enum class AnimConditionMode {
    If,     // the bool is true, or the trigger is set (a transition taken consumes its triggers)
    IfNot,  // the bool is false (not allowed for triggers)
};

struct AnimConditionDef {
    std::string Parameter;
    AnimConditionMode Mode = AnimConditionMode::If;
};

struct AnimTransitionDef {
    std::string From;  // a state name, or "Any" (or empty): from whatever state plays
    std::string To;
    std::vector<AnimConditionDef> Conditions;  // all must hold
    // With an exit time the transition waits until the state's normalized time (loops counted:
    // 1 is the end of the first loop) reaches ExitTime; with no condition it then goes by itself.
    bool HasExitTime = false;
    float ExitTime = 1;
    // An "Any" transition into the state already playing restarts it only when this is set.
    bool CanTransitionToSelf = false;
};

struct AnimStateDef {
    std::string Name;
    AnimClip Clip;
    float Speed = 1;  // multiplies the clip's own speed
};

struct AnimatorControllerDef {
    std::string Name;
    std::vector<AnimParamDef> Parameters;
    std::vector<AnimStateDef> States;
    std::string DefaultState;  // empty: the first state
    // Tested in this order: "Any" transitions first, then those of the playing state; the first
    // that holds is taken, at most one per step.
    std::vector<AnimTransitionDef> Transitions;
};

class AnimatorController {
  public:
    struct Condition {
        int param = -1;
        bool wantTrue = true;
        bool trigger = false;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;
        bool toSelf = false;
    };

    // Checks the description and resolves its names. On problems returns null and appends one
    // line per problem to `errors` (each names the controller and the offending state,
    // parameter, transition or event), so that a content loader can prefix its file name.
    static std::shared_ptr<const AnimatorController> Create(AnimatorControllerDef def,
                                                            std::vector<std::string>* errors = nullptr);
    static std::vector<std::string> Validate(const AnimatorControllerDef& def);

    const AnimatorControllerDef& def() const { return def_; }
    const std::string& name() const { return def_.Name; }
    int StateIndex(std::string_view name) const;  // -1 when absent
    int ParamIndex(std::string_view name) const;  // -1 when absent
    int DefaultState() const { return defaultState_; }
    size_t StateCount() const { return def_.States.size(); }
    size_t ParamCount() const { return def_.Parameters.size(); }
    const AnimStateDef& State(int i) const { return def_.States[static_cast<size_t>(i)]; }
    const AnimParamDef& Param(int i) const { return def_.Parameters[static_cast<size_t>(i)]; }
    const std::vector<Transition>& Transitions() const { return transitions_; }

  private:
    AnimatorController() = default;
    AnimatorControllerDef def_;
    int defaultState_ = 0;
    std::vector<Transition> transitions_;  // "Any" ones first, each group in description order
};

}  // namespace bh
