// The war's bodies on the default level, headless: N of the player's soldiers against N
// defenders across the first bridge, each pair running at each other once the soldier touches
// the deck, boxing and dying together. Measured is the whole frame (logic, physics, navigation,
// animation, routines), per frame, next to the same number of bare crowd agents on the same
// level running at partners in the same pairs (no soldier logic, no bodies, no clips), and the
// heap allocations per frame of each. After the runs a table gives the growth of both with N.
//
//   build/default/bench/bench_war [--per-side N[,N...]]   (50 to 800; default 50,100,200,400,800)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include "platform/app/Frame.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"

#include "../tests/support/CountingWar.h"
#include "AllocCounter.h"
#include "economy/Character.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/WarServices.h"
#include "rivals/Competitors.h"
#include "war/EnemySoldiers.h"
#include "war/PrincipalSoldiers.h"
#include "world/Level.h"
#include "world/MainGame.h"

namespace {

using namespace bh;

constexpr int kFrames = 900;  // 15 s of play: the run, the crossing and the duels
constexpr double kStep = 1.0 / 60.0;
constexpr const char* kBridge = "ObjectWorld0155";

struct Level {
    Scene scene;
    std::unique_ptr<Store> keep;
    MainGame* game = nullptr;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "bh_war_bench";

    bool Open(benchmark::State& state, const std::function<void(Store&)>& seed = {}) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        LevelLoad load = LoadLevel(scene, DefaultContentDir(), DefaultLevelDir());
        if (!load.ok()) {
            state.SkipWithError(load.error.c_str());
            return false;
        }
        StoreError error;
        auto store = Store::Open((dir / "save.db").string(), error);
        if (!store) {
            state.SkipWithError(error.message.c_str());
            return false;
        }
        Store& s = scene.AddService<Store>(std::move(*store));
        s.SetString(SaveKeys::ActiveTutorial, SaveFlags::False);
        s.SetString(SaveKeys::BridgeState(kBridge), SaveFlags::Unlocked);
        s.SetString(SaveKeys::StatusBuilding(kBridge), SaveFlags::Complete);
        if (seed)
            seed(s);
        else
            s.SetString(SaveKeys::BridgeUnlockedForever(kBridge), SaveFlags::True);
        game = load.game;
        StartLevel(scene, *game);
        RunFrame(scene, kStep);
        return true;
    }
    ~Level() { std::filesystem::remove_all(dir); }
    Vec3 Home() const { return game->PrincipalCharacter->transform().position(); }
    GameObject* Rival() const { return game->Level().Islands[1]->GetComponent<Island>()->Island_Owner.Get(); }
    // Grid places around `centre`, a soldier's width apart, in ranks of 20.
    static Vec3 Place(Vec3 centre, int k, int count) {
        const int ranks = (count + 19) / 20;
        return {centre.x - 9.5f + static_cast<float>(k % 20), centre.y,
                centre.z - 0.5f * static_cast<float>(ranks - 1) + static_cast<float>(k / 20)};
    }
};

// Wall milliseconds and heap allocations per frame of a run of frames.
struct Run {
    double ms = 0, allocations = 0;
};
template <class Step>
Run Frames(int n, Step&& step) {
    const uint64_t allocations = bench::AllocCount();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) step(i);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return {ms / n, static_cast<double>(bench::AllocCount() - allocations) / n};
}

struct Result {
    int perSide = 0;
    Run war, crowd, idle;
    int fallen = 0;
};
std::vector<Result> gResults;

void BM_WarBodies(benchmark::State& state, int pairs) {
    for (auto _ : state) {
        Run war, crowd, empty;
        int fallen = 0;
        {
            Level level;
            if (!level.Open(state)) return;
            Frames(60, [&](int) { RunFrame(level.scene, kStep); });  // the level settles
            empty = Frames(120, [&](int) { RunFrame(level.scene, kStep); });
            auto& flow = level.scene.CreateObject("War");
            auto& counts = flow.AddComponent<testing::CountingWar>();
            counts.Principal = counts.Opponent = pairs;
            WarServicesRef::Provide(level.scene, counts, counts);
            auto* content = level.scene.FindService<ContentService>();
            GameObject* soldierTpl = content->library().FindTemplate("Soldier Player");
            GameObject* enemyTpl = content->library().FindTemplate("Soldier Enemy");
            GameObject* player = &level.game->PrincipalCharacter->gameObject();
            GameObject* rival = level.Rival();
            for (int k = 0; k < pairs; ++k) {
                auto* s = level.scene.Instantiate(*soldierTpl, Level::Place(level.Home(), k, pairs), Quat{})
                              .GetComponent<PrincipalSoldiers>();
                auto* d =
                    level.scene
                        .Instantiate(*enemyTpl, Level::Place(rival->transform().position(), k, pairs), Quat{})
                        .GetComponent<EnemySoldiers>();
                s->Captain = player;
                d->Captain = rival;
                s->StartRoutine(s->ManageDirection("Enemy", &d->gameObject(), {}));
                d->StartRoutine(d->ManageDirection("Enemy", &s->gameObject()));
            }
            war = Frames(kFrames, [&](int) { RunFrame(level.scene, kStep); });
            fallen = pairs - counts.Principal;
        }
        {
            Level level;
            if (!level.Open(state)) return;
            std::vector<NavAgent*> a, b;
            for (int k = 0; k < pairs; ++k) {
                for (auto* side : {&a, &b}) {
                    GameObject& o = level.scene.CreateObject("Agent");
                    o.transform().SetPosition(Level::Place(
                        side == &a ? level.Home() : level.Rival()->transform().position(), k, pairs));
                    auto& agent = o.AddComponent<NavAgent>();
                    agent.Radius = 0.4f;
                    agent.Speed = 6;
                    agent.Acceleration = 20;
                    side->push_back(&agent);
                }
            }
            crowd = Frames(kFrames, [&](int f) {
                // Partners steer at each other's current place, as the soldiers do.
                if (f % 10 == 0)
                    for (int k = 0; k < pairs; ++k) {
                        a[k]->SetDestination(b[k]->transform().position());
                        b[k]->SetDestination(a[k]->transform().position());
                    }
                RunFrame(level.scene, kStep);
            });
        }
        state.SetIterationTime(war.ms / 1000.0);
        state.counters["war_ms_per_frame"] = war.ms;
        state.counters["crowd_ms_per_frame"] = crowd.ms;
        state.counters["level_alone_ms_per_frame"] = empty.ms;
        state.counters["war_over_crowd"] = war.ms / crowd.ms;
        state.counters["war_allocs_per_frame"] = war.allocations;
        state.counters["crowd_allocs_per_frame"] = crowd.allocations;
        state.counters["level_alone_allocs_per_frame"] = empty.allocations;
        state.counters["pairs_fallen"] = fallen;
        gResults.push_back({pairs, war, crowd, empty, fallen});
    }
}

// The exponent k of cost ∝ N^k between two sizes.
double Growth(const Result& a, const Result& b, double Run::*what, double& crowdK) {
    const double n = std::log(static_cast<double>(b.perSide) / a.perSide);
    crowdK = std::log(b.crowd.*what / a.crowd.*what) / n;
    return std::log(b.war.*what / a.war.*what) / n;
}

void PrintTable() {
    if (gResults.empty()) return;
    std::printf("\n%9s %12s %14s %7s %14s %16s %7s\n", "per side", "war ms", "crowd ms", "ratio",
                "war allocs/f", "crowd allocs/f", "fallen");
    for (const Result& r : gResults)
        std::printf("%9d %12.3f %14.3f %7.2f %14.2f %16.2f %7d\n", r.perSide, r.war.ms, r.crowd.ms,
                    r.war.ms / r.crowd.ms, r.war.allocations, r.crowd.allocations, r.fallen);
    std::printf("idle frame of the level alone: %.2f allocations\n", gResults.front().idle.allocations);
    for (size_t i = 1; i < gResults.size(); ++i) {
        double crowdK = 0;
        const double k = Growth(gResults[i - 1], gResults[i], &Run::ms, crowdK);
        std::printf("growth %d -> %d a side: war N^%.2f, crowd N^%.2f\n", gResults[i - 1].perSide,
                    gResults[i].perSide, k, crowdK);
    }
    if (gResults.size() > 2) {
        double crowdK = 0;
        const double k = Growth(gResults.front(), gResults.back(), &Run::ms, crowdK);
        std::printf("growth %d -> %d a side: war N^%.2f, crowd N^%.2f\n", gResults.front().perSide,
                    gResults.back().perSide, k, crowdK);
    }
}

// One frame's cost three ways: wall time, the main thread's own CPU time (its work, whatever the
// machine's other processes do) and whether the scheduler took the core away meanwhile (an
// involuntary context switch: on a loaded machine such a frame waits a scheduler tick, 4 ms).
struct FrameCost {
    double wallMs = 0, cpuMs = 0;
    bool preempted = false;
};
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
long InvoluntarySwitches() {
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return r.ru_nivcsw;
}
template <class Step>
FrameCost CostOf(Step&& step) {
    const long switches = InvoluntarySwitches();
    const double cpu = ThreadCpuMs();
    const auto begin = std::chrono::steady_clock::now();
    step();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return {wall, ThreadCpuMs() - cpu, InvoluntarySwitches() != switches};
}

// The revenge after a lost war, by each vehicle of the cycle (the argument is the stored "Attack
// Scenario"): two soldiers against three, two finished towers on the home island. Timed is every
// frame from the vehicle's coming to its going: the mean and the slowest, next to the war's frame
// above (a revenge frame is to stay within that budget). The slowest frame is given by wall time,
// by its own work (CPU time) and by wall time among the frames the scheduler did not interrupt,
// with the number of frames it did.
void BM_Revenge(benchmark::State& state) {
    const int scenario = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Level level;
        const bool opened = level.Open(state, [&](Store& s) {
            for (const char* plot :
                 {"ObjectWorld010", "ObjectWorld0154", "ObjectWorld011", "ObjectWorld012"}) {
                s.SetString(SaveKeys::GroundState(plot), SaveFlags::Unlocked);
                s.SetString(SaveKeys::GroundOwner(plot), SaveKeys::Principal);
            }
            for (const char* tower : {"ObjectWorld010", "ObjectWorld0154"})
                s.SetString(SaveKeys::StatusBuilding(tower), SaveFlags::Complete);
            s.SetString(SaveKeys::FreeSoldiers(SaveKeys::Principal), SaveFlags::Done);
            s.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), 2);
            s.SetString(SaveKeys::FreeSoldiers("CompetitorsWorld011"), SaveFlags::Done);
            s.SetInt(SaveKeys::LengthSoldiers("CompetitorsWorld011"), 3);
            s.SetInt(SaveKeys::LengthBricksBuilding(kBridge), 100);
            s.SetInt(SaveKeys::AttackScenario, scenario);
        });
        if (!opened) return;
        level.game->StartWar(level.game->Level().Bridge[0].Get());
        auto* rival = level.Rival()->GetComponent<Competitors>();
        for (int f = 0; f < 60 * 60 && !rival->DefaultVehicle; ++f) RunFrame(level.scene, kStep);
        if (!rival->DefaultVehicle) {
            state.SkipWithError("no revenge vehicle came");
            return;
        }
        double total = 0, slowest = 0, slowestWork = 0, slowestWhole = 0;
        int frames = 0, preempted = 0;
        while (rival->DefaultVehicle && frames < 60 * 60) {
            const FrameCost c = CostOf([&] { RunFrame(level.scene, kStep); });
            total += c.wallMs;
            slowest = std::max(slowest, c.wallMs);
            slowestWork = std::max(slowestWork, c.cpuMs);
            if (c.preempted)
                ++preempted;
            else
                slowestWhole = std::max(slowestWhole, c.wallMs);
            ++frames;
        }
        state.SetIterationTime(total / 1000.0);
        state.counters["revenge_ms_per_frame"] = total / frames;
        state.counters["revenge_slowest_frame_ms"] = slowest;
        state.counters["revenge_slowest_cpu_ms"] = slowestWork;
        state.counters["revenge_slowest_uninterrupted_ms"] = slowestWhole;
        state.counters["revenge_frames_interrupted"] = preempted;
        state.counters["revenge_seconds"] = frames * kStep;
    }
}
BENCHMARK(BM_Revenge)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {50, 100, 200, 400, 800};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        if (arg == "--per-side" && i + 1 < argc)
            value = argv[++i];
        else if (arg.rfind("--per-side=", 0) == 0)
            value = arg.substr(11);
        else {
            rest.push_back(argv[i]);
            continue;
        }
        sizes.clear();
        for (size_t at = 0; at <= value.size();) {
            size_t comma = value.find(',', at);
            if (comma == std::string::npos) comma = value.size();
            const int n = std::atoi(value.substr(at, comma - at).c_str());
            if (n < 50 || n > 800) {
                std::fprintf(stderr,
                             "bench_war: --per-side takes soldiers per side from 50 to 800, not '%s'\n",
                             value.c_str());
                return 2;
            }
            sizes.push_back(n);
            at = comma + 1;
        }
    }
    for (int n : sizes)
        benchmark::RegisterBenchmark(("BM_WarBodies/" + std::to_string(n)).c_str(), BM_WarBodies, n)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    return 0;
}
