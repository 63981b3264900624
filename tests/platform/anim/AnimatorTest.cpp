#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/app/Frame.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The commander's controller as the game content shapes it: idle, run, build, and the
// one-shot "Rock" swing that reaches the stone at 0.5 s and ends at 1.2 s.
AnimatorControllerDef CommanderDef() {
    return {
        .Name = "Commander",
        .Parameters = {{"Run", AnimParamKind::Bool},
                       {"Build", AnimParamKind::Bool},
                       {"Rock", AnimParamKind::Trigger}},
        .States = {{"Idle", {"Idle", 1.0f, true}},
                   {"Run", {"Run", 0.8f, true}},
                   {"Build", {"Build", 0.6f, true}},
                   {"Rock", {"Rock", 1.2f, false, 1, {{0.5f, "CrackingStone"}, {1.2f, "ResetAfterCraft"}}}}},
        .DefaultState = "Idle",
        .Transitions = {{.From = "Any", .To = "Rock", .Conditions = {{"Rock"}}},
                        {.From = "Rock", .To = "Idle", .HasExitTime = true, .ExitTime = 1},
                        {.From = "Idle", .To = "Run", .Conditions = {{"Run"}}},
                        {.From = "Idle", .To = "Build", .Conditions = {{"Build"}}},
                        {.From = "Run", .To = "Idle", .Conditions = {{"Run", AnimConditionMode::IfNot}}},
                        {.From = "Build", .To = "Idle", .Conditions = {{"Build", AnimConditionMode::IfNot}}}},
    };
}

std::shared_ptr<const AnimatorController> Commander() {
    std::vector<std::string> errors;
    auto c = AnimatorController::Create(CommanderDef(), &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return c;
}

// Stands in for the commander: records the frame of every swing call.
class Swinger : public Behaviour<Swinger> {
  public:
    std::vector<int64_t> cracks, resets;
    bool disableOnCrack = false;
    static constexpr auto Operations() {
        return std::array{Operation{"CrackingStone", &Swinger::CrackingStone},
                          Operation{"ResetAfterCraft", &Swinger::ResetAfterCraft}};
    }
    void CrackingStone() {
        cracks.push_back(Time().frameCount());
        if (disableOnCrack) gameObject().GetComponent<Animator>()->SetEnabled(false);
    }
    void ResetAfterCraft() { resets.push_back(Time().frameCount()); }
};

struct AnimFixture : ::testing::Test {
    Scene scene;
    GameObject& commander = scene.CreateObject("Commander");
    Animator& anim = commander.AddComponent<Animator>(Commander());
    Swinger& swinger = commander.AddComponent<Swinger>();
    std::vector<std::string> warnings;

    void SetUp() override {
        log::ResetOnce();
        log::SetSink([this](log::Level, std::string_view m) { warnings.emplace_back(m); });
    }
    void TearDown() override { log::SetSink({}); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(scene, kFrame);
    }
};

TEST_F(AnimFixture, RockSwingCallsItsEventsOnTheRightFrames) {
    anim.SetTrigger("Rock");
    Frames(1);  // frame 1: the trigger is taken, the swing starts at 0
    EXPECT_TRUE(anim.IsInState("Rock"));
    EXPECT_FALSE(anim.IsTriggerSet("Rock")) << "taking the transition consumes the trigger";
    Frames(29);  // frame 30: 29/60 s into the swing
    EXPECT_TRUE(swinger.cracks.empty());
    Frames(1);  // frame 31: 0.5 s
    EXPECT_EQ(swinger.cracks, (std::vector<int64_t>{31}));
    Frames(41);  // frame 72: 71/60 s, still swinging
    EXPECT_TRUE(anim.IsInState("Rock"));
    EXPECT_TRUE(swinger.resets.empty());
    Frames(1);  // frame 73: 1.2 s, the end event, then back to idle by exit time
    EXPECT_EQ(swinger.resets, (std::vector<int64_t>{73}));
    EXPECT_TRUE(anim.IsInState("Idle"));
    Frames(200);
    EXPECT_EQ(swinger.cracks.size(), 1u) << "one trigger, one swing";
    EXPECT_EQ(swinger.resets.size(), 1u);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AnimFixture, BoolsDriveTheStates) {
    struct Case {
        bool run, build;
        const char* state;
    };
    // Applied in sequence: each row starts from where the previous one left the animator.
    const std::vector<Case> cases = {
        {true, false, "Run"},   {false, false, "Idle"},
        {false, true, "Build"}, {true, true, "Build"},  // build holds: no transition from Build to Run
        {true, false, "Idle"},                          // leaving Build goes through Idle first...
        {true, false, "Run"},                           // ...and Run follows on the next step
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        anim.SetBool("Run", cases[i].run);
        anim.SetBool("Build", cases[i].build);
        EXPECT_EQ(anim.GetBool("Run"), cases[i].run);
        Frames(1);
        EXPECT_EQ(anim.CurrentStateName(), cases[i].state);
    }
}

TEST_F(AnimFixture, TriggersAreFlagsConsumedOnce) {
    // Set twice before a step: still one swing.
    anim.SetTrigger("Rock");
    anim.SetTrigger("Rock");
    Frames(120);
    EXPECT_EQ(swinger.cracks.size(), 1u);

    // Reset before the step: no swing.
    anim.SetTrigger("Rock");
    anim.ResetTrigger("Rock");
    Frames(120);
    EXPECT_EQ(swinger.cracks.size(), 1u);

    // Set during a swing: it waits for the swing to end, then starts the next one.
    anim.SetTrigger("Rock");
    Frames(10);
    anim.SetTrigger("Rock");
    EXPECT_TRUE(anim.IsTriggerSet("Rock"));
    Frames(63);  // the first swing ends on this frame and returns to idle
    EXPECT_EQ(swinger.resets.size(), 2u);
    EXPECT_TRUE(anim.IsInState("Idle"));
    Frames(1);
    EXPECT_TRUE(anim.IsInState("Rock")) << "the pending trigger starts the second swing";
    Frames(80);
    EXPECT_EQ(swinger.cracks.size(), 3u);
    EXPECT_EQ(swinger.resets.size(), 3u);
}

TEST_F(AnimFixture, DisabledAnimatorNeitherAdvancesNorFires) {
    anim.SetTrigger("Rock");
    anim.SetEnabled(false);
    Frames(100);
    EXPECT_TRUE(anim.IsInState("Idle"));
    EXPECT_TRUE(anim.IsTriggerSet("Rock")) << "parameters wait for the animator";
    anim.SetEnabled(true);
    Frames(1);  // frame 101: swing starts
    EXPECT_TRUE(anim.IsInState("Rock"));
    Frames(20);  // 20 frames into it
    anim.SetEnabled(false);
    Frames(50);
    EXPECT_TRUE(swinger.cracks.empty());
    EXPECT_NEAR(anim.CurrentStateTime(), 20.0f / 60.0f, 1e-4f);
    anim.SetEnabled(true);
    Frames(9);
    EXPECT_TRUE(swinger.cracks.empty());
    Frames(1);  // 30 running frames: 0.5 s
    EXPECT_EQ(swinger.cracks, (std::vector<int64_t>{181}));

    // An inactive object counts as disabled.
    commander.SetActive(false);
    Frames(100);
    EXPECT_TRUE(swinger.resets.empty());
    commander.SetActive(true);
    Frames(42);
    EXPECT_EQ(swinger.resets.size(), 1u);
}

TEST_F(AnimFixture, ReceiverThatDisablesTheAnimatorStopsTheRestOfTheStep) {
    // Both events fall in one long step; the first switches the animator off.
    auto def = CommanderDef();
    def.States[3].Clip.Events = {{0.1f, "CrackingStone"}, {0.2f, "ResetAfterCraft"}};
    commander.GetComponent<Animator>()->SetController(AnimatorController::Create(def));
    swinger.disableOnCrack = true;
    anim.SetTrigger("Rock");
    RunFrame(scene, kFrame);
    RunFrame(scene, 0.5f);
    EXPECT_EQ(swinger.cracks.size(), 1u);
    EXPECT_TRUE(swinger.resets.empty());
    EXPECT_TRUE(anim.IsInState("Rock")) << "no transition after the animator was switched off";
}

TEST_F(AnimFixture, LoopingEventsFireOncePerLoopEvenInLongSteps) {
    auto def = CommanderDef();
    def.States[1].Clip.Events = {{0.0f, "CrackingStone"}, {0.4f, "ResetAfterCraft"}};  // Run: 0.8 s loop
    anim.SetController(AnimatorController::Create(def));
    anim.SetBool("Run", true);
    Frames(1);   // enters Run
    Frames(90);  // 1.5 s: events at 0, 0.4, 0.8 and 1.2
    EXPECT_EQ(swinger.cracks.size(), 2u) << "the event at 0 fires as each loop starts";
    EXPECT_EQ(swinger.resets.size(), 2u);
    EXPECT_NEAR(anim.CurrentNormalizedTime(), 1.875f, 1e-3f);
    EXPECT_NEAR(anim.CurrentStateTime(), 0.7f, 1e-3f);

    // At Speed 60 one frame is 1 s of clip, more than a loop: 1.5 s to 11.5 s passes the
    // loop starts 1.6 ... 11.2 and the midpoints 2.0 ... 10.8.
    swinger.cracks.clear();
    swinger.resets.clear();
    anim.Speed = 60;
    Frames(10);
    EXPECT_EQ(swinger.cracks.size(), 13u);
    EXPECT_EQ(swinger.resets.size(), 12u);
}

TEST_F(AnimFixture, UnknownNamesAreReportedOnceAndIgnored) {
    auto def = CommanderDef();
    def.States[3].Clip.Events.push_back({0.6f, "HitSoldiers"});
    anim.SetController(AnimatorController::Create(def));
    anim.SetBool("Jump", true);
    anim.SetBool("Jump", true);
    anim.SetTrigger("Run");  // a bool, not a trigger
    EXPECT_FALSE(anim.GetBool("Run")) << "the wrong-kind call changed nothing";
    EXPECT_FALSE(anim.Play("Fly"));
    anim.SetTrigger("Rock");
    Frames(80);
    EXPECT_EQ(swinger.cracks.size(), 1u) << "events before and after the unknown one still run";
    EXPECT_EQ(swinger.resets.size(), 1u);
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_NE(warnings[0].find("no parameter \"Jump\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("is a bool, not a trigger"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("no state \"Fly\""), std::string::npos) << warnings[2];
    EXPECT_NE(warnings[3].find("\"HitSoldiers\""), std::string::npos) << warnings[3];
}

TEST_F(AnimFixture, CopiesStartAfreshAndCallTheirOwnComponents) {
    anim.SetBool("Run", true);
    anim.SetTrigger("Rock");
    Frames(1);
    GameObject& copy = scene.Instantiate(commander);
    auto* copyAnim = copy.GetComponent<Animator>();
    auto* copySwinger = copy.GetComponent<Swinger>();
    EXPECT_TRUE(copyAnim->IsInState("Idle"));
    EXPECT_FALSE(copyAnim->GetBool("Run"));
    EXPECT_EQ(copyAnim->controller(), anim.controller()) << "copies share the controller";
    copyAnim->SetTrigger("Rock");
    Frames(40);
    EXPECT_EQ(swinger.cracks.size(), 1u);
    EXPECT_EQ(copySwinger->cracks.size(), 1u);
    EXPECT_GT(copySwinger->cracks[0], swinger.cracks[0]);
}

TEST(AnimatorController, ValidationNamesTheProblem) {
    struct Case {
        const char* what;
        std::function<void(AnimatorControllerDef&)> spoil;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"unknown target state", [](auto& d) { d.Transitions[0].To = "Swim"; }, "no state \"Swim\""},
        {"unknown source state", [](auto& d) { d.Transitions[1].From = "Rok"; }, "no state \"Rok\""},
        {"unknown parameter", [](auto& d) { d.Transitions[2].Conditions[0].Parameter = "Runn"; },
         "no parameter \"Runn\""},
        {"trigger tested as unset",
         [](auto& d) { d.Transitions[0].Conditions[0].Mode = AnimConditionMode::IfNot; },
         "trigger \"Rock\" can only be tested as set"},
        {"always-firing transition", [](auto& d) { d.Transitions[1].HasExitTime = false; },
         "neither a condition nor an exit time"},
        {"duplicate state", [](auto& d) { d.States[1].Name = "Idle"; }, "state \"Idle\" is declared twice"},
        {"duplicate parameter", [](auto& d) { d.Parameters[1].Name = "Run"; },
         "parameter \"Run\" is declared twice"},
        {"missing default", [](auto& d) { d.DefaultState = "Sleep"; }, "default state \"Sleep\""},
        {"zero length", [](auto& d) { d.States[0].Clip.Length = 0; }, "length must be more than 0"},
        {"event past the end", [](auto& d) { d.States[3].Clip.Events[1].Time = 2; }, "lies outside the clip"},
        {"no states", [](auto& d) { d.States.clear(), d.Transitions.clear(); }, "it has no state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatorControllerDef def = CommanderDef();
        c.spoil(def);
        std::vector<std::string> errors;
        EXPECT_EQ(AnimatorController::Create(def, &errors), nullptr);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_EQ(errors[0].rfind("animator controller \"Commander\": ", 0), 0u) << errors[0];
    }
}

}  // namespace
}  // namespace bh
