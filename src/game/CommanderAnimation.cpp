/*
 * Builds one animation state machine and hands the same instance to the commanders' animators.
 * CommanderController creates it on the first call, and CommanderAnimator makes sure a given
 * commander has an animator with a controller. Callers then steer it by setting the parameters
 * named in the table.
 */
#include "game/CommanderAnimation.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"

namespace bh {

std::shared_ptr<const AnimatorController> CommanderController() {
    // A function-local static, so the lambda runs once and later calls share the result. It is
    // const because a change would show on every commander using it.
    static const std::shared_ptr<const AnimatorController> controller = [] {
        // States, parameters and transitions refer to each other by text, so a rename has to be
        // made in every row that uses the name. Build starts only from Idle: a running commander
        // needs Run cleared first, then Build set. Boxing starts from Idle or Run but ends in
        // Idle, from where a Run still set starts the run again. Rock has no condition on its way
        // out; it leaves at exit time 1, the end of the swing, with its events at 0.45 s and 0.9
        // s. Death has no row of its own leading out.
        AnimatorControllerDef def{
            .Name = "Commander",
            .Parameters = {{"Run", AnimParamKind::Bool},
                           {"Build", AnimParamKind::Bool},
                           {"Rock", AnimParamKind::Trigger},
                           {"Boxing", AnimParamKind::Bool},
                           {"Death", AnimParamKind::Bool},
                           // The war's scenes: a rival pushing his cannon or at the wheel has a
                           // state of its own (LimbPose shows it); a run under orders is the run.
                           {"Escape", AnimParamKind::Bool},
                           {"Driving", AnimParamKind::Bool},
                           {"Waving", AnimParamKind::Bool},
                           // On a reward catapult's seat.
                           {"Seated", AnimParamKind::Bool},
                           {"Pushing", AnimParamKind::Bool}},
            .States = {{"Idle", {"Idle", 1.0f, true}},
                       {"Run", {"Run", 0.6f, true}},
                       {"Build", {"Build", 0.8f, true}},
                       // A rival fighting a soldier in person.
                       {"Boxing", {"Boxing", 0.4f, true}},
                       // A beaten rival falls and lies there until it is gone.
                       {"Death", {"Death", 1.0f, false}},
                       // A rival behind its cannon, pushing it as it walks, and one at the wheel.
                       {"Pushing", {"Pushing", 1.0f, true}},
                       {"Driving", {"Driving", 1.0f, true}},
                       {"Seated", {"Seated", 1.0f, true}},
                       {"Rock",
                        {"Rock",
                         kSwingLength,
                         false,
                         1,
                         {{kSwingImpact, "CrackingStone"}, {kSwingLength, "ResetAfterCraft"}}}}},
            .DefaultState = "Idle",
            .Transitions =
                {{.From = "Any", .To = "Death", .Conditions = {{"Death"}}},
                 {.From = "Any", .To = "Pushing", .Conditions = {{"Pushing"}}},
                 {.From = "Pushing", .To = "Idle", .Conditions = {{"Pushing", AnimConditionMode::IfNot}}},
                 {.From = "Any", .To = "Driving", .Conditions = {{"Driving"}}},
                 {.From = "Driving", .To = "Idle", .Conditions = {{"Driving", AnimConditionMode::IfNot}}},
                 {.From = "Any", .To = "Seated", .Conditions = {{"Seated"}}},
                 {.From = "Seated", .To = "Idle", .Conditions = {{"Seated", AnimConditionMode::IfNot}}},
                 {.From = "Any", .To = "Rock", .Conditions = {{"Rock"}}},
                 {.From = "Rock", .To = "Idle", .HasExitTime = true, .ExitTime = 1},
                 {.From = "Idle", .To = "Run", .Conditions = {{"Run"}}},
                 {.From = "Run", .To = "Idle", .Conditions = {{"Run", AnimConditionMode::IfNot}}},
                 {.From = "Idle", .To = "Build", .Conditions = {{"Build"}}},
                 {.From = "Build", .To = "Idle", .Conditions = {{"Build", AnimConditionMode::IfNot}}},
                 {.From = "Idle", .To = "Boxing", .Conditions = {{"Boxing"}}},
                 {.From = "Run", .To = "Boxing", .Conditions = {{"Boxing"}}},
                 {.From = "Boxing", .To = "Idle", .Conditions = {{"Boxing", AnimConditionMode::IfNot}}}},
        };
        // The definition is moved from here, so def must not be read after this call.
        return AnimatorController::Create(std::move(def));
    }();
    return controller;
}

// An animator that already has a controller keeps it, even one other than this, so repeated calls
// change nothing more.
Animator& CommanderAnimator(GameObject& commander) {
    Animator* am = commander.GetComponent<Animator>();
    if (!am) return commander.AddComponent<Animator>(CommanderController());
    if (!am->controller()) am->SetController(CommanderController());
    return *am;
}

}  // namespace bh
