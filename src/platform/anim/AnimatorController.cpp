/*
 * Turns an animator definition written with names into a checked controller that works with
 * indices. Create runs Validate first and builds nothing if that finds a problem, so the later
 * steps can use looked-up indices without testing them. The result is handed out as const, which
 * lets several animators share it while they keep their own values.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>
#include <unordered_set>

namespace bh {

namespace {
// An empty source means the same as "Any", so such a transition can start from whichever state
// plays.
bool IsAny(const std::string& from) { return from.empty() || from == "Any"; }

// Linear search for the first element with that Name, for lists of states and parameters alike; -1
// if there is none.
int IndexOf(const auto& list, std::string_view name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Name == name) return static_cast<int>(i);
    return -1;
}
}  // namespace

// Collects all problems instead of stopping at the first, so one run shows everything there is to
// correct. An empty result means that the definition can be built.
std::vector<std::string> AnimatorController::Validate(const AnimatorControllerDef& def) {
    std::vector<std::string> errors;
    const std::string who = "animator controller \"" + def.Name + "\"";
    auto add = [&](const std::string& what) { errors.push_back(who + ": " + what); };

    std::unordered_set<std::string> seen;
    for (const AnimParamDef& p : def.Parameters) {
        if (p.Name.empty())
            add("a parameter has no name");
        else if (!seen.insert(p.Name).second)
            add("parameter \"" + p.Name + "\" is declared twice");
    }
    if (def.States.empty()) add("it has no state");
    // Names must be unique within their own list, so a state may share its name with a parameter.
    seen.clear();
    for (const AnimStateDef& s : def.States) {
        if (s.Name.empty())
            add("a state has no name");
        else if (s.Name == "Any")
            add("\"Any\" is reserved for transitions from every state; rename the state");
        else if (!seen.insert(s.Name).second)
            add("state \"" + s.Name + "\" is declared twice");
        for (const std::string& e : ValidateClip(s.Clip)) add("state \"" + s.Name + "\": " + e);
        if (!(s.Speed >= 0) || !std::isfinite(s.Speed))
            add("state \"" + s.Name + "\": speed must be 0 or more");
    }
    // An empty default is allowed; Create then takes the first state.
    if (!def.DefaultState.empty() && IndexOf(def.States, def.DefaultState) < 0)
        add("default state \"" + def.DefaultState + "\" is not one of its states");

    for (size_t i = 0; i < def.Transitions.size(); ++i) {
        const AnimTransitionDef& t = def.Transitions[i];
        // Transitions have no names, so messages count them from 1 and show both ends, as in
        // "transition 1 (Any -> Run)".
        const std::string tw = "transition " + std::to_string(i + 1) + " (" +
                               (IsAny(t.From) ? "Any" : t.From) + " -> " + t.To + ")";
        if (!IsAny(t.From) && IndexOf(def.States, t.From) < 0) add(tw + ": no state \"" + t.From + "\"");
        if (IndexOf(def.States, t.To) < 0) add(tw + ": no state \"" + t.To + "\"");
        if (t.Conditions.empty() && !t.HasExitTime)
            add(tw + ": it has neither a condition nor an exit time, so it would fire every step");
        // The negated test also catches NaN.
        if (t.HasExitTime && (!(t.ExitTime >= 0) || !std::isfinite(t.ExitTime)))
            add(tw + ": exit time must be 0 or more");
        for (const AnimConditionDef& c : t.Conditions) {
            int p = IndexOf(def.Parameters, c.Parameter);
            if (p < 0) {
                add(tw + ": no parameter \"" + c.Parameter + "\"");
            } else if (def.Parameters[static_cast<size_t>(p)].Kind == AnimParamKind::Trigger &&
                       c.Mode == AnimConditionMode::IfNot) {
                add(tw + ": trigger \"" + c.Parameter + "\" can only be tested as set");
            }
        }
    }
    return errors;
}

// Returns null if the definition has problems and appends them to errors, keeping what the list
// already holds. The caller may pass null for errors to learn just whether it worked.
std::shared_ptr<const AnimatorController> AnimatorController::Create(AnimatorControllerDef def,
                                                                     std::vector<std::string>* errors) {
    std::vector<std::string> found = Validate(def);
    if (!found.empty()) {
        if (errors) errors->insert(errors->end(), found.begin(), found.end());
        return nullptr;
    }
    std::shared_ptr<AnimatorController> c(new AnimatorController());
    c->def_ = std::move(def);
    // The parameter def has been moved from, so everything below reads the stored definition.
    const AnimatorControllerDef& d = c->def_;
    // Index 0 exists, because Validate rejects a definition without states.
    c->defaultState_ = d.DefaultState.empty() ? 0 : IndexOf(d.States, d.DefaultState);
    // The first pass takes the "Any" transitions and the second the rest, each in declared order.
    // Idle -> Run, Any -> Hit, Run -> Idle becomes Any -> Hit, Idle -> Run, Run -> Idle.
    // Animator::Step takes the first one that holds, so this order is what gives "Any" precedence.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimTransitionDef& t : d.Transitions) {
            bool any = IsAny(t.From);
            if (any != (pass == 0)) continue;
            Transition r;
            // Animator::Step reads a negative source as "Any".
            r.from = any ? -1 : IndexOf(d.States, t.From);
            r.to = IndexOf(d.States, t.To);
            r.hasExitTime = t.HasExitTime;
            r.exitTime = t.ExitTime;
            r.toSelf = t.CanTransitionToSelf;
            for (const AnimConditionDef& cd : t.Conditions) {
                int p = IndexOf(d.Parameters, cd.Parameter);
                // The trigger flag is stored with the condition so that Animator can test and
                // clear triggers without looking up the parameter's kind.
                r.conditions.push_back({p, cd.Mode == AnimConditionMode::If,
                                        d.Parameters[static_cast<size_t>(p)].Kind == AnimParamKind::Trigger});
            }
            c->transitions_.push_back(std::move(r));
        }
    }
    return c;
}

// Both lookups give -1 for an unknown name, which Animator turns into a warning.
int AnimatorController::StateIndex(std::string_view name) const { return IndexOf(def_.States, name); }
int AnimatorController::ParamIndex(std::string_view name) const { return IndexOf(def_.Parameters, name); }

}  // namespace bh
