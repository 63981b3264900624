// A headless minute of the economy loop on the default level: the commander smashes stones,
// sells at the market and buys plots, driven as a scenario script drives him. Prints how many
// times faster than real time the minute runs.
#include <chrono>
#include <filesystem>
#include <sstream>

#include <benchmark/benchmark.h>

#include "platform/app/Scenario.h"
#include "platform/app/Session.h"
#include "platform/app/SessionHost.h"
#include "platform/core/Scene.h"

#include "EconomyRound.h"
#include "world/GameHooks.h"

namespace {

using namespace bh;

const char* kRound = bench::kEconomyRound;

void BM_EconomyMinute(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "bh_economy_bench";
    AppHooks hooks = GameHooks();
    std::string script;
    for (int i = 0; i < 4; ++i) script += kRound;
    ScenarioParse parsed = ParseScenario(script);
    double ratio = 0, gameSeconds = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Options o;
        o.headless = true;
        o.save = (dir / "save.db").string();
        std::ostringstream err;
        HeadlessSession session(o, hooks, err);
        if (session.Begin() != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        auto begin = std::chrono::steady_clock::now();
        session.Frame();
        SessionHost host(session);
        // The rounds, then whatever is left of the minute standing still.
        RunScenario(parsed.commands, host, "economy");
        while (session.scene().time().Now() < 60.0) session.Frame();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(wall);
        gameSeconds = session.scene().time().Now();
        ratio = gameSeconds / wall;
        session.End();
    }
    state.counters["game_seconds"] = gameSeconds;
    state.counters["times_real_time"] = ratio;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EconomyMinute)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
