// The rivals' economy per frame, on the default level from an empty save: every rival of the
// level working at once (each woken, whatever its island's place in the chain), next to the
// player's economy alone (the economy minute's rounds, rivals at rest), both together, and the
// level standing still with nobody at work. Each run
// is a minute of game time at 1/60 s frames; loading the level is not counted. Prints the wall
// time of a frame and what the rivals got done in the minute.
#include <chrono>
#include <filesystem>
#include <sstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/app/Scenario.h"
#include "platform/app/Session.h"
#include "platform/app/SessionHost.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "EconomyRound.h"
#include "game/SaveKeys.h"
#include "rivals/Competitors.h"
#include "world/GameHooks.h"

namespace {

using namespace bh;

const char* kRound = bench::kEconomyRound;

// kNobody: the level standing still, rivals at rest (the floor under the other three).
enum Mode { kPlayerOnly = 0, kRivalsOnly = 1, kBoth = 2, kNobody = 3 };

void BM_RivalsMinute(benchmark::State& state) {
    const Mode mode = static_cast<Mode>(state.range(0));
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "bh_rivals_bench";
    AppHooks hooks = GameHooks();
    std::string script;
    for (int i = 0; i < 4; ++i) script += kRound;
    ScenarioParse parsed = ParseScenario(script);
    double perFrame = 0, bricks = 0, grounds = 0, towers = 0;
    int rivals = 0;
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
        session.Frame();
        // Looked up once, before the measured frames.
        std::vector<Competitors*> all = session.scene().FindObjectsOfType<Competitors>();
        rivals = static_cast<int>(all.size());
        for (Competitors* c : all) {
            if (mode == kPlayerOnly || mode == kNobody) {
                c->StopEconomy();
            } else if (!c->InMissions) {
                c->ResumeEconomy();
            }
        }
        auto begin = std::chrono::steady_clock::now();
        const double start = session.scene().time().Now();
        if (mode == kPlayerOnly || mode == kBoth) {
            SessionHost host(session);
            RunScenario(parsed.commands, host, "rivals");
        }
        while (session.scene().time().Now() < 60.0) session.Frame();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(wall);
        perFrame = wall / ((session.scene().time().Now() - start) * 60.0);
        Store* store = session.scene().FindService<Store>();
        bricks = grounds = towers = 0;
        for (Competitors* c : all) {
            bricks +=
                store->GetInt(SaveKeys::LengthBrick(c->Name)) + store->GetInt(SaveKeys::RivalMoney(c->Name));
            grounds += store->GetInt(SaveKeys::LimitedGround(c->Name));
            towers += store->GetInt(SaveKeys::LimitedBuilding(c->Name));
        }
        session.End();
    }
    state.counters["us_per_frame"] = perFrame * 1e6;
    state.counters["rivals"] = rivals;
    // Bricks carried or sold, plots bought and towers finished by all the rivals in the minute.
    state.counters["rival_bricks"] = bricks;
    state.counters["rival_plots"] = grounds;
    state.counters["rival_towers"] = towers;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RivalsMinute)
    ->ArgName("mode")
    ->Arg(kPlayerOnly)
    ->Arg(kRivalsOnly)
    ->Arg(kBoth)
    ->Arg(kNobody)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
