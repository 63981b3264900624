// Engine core figures: per-component frame dispatch and template cloning.
#include <benchmark/benchmark.h>

#include "platform/app/Frame.h"
#include "platform/core/Scene.h"

namespace {

using namespace bh;

// A component with a little state to touch, like most game components.
class Spinner : public Behaviour<Spinner> {
  public:
    float angle = 0;
    void Update() override { angle += Time().deltaTime() * 90.0f; }
};

class Holder : public Behaviour<Holder> {
  public:
    Handle<GameObject> Part;
    static constexpr auto Fields() { return std::tuple{Field{"Part", &Holder::Part}}; }
};

// One frame over 10,000 active components (on 10,000 objects, created interleaved with other
// allocations so they are not laid out in order).
void BM_FrameDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scene scene;
    std::vector<GameObject*> filler;
    for (int i = 0; i < n; ++i) {
        scene.CreateObject("Spinner").AddComponent<Spinner>();
        filler.push_back(&scene.CreateObject("Filler"));
    }
    RunFrame(scene, 1.0f / 60.0f);  // starts
    for (auto _ : state) RunFrame(scene, 1.0f / 60.0f);
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Clone and destroy a 20-object template with a component per object and references inside.
void BM_CloneTemplate20(benchmark::State& state) {
    Scene templates;
    GameObject& root = templates.CreateObject("Soldier", nullptr, false);
    GameObject* last = &root;
    for (int i = 0; i < 19; ++i) {
        GameObject& o = templates.CreateObject("Part", i % 3 == 0 ? &root : last);
        o.AddComponent<Holder>().Part = last;
        last = &o;
    }
    root.AddComponent<Holder>().Part = last;
    Scene scene;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            GameObject& copy = scene.Instantiate(root, {1, 0, 1}, Quat::Identity());
            scene.DestroyImmediate(&copy);
        }
    }
    state.counters["per_clone_and_destroy"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CloneTemplate20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
