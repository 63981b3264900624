// Navigation figures, in one run.
//
// 1. Two armies of 200 soldiers (radius 0.4) start on two islands joined by one bridge (6 wide,
//    24 long) and run toward each other across it, stepped at 1/60 s:
//     - Clash: each soldier is paired with one of the other army and runs at it, as in a war
//       (at where it is now when within 4, else at where it was at the last half second). A
//       pair that comes within 1 stops and leaves the crowd to fight. Arrival: the pair meets.
//     - Crossing: every soldier is bound for its own place on the other island (2.4 apart), so
//       all 400 stay in the crowd and squeeze past each other on the bridge. Arrival: within
//       0.5 of the place.
//    Each runs through bare DetourCrowd with the crowd's default (high-quality) avoidance, set
//    up for the soldiers' radius as its demo does, and through our layer (scene, components,
//    Navigation::FrameStep writing the transforms) at NavAvoidance::High and ::Standard.
//    A fourth run, bare DetourCrowd set up for radius 1.5 like our crowd (NavSettings::
//    MaxAgentRadius), shows what that set-up alone changes. Three runs each (the formation exact, then
//    shifted by up to 0.3 per man). Figures: wall time of one step while all 400 are on their way (until the
//    first arrival), and over the whole run (mean, 95th percentile); the mean arrival time.
// 2. The bake of a 5-island layout of 2,000 ground tiles (20 x 20 tiles of 4 x 4 per island,
//    four bridges): median of seven bakes, and one bake on a single thread.
//
// Usage: bench_nav [--quick]   (--quick: one run per crowd and one bake, for a smoke test)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>

#include "platform/app/Frame.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavImpl.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/Navigation.h"

using namespace bh;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTile = 4.0f;
constexpr float kTimeLimit = 180.0f;  // seconds of game time before a run gives up
constexpr int kSeeds = 3;
// Soldiers: two of them touch at 0.8, within the 1 at which a pair starts to fight.
constexpr float kSoldierRadius = 0.4f;

// ---------------------------------------------------------------- layouts

// An island of n x n tiles centred at (cx, 0, cz), walking surface at height 0.
void Island(Scene& scene, float cx, float cz, int n) {
    GameObject& root = scene.CreateObject("Island");
    root.transform().SetPosition({cx, 0, cz});
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            GameObject& tile = scene.CreateObject("Tile", &root);
            float half = static_cast<float>(n - 1) * 0.5f;
            tile.transform().SetLocalPosition(
                {(static_cast<float>(i) - half) * kTile, 0, (static_cast<float>(j) - half) * kTile});
            auto& s = tile.AddComponent<NavSurface>();
            s.Size = {kTile, 1, kTile};
            s.Center = {0, -0.5f, 0};
        }
    }
}

// A bridge along x from x0 to x1 at z, `width` wide, overlapping the islands it joins.
void Bridge(Scene& scene, float x0, float x1, float z, float width) {
    GameObject& b = scene.CreateObject("Bridge");
    b.transform().SetPosition({(x0 + x1) * 0.5f, 0, z});
    auto& s = b.AddComponent<NavSurface>();
    s.Size = {x1 - x0, 1, width};
    s.Center = {0, -0.5f, 0};
}

// The clash: islands of 10 x 10 tiles (40 x 40) at x = -30 and 30, so 20 of water between
// them; the bridge is 6 wide and 24 long.
constexpr int kClashTiles = 10;
constexpr float kClashIsland = 30;
constexpr float kBridgeWidth = 6;
void ClashLayout(Scene& scene) {
    Island(scene, -kClashIsland, 0, kClashTiles);
    Island(scene, kClashIsland, 0, kClashTiles);
    Bridge(scene, -12, 12, 0, kBridgeWidth);
}

// 200 a side in 10 ranks of 20 files, 1.5 apart, the front rank 5 from the shore; the west army
// at negative x. Soldier i of the west army faces soldier i of the east army across the water.
constexpr int kPerSide = 200;
// Seed 0 is the exact formation; other seeds shift each soldier by up to 0.3 either way, so that
// several runs show how much a result depends on one particular crowd.
std::vector<Vec3> Starts(uint32_t seed) {
    std::vector<Vec3> out;
    uint32_t h = seed * 2654435761u + 1;
    auto jitter = [&] {
        if (seed == 0) return 0.0f;
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        return (static_cast<float>(h % 1001) / 1000.0f - 0.5f) * 0.6f;
    };
    for (int side = 0; side < 2; ++side) {
        float dir = side == 0 ? -1.0f : 1.0f;
        for (int rank = 0; rank < 10; ++rank)
            for (int file = 0; file < 20; ++file) {
                float x = dir * (15.0f + static_cast<float>(rank) * 1.5f) + jitter();
                float z = (static_cast<float>(file) - 9.5f) * 1.5f + jitter();
                out.push_back({x, 0, z});
            }
    }
    return out;
}

// Places on the far three quarters of the other island, 2.4 apart (room to walk between
// those who stand); the first to leave gets the farthest place.
std::vector<Vec3> CrossingGoals() {
    std::vector<Vec3> out;
    for (int side = 0; side < 2; ++side) {
        float dir = side == 0 ? 1.0f : -1.0f;  // the west army goes east
        for (int k = 0; k < kPerSide; ++k) {
            int row = k / 16, col = k % 16;
            out.push_back(
                {dir * (45.8f - static_cast<float>(row) * 2.4f), 0, (static_cast<float>(col) - 7.5f) * 2.4f});
        }
    }
    return out;
}

// ---------------------------------------------------------------- the two crowds

// What a scenario drives: agents in creation order.
struct Crowd {
    virtual ~Crowd() = default;
    virtual void Add(Vec3 at) = 0;
    virtual void Go(int i, Vec3 target) = 0;
    virtual Vec3 Pos(int i) = 0;
    virtual void Remove(int i) = 0;  // leaves the crowd: it neither moves nor blocks any more
    virtual void Step() = 0;         // one frame of 1/60 s
};

struct OurCrowd : Crowd {
    Scene scene;
    std::vector<NavAgent*> agents;
    NavAvoidance level;
    explicit OurCrowd(NavAvoidance l) : level(l) {
        auto& nav = scene.AddService<Navigation>(scene);
        ClashLayout(scene);
        nav.Bake();
    }
    void Add(Vec3 at) override {
        GameObject& o = scene.CreateObject("Soldier");
        o.transform().SetPosition(at);
        auto& a = o.AddComponent<NavAgent>();
        a.Avoidance = level;
        a.Radius = kSoldierRadius;
        agents.push_back(&a);
    }
    void Go(int i, Vec3 target) override { agents[static_cast<size_t>(i)]->SetDestination(target); }
    Vec3 Pos(int i) override { return agents[static_cast<size_t>(i)]->transform().position(); }
    void Remove(int i) override { agents[static_cast<size_t>(i)]->SetEnabled(false); }
    void Step() override { RunFrame(scene, kFrame); }
};

struct BareCrowd : Crowd {
    // The same mesh, from our bake; the crowd over it is the library's alone, set up as its
    // own demo sets up agents.
    Scene scene;
    std::unique_ptr<dtCrowd, NavCrowdDeleter> crowd{dtAllocCrowd()};
    std::vector<int> ids;
    explicit BareCrowd(float maxRadius) {
        auto& nav = scene.AddService<Navigation>(scene);
        ClashLayout(scene);
        nav.Bake();
        crowd->init(2 * kPerSide, maxRadius, nav.impl().mesh.get());
    }
    void Add(Vec3 at) override {
        dtCrowdAgentParams p{};
        p.radius = kSoldierRadius;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 0;  // every slot starts with the crowd's default sampling
        ids.push_back(crowd->addAgent(&at.x, &p));
    }
    void Go(int i, Vec3 target) override {
        dtPolyRef ref = 0;
        float nearest[3];
        crowd->getNavMeshQuery()->findNearestPoly(&target.x, crowd->getQueryExtents(), crowd->getFilter(0),
                                                  &ref, nearest);
        if (ref) crowd->requestMoveTarget(ids[static_cast<size_t>(i)], ref, nearest);
    }
    Vec3 Pos(int i) override { return V(crowd->getAgent(ids[static_cast<size_t>(i)])->npos); }
    void Remove(int i) override { crowd->removeAgent(ids[static_cast<size_t>(i)]); }
    void Step() override { crowd->update(kFrame, nullptr); }
};

// ---------------------------------------------------------------- results

struct Result {
    std::string name;
    std::vector<double> frameMs;
    std::vector<double> arrival;  // per soldier, -1: never
    std::vector<double> busyMs;   // the frames before the first arrival: all 400 on their way

    double Percentile(double p) const {
        if (frameMs.empty()) return 0;
        std::vector<double> v = frameMs;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
    }
    static double Mean(const std::vector<double>& v) {
        double s = 0;
        for (double d : v) s += d;
        return v.empty() ? 0 : s / static_cast<double>(v.size());
    }
    double MeanFrame() const { return Mean(frameMs); }
    // The median: a step now and then slowed by the rest of the machine does not move it.
    double MedianBusy() const {
        if (busyMs.empty()) return 0;
        std::vector<double> v = busyMs;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    void Add(const Result& r) {
        frameMs.insert(frameMs.end(), r.frameMs.begin(), r.frameMs.end());
        arrival.insert(arrival.end(), r.arrival.begin(), r.arrival.end());
        busyMs.insert(busyMs.end(), r.busyMs.begin(), r.busyMs.end());
    }
    int Arrived() const {
        int n = 0;
        for (double t : arrival) n += t >= 0;
        return n;
    }
    // A soldier that never arrives counts the whole time limit.
    double MeanArrival() const {
        double s = 0;
        for (double t : arrival) s += t >= 0 ? t : kTimeLimit;
        return arrival.empty() ? 0 : s / static_cast<double>(arrival.size());
    }
};

template <class Make>
Result Clash(const char* name, Make make, uint32_t seed) {
    std::unique_ptr<Crowd> crowd = make();
    std::vector<Vec3> starts = Starts(seed);
    const int n = static_cast<int>(starts.size());
    for (const Vec3& p : starts) crowd->Add(p);
    auto partner = [&](int i) { return i < kPerSide ? i + kPerSide : i - kPerSide; };
    for (int i = 0; i < n; ++i) crowd->Go(i, starts[static_cast<size_t>(partner(i))]);
    Result r;
    r.name = name;
    r.arrival.assign(static_cast<size_t>(n), -1);
    int met = 0;
    const int frames = static_cast<int>(kTimeLimit / kFrame);
    for (int f = 0; f < frames && met < n; ++f) {
        auto t0 = Clock::now();
        crowd->Step();
        r.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (met == 0) r.busyMs.push_back(r.frameMs.back());
        double t = static_cast<double>(f + 1) * kFrame;
        for (int w = 0; w < kPerSide; ++w) {
            int e = partner(w);
            if (r.arrival[static_cast<size_t>(w)] >= 0) continue;
            Vec3 pw = crowd->Pos(w), pe = crowd->Pos(e);
            float d = PlanarDistance(pw, pe);
            if (d <= 1.0f) {
                r.arrival[static_cast<size_t>(w)] = r.arrival[static_cast<size_t>(e)] = t;
                crowd->Remove(w);
                crowd->Remove(e);
                met += 2;
            } else if (d <= 4.0f || f % 30 == 0) {
                // Close by, at the partner as it is now; farther, where it was half a second ago.
                crowd->Go(w, pe);
                crowd->Go(e, pw);
            }
        }
    }
    return r;
}

template <class Make>
Result Crossing(const char* name, Make make, uint32_t seed) {
    std::unique_ptr<Crowd> crowd = make();
    std::vector<Vec3> starts = Starts(seed), goals = CrossingGoals();
    const int n = static_cast<int>(starts.size());
    for (const Vec3& p : starts) crowd->Add(p);
    for (int i = 0; i < n; ++i) crowd->Go(i, goals[static_cast<size_t>(i)]);
    Result r;
    r.name = name;
    r.arrival.assign(static_cast<size_t>(n), -1);
    int arrived = 0;
    const int frames = static_cast<int>(kTimeLimit / kFrame);
    for (int f = 0; f < frames && arrived < n; ++f) {
        auto t0 = Clock::now();
        crowd->Step();
        r.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (arrived == 0) r.busyMs.push_back(r.frameMs.back());
        double t = static_cast<double>(f + 1) * kFrame;
        for (int i = 0; i < n; ++i) {
            if (r.arrival[static_cast<size_t>(i)] >= 0) continue;
            if (PlanarDistance(crowd->Pos(i), goals[static_cast<size_t>(i)]) <= 0.5f) {
                r.arrival[static_cast<size_t>(i)] = t;
                ++arrived;
            }
        }
    }
    return r;
}

void Print(const Result& r) {
    std::printf("  %-44s %6.2f  %6.2f  %6.2f  %8.2f   %4d/%zu\n", r.name.c_str(), r.MedianBusy(),
                r.MeanFrame(), r.Percentile(0.95), r.MeanArrival(), r.Arrived(), r.arrival.size());
}

template <class Scenario>
void RunScenario(const char* title, int seeds, Scenario scenario) {
    std::printf("%s, %d run%s each\n", title, seeds, seeds == 1 ? "" : "s");
    std::printf("  %-44s %6s  %6s  %6s  %8s   %s\n", "", "busy", "mean", "p95", "arrival", "arrived");
    std::printf("  %-44s %6s  %6s  %6s  %8s\n", "", "ms", "ms", "ms", "s");
    using Make = std::unique_ptr<Crowd> (*)();
    struct Line {
        const char* name;
        Make make;
        Result all;
    };
    Line lines[] = {
        {"bare DetourCrowd, default avoidance",
         []() -> std::unique_ptr<Crowd> { return std::make_unique<BareCrowd>(kSoldierRadius); }},
        {"our layer, NavAvoidance::High",
         []() -> std::unique_ptr<Crowd> { return std::make_unique<OurCrowd>(NavAvoidance::High); }},
        {"our layer, NavAvoidance::Standard",
         []() -> std::unique_ptr<Crowd> { return std::make_unique<OurCrowd>(NavAvoidance::Standard); }},
        {"bare DetourCrowd, set up for radius 1.5",
         []() -> std::unique_ptr<Crowd> { return std::make_unique<BareCrowd>(1.5f); }},
    };
    // Round by round, every crowd in turn, so that a change in the machine's load over the
    // minutes of a run falls on all of them alike.
    for (int k = 0; k < seeds; ++k)
        for (Line& l : lines) l.all.Add(scenario(l.name, l.make, static_cast<uint32_t>(k)));
    for (Line& l : lines) {
        l.all.name = l.name;
        Print(l.all);
    }
    const Result &bare = lines[0].all, &high = lines[1].all, &standard = lines[2].all;
    std::printf(
        "  Standard / bare: busy frame x%.2f, frame x%.2f (mean), x%.2f (p95); mean arrival %+.1f %%\n",
        standard.MedianBusy() / bare.MedianBusy(), standard.MeanFrame() / bare.MeanFrame(),
        standard.Percentile(0.95) / bare.Percentile(0.95),
        100.0 * (standard.MeanArrival() / bare.MeanArrival() - 1.0));
    std::printf("  Standard / High: busy frame x%.2f, frame x%.2f (mean); mean arrival %+.1f %%\n\n",
                standard.MedianBusy() / high.MedianBusy(), standard.MeanFrame() / high.MeanFrame(),
                100.0 * (standard.MeanArrival() / high.MeanArrival() - 1.0));
}

// ---------------------------------------------------------------- the bake

void BakeLayout(Scene& scene) {
    // Five islands of 20 x 20 tiles (80 x 80) in a row along x, 24 of water between them.
    const int n = 20;
    const float size = static_cast<float>(n) * kTile;
    const float gap = 24;
    for (int i = 0; i < 5; ++i) {
        float cx = static_cast<float>(i) * (size + gap);
        Island(scene, cx, 0, n);
        if (i > 0) {
            float west = cx - size * 0.5f - gap, east = cx - size * 0.5f;
            Bridge(scene, west - 2, east + 2, 0, kBridgeWidth);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const int seeds = quick ? 1 : 3;
    std::printf("Navigation benchmark (hardware threads: %u)\n\n", std::thread::hardware_concurrency());
    RunScenario("Clash: 2 x 200 soldiers in pairs, running at each other across one bridge, 1/60 s frames",
                seeds, [](const char* n, auto make, uint32_t seed) { return Clash(n, make, seed); });
    RunScenario("Crossing: 2 x 200 soldiers bound for the other island across one bridge, 1/60 s frames",
                seeds, [](const char* n, auto make, uint32_t seed) { return Crossing(n, make, seed); });

    std::printf("Bake: 5 islands of 20 x 20 tiles (2,000 tiles) and 4 bridges\n");
    Scene scene;
    auto& nav = scene.AddService<Navigation>(scene);
    BakeLayout(scene);
    std::vector<double> ms;
    NavBakeReport last;
    for (int i = 0; i < (quick ? 1 : 7); ++i) {
        last = nav.Bake();
        ms.push_back(last.Milliseconds);
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "  %d surfaces -> %d tiles, %d polygons; bake ms: median %.1f  min %.1f  max %.1f (%zu bakes)\n",
        last.Surfaces, last.Tiles, last.Polygons, ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    NavSettings one;
    one.BakeThreads = 1;
    Scene single;
    auto& nav1 = single.AddService<Navigation>(single, one);
    BakeLayout(single);
    NavBakeReport r1 = nav1.Bake();
    std::printf("  on one thread: %.1f ms\n", r1.Milliseconds);
    return last.Ok && r1.Ok ? 0 : 1;
}
