// The war's bodies on the default level, headless: 200 of the player's soldiers against 200
// defenders across the first bridge, each pair running at each other once the soldier touches
// the deck, boxing and dying together. Measured is the whole frame (logic, physics, navigation,
// animation, routines), per frame, next to the same number of bare crowd agents on the same
// level running at partners in the same pairs (no soldier logic, no bodies, no clips).
//
//   build/default/bench/bench_war
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/app/Frame.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"

#include "../tests/support/CountingWar.h"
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

constexpr int kPairs = 200;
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
    // Grid places around `centre`, a soldier's width apart.
    static Vec3 Place(Vec3 centre, int k) {
        return {centre.x - 4.5f + static_cast<float>(k % 10), centre.y,
                centre.z - 9.5f + static_cast<float>(k / 10)};
    }
    double Frames(int n) {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) RunFrame(scene, kStep);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() /
               n;
    }
};

void BM_WarBodies(benchmark::State& state) {
    for (auto _ : state) {
        double war = 0, crowd = 0, empty = 0;
        int fallen = 0;
        {
            Level level;
            if (!level.Open(state)) return;
            empty = level.Frames(60);
            auto& flow = level.scene.CreateObject("War");
            auto& counts = flow.AddComponent<testing::CountingWar>();
            counts.Principal = counts.Opponent = kPairs;
            WarServicesRef::Provide(level.scene, counts, counts);
            auto* content = level.scene.FindService<ContentService>();
            GameObject* soldierTpl = content->library().FindTemplate("Soldier Player");
            GameObject* enemyTpl = content->library().FindTemplate("Soldier Enemy");
            GameObject* player = &level.game->PrincipalCharacter->gameObject();
            GameObject* rival = level.Rival();
            for (int k = 0; k < kPairs; ++k) {
                auto* s = level.scene.Instantiate(*soldierTpl, Level::Place(level.Home(), k), Quat{})
                              .GetComponent<PrincipalSoldiers>();
                auto* d =
                    level.scene.Instantiate(*enemyTpl, Level::Place(rival->transform().position(), k), Quat{})
                        .GetComponent<EnemySoldiers>();
                s->Captain = player;
                d->Captain = rival;
                s->StartRoutine(s->ManageDirection("Enemy", &d->gameObject(), {}));
                d->StartRoutine(d->ManageDirection("Enemy", &s->gameObject()));
            }
            war = level.Frames(kFrames);
            fallen = kPairs - counts.Principal;
        }
        {
            Level level;
            if (!level.Open(state)) return;
            std::vector<NavAgent*> a, b;
            for (int k = 0; k < kPairs; ++k) {
                for (auto* side : {&a, &b}) {
                    GameObject& o = level.scene.CreateObject("Agent");
                    o.transform().SetPosition(
                        Level::Place(side == &a ? level.Home() : level.Rival()->transform().position(), k));
                    auto& agent = o.AddComponent<NavAgent>();
                    agent.Radius = 0.4f;
                    agent.Speed = 6;
                    agent.Acceleration = 20;
                    side->push_back(&agent);
                }
            }
            const auto begin = std::chrono::steady_clock::now();
            for (int f = 0; f < kFrames; ++f) {
                // Partners steer at each other's current place, as the soldiers do.
                if (f % 10 == 0)
                    for (int k = 0; k < kPairs; ++k) {
                        a[k]->SetDestination(b[k]->transform().position());
                        b[k]->SetDestination(a[k]->transform().position());
                    }
                RunFrame(level.scene, kStep);
            }
            crowd =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() /
                kFrames;
        }
        state.SetIterationTime(war / 1000.0);
        state.counters["war_ms_per_frame"] = war;
        state.counters["crowd_ms_per_frame"] = crowd;
        state.counters["level_alone_ms_per_frame"] = empty;
        state.counters["war_over_crowd"] = war / crowd;
        state.counters["pairs_fallen"] = fallen;
    }
}

// The revenge after a lost war, by each vehicle of the cycle (the argument is the stored "Attack
// Scenario"): two soldiers against three, two finished towers on the home island. Timed is every
// frame from the vehicle's coming to its going: the mean and the slowest, next to the war's frame
// above (a revenge frame is to stay within that budget).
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
        double total = 0, slowest = 0;
        int frames = 0;
        while (rival->DefaultVehicle && frames < 60 * 60) {
            const auto begin = std::chrono::steady_clock::now();
            RunFrame(level.scene, kStep);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            total += ms;
            slowest = std::max(slowest, ms);
            ++frames;
        }
        state.SetIterationTime(total / 1000.0);
        state.counters["revenge_ms_per_frame"] = total / frames;
        state.counters["revenge_slowest_frame_ms"] = slowest;
        state.counters["revenge_seconds"] = frames * kStep;
    }
}
BENCHMARK(BM_Revenge)->DenseRange(0, 3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarBodies)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
