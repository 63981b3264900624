// Per-frame cost of the animation, sound and HUD state of a busy level: many animated figures,
// crowds of vertex-animated soldiers, and HUD look-ups and taps as the scenario runner does them.

#include <benchmark/benchmark.h>

#include "platform/anim/Animator.h"
#include "platform/anim/VertexAnimation.h"
#include "platform/app/Frame.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/UiService.h"
#include "platform/ui/Widgets.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Receiver : public Behaviour<Receiver> {
  public:
    int hits = 0;
    static constexpr auto Operations() {
        return std::array{Operation{"CrackingStone", &Receiver::Hit},
                          Operation{"ResetAfterCraft", &Receiver::Hit}};
    }
    void Hit() { ++hits; }
};

std::shared_ptr<const AnimatorController> Commander() {
    return AnimatorController::Create({
        .Name = "Commander",
        .Parameters = {{"Run", AnimParamKind::Bool}, {"Rock", AnimParamKind::Trigger}},
        .States = {{"Idle", {"Idle", 1.0f, true}},
                   {"Run", {"Run", 0.8f, true}},
                   {"Rock", {"Rock", 1.2f, false, 1, {{0.5f, "CrackingStone"}, {1.2f, "ResetAfterCraft"}}}}},
        .Transitions = {{.From = "Any", .To = "Rock", .Conditions = {{"Rock"}}},
                        {.From = "Rock", .To = "Idle", .HasExitTime = true, .ExitTime = 1},
                        {.From = "Idle", .To = "Run", .Conditions = {{"Run"}}},
                        {.From = "Run", .To = "Idle", .Conditions = {{"Run", AnimConditionMode::IfNot}}}},
    });
}

// N commanders swinging and running, plus 4 N soldiers on vertex clips; one frame per iteration.
void BM_AnimatedFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene;
    auto controller = Commander();
    std::vector<Animator*> animators;
    for (int i = 0; i < n; ++i) {
        GameObject& o = scene.CreateObject("Commander");
        animators.push_back(&o.AddComponent<Animator>(controller));
        o.AddComponent<Receiver>();
    }
    for (int i = 0; i < 4 * n; ++i) {
        auto& v = scene.CreateObject("Soldier").AddComponent<VertexAnimation>();
        v.Clips = {{"Run", 0.5f, true}, {"Boxing", 0.6f, false}};
        v.DefaultClip = "Run";
    }
    int64_t frame = 0;
    for (auto _ : state) {
        // Every commander swings once every two seconds and toggles running in between.
        for (int i = 0; i < n; ++i) {
            if ((frame + i) % 120 == 0) animators[static_cast<size_t>(i)]->SetTrigger("Rock");
            if ((frame + i) % 120 == 90) animators[static_cast<size_t>(i)]->SetBool("Run", true);
            if ((frame + i) % 120 == 110) animators[static_cast<size_t>(i)]->SetBool("Run", false);
        }
        RunFrame(scene, kFrame);
        ++frame;
    }
    state.counters["figures"] = 5.0 * n;
}
BENCHMARK(BM_AnimatedFrame)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// A HUD of `range` elements in a level of 5000 objects: a label read by name and a tap.
void BM_HudQuery(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 5000; ++i) scene.CreateObject("World " + std::to_string(i));
    scene.AddService<Input>();
    auto& ui = scene.AddService<UiService>(scene);
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& o = scene.CreateObject("Text_" + std::to_string(i), &canvas);
        o.AddComponent<RectTransform>(Vec2{0.5f, 0.5f}, Vec2{0, static_cast<float>(i)}, Vec2{100, 40});
        o.AddComponent<Text>().Value = std::to_string(i);
    }
    GameObject& b = scene.CreateObject("Valid_Button", &canvas);
    b.AddComponent<RectTransform>(Vec2{0.5f, 0.1f}, Vec2{}, Vec2{300, 120});
    b.AddComponent<Button>();
    const bool tap = state.range(1) != 0;
    for (auto _ : state) {
        if (tap)
            benchmark::DoNotOptimize(ui.Tap({0.5f, 0.1f}));
        else
            benchmark::DoNotOptimize(ui.LabelText("Text_7"));
    }
}
BENCHMARK(BM_HudQuery)
    ->ArgsProduct({{50, 500}, {0, 1}})
    ->ArgNames({"elements", "tap"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bh

BENCHMARK_MAIN();
