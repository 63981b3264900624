// The default level from its files to its first frame, headless: templates and level read,
// world generated and linked, save opened, commanders created, world switched on, one frame.
#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "platform/app/Frame.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "world/Level.h"
#include "world/MainGame.h"

namespace {

using namespace bh;

void BM_DefaultLevelToFirstFrame(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "bh_level_bench";
    std::filesystem::create_directories(dir);
    size_t objects = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto begin = std::chrono::steady_clock::now();
        Scene scene;
        LevelLoad load = LoadLevel(scene, DefaultContentDir(), DefaultLevelDir());
        if (!load.ok()) {
            state.SkipWithError(load.error.c_str());
            break;
        }
        StoreError error;
        auto store = Store::Open((dir / "save.db").string(), error);
        scene.AddService<Store>(std::move(*store));
        StartLevel(scene, *load.game);
        RunFrame(scene, 1.0 / 60.0);
        // Tearing the scene down is not part of the load.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        objects = scene.ObjectCount();
    }
    state.counters["objects"] = static_cast<double>(objects);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DefaultLevelToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
