#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/Frame.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/Navigation.h"

namespace bh {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kTile = 4.0f;

// Two islands of 6 x 6 tiles (24 x 24 units, walking surface at height 0) with 20 units of
// water between them, joined by a bridge 4 wide along the x axis:
//
//   west island x -34..-10 | bridge x -12..12, z -2..2 | east island x 10..34
struct TwoIslands : ::testing::Test {
    Scene scene;
    Navigation* nav = nullptr;
    GameObject* bridge = nullptr;

    void SetUp() override {
        log::ResetOnce();
        nav = &scene.AddService<Navigation>(scene);
        Island("West", -22);
        Island("East", 22);
        bridge = &scene.CreateObject("Bridge");
        auto& s = bridge->AddComponent<NavSurface>();
        s.Size = {24, 1, 4};
        s.Center = {0, -0.5f, 0};
    }

    void Island(const std::string& name, float centreX) {
        GameObject& root = scene.CreateObject(name);
        root.transform().SetPosition({centreX, 0, 0});
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 6; ++j) {
                GameObject& tile = scene.CreateObject(name + "Tile", &root);
                tile.transform().SetLocalPosition(
                    {(static_cast<float>(i) - 2.5f) * kTile, 0, (static_cast<float>(j) - 2.5f) * kTile});
                auto& s = tile.AddComponent<NavSurface>();
                s.Size = {kTile, 1, kTile};
                s.Center = {0, -0.5f, 0};
            }
        }
    }

    void Bake() {
        NavBakeReport r = nav->Bake();
        ASSERT_TRUE(r.Ok) << r.Error;
    }

    NavAgent& Soldier(Vec3 at, const std::string& name = "Soldier") {
        GameObject& o = scene.CreateObject(name);
        o.transform().SetPosition(at);
        return o.AddComponent<NavAgent>();
    }

    // A wall across the bridge at x = 0, higher than anyone can climb.
    NavObstacle& BridgeBlock() {
        GameObject& o = scene.CreateObject("Block");
        o.transform().SetPosition({0, 0, 0});
        auto& b = o.AddComponent<NavObstacle>();
        b.Size = {1, 2, 6};
        b.Center = {0, 1, 0};
        return b;
    }

    void Run(float seconds) {
        int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) RunFrame(scene, kFrame);
    }

    // Runs until `done` holds or the time is up; returns the seconds it took (or -1).
    template <class F>
    float RunUntil(float seconds, F done) {
        int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) {
            RunFrame(scene, kFrame);
            if (done()) return static_cast<float>(i + 1) * kFrame;
        }
        return -1;
    }
};

TEST_F(TwoIslands, AgentCrossesTheBridgeAndReachesItsGoal) {
    Bake();
    NavAgent& a = Soldier({-25, 0, 3});
    const Vec3 goal{25, 0, -3};
    ASSERT_TRUE(a.SetDestination(goal));
    EXPECT_TRUE(a.PathPending());

    bool stayedOnBridge = true;
    float t = RunUntil(40, [&] {
        Vec3 p = a.transform().position();
        // Over the water the only ground is the bridge.
        if (std::fabs(p.x) < 9 && std::fabs(p.z) > 2) stayedOnBridge = false;
        return a.HasReached();
    });
    ASSERT_GT(t, 0) << "never arrived; stopped at x=" << a.transform().position().x;
    EXPECT_TRUE(stayedOnBridge);
    EXPECT_EQ(a.PathStatus(), NavPathStatus::Complete);
    EXPECT_LT(PlanarDistance(a.transform().position(), goal), 0.1f);
    EXPECT_NEAR(a.transform().position().y, 0, 0.15f);
    // About 50 units of path at 3.5 units a second, with the start and the turns.
    EXPECT_GT(t, 50 / a.Speed);
    EXPECT_LT(t, 50 / a.Speed + 4);
    EXPECT_LT(a.RemainingDistance(), 0.1f);
    // It faces the way it walked (east).
    EXPECT_GT(a.transform().forward().x, 0.5f);
    // Arrival holds: it stands there.
    Vec3 at = a.transform().position();
    Run(1);
    EXPECT_TRUE(a.HasReached());
    EXPECT_LT(Distance(a.transform().position(), at), 0.02f);
}

TEST_F(TwoIslands, ObstacleAcrossTheBridgeMakesThePathPartialUntilSwitchedOff) {
    NavObstacle& block = BridgeBlock();
    Bake();
    EXPECT_TRUE(block.IsCarving());
    const Vec3 goal{25, 0, 0};

    NavPath blocked = nav->CalculatePath({-25, 0, 0}, goal);
    EXPECT_EQ(blocked.Status, NavPathStatus::Partial);
    ASSERT_FALSE(blocked.Corners.empty());
    EXPECT_LT(blocked.Corners.back().x, 0);

    NavAgent& a = Soldier({-25, 0, 0});
    a.SetDestination(goal);
    Run(14);
    // At the near side of the wall (its half width 0.5 plus the agent's radius), standing.
    Vec3 p = a.transform().position();
    EXPECT_GT(p.x, -3);
    EXPECT_LT(p.x, -0.9f);
    EXPECT_LT(a.Velocity().Length(), 0.05f);
    EXPECT_EQ(a.PathStatus(), NavPathStatus::Partial);
    EXPECT_FALSE(a.HasReached());

    uint64_t before = nav->Stats().TileBuilds;
    block.SetEnabled(false);
    EXPECT_EQ(nav->CalculatePath({-25, 0, 0}, goal).Status, NavPathStatus::Partial)
        << "re-carved before the frame";
    RunFrame(scene, kFrame);
    EXPECT_FALSE(block.IsCarving());
    EXPECT_EQ(nav->CalculatePath({-25, 0, 0}, goal).Status, NavPathStatus::Complete);
    // Only the tiles under the block were rebuilt.
    uint64_t rebuilt = nav->Stats().TileBuilds - before;
    EXPECT_GE(rebuilt, 1u);
    EXPECT_LE(rebuilt, 2u);
    EXPECT_LT(rebuilt, static_cast<uint64_t>(nav->Stats().Tiles));

    // The waiting agent goes on by itself.
    float t = RunUntil(20, [&] { return a.HasReached(); });
    ASSERT_GT(t, 0) << "stuck at x=" << a.transform().position().x;
    EXPECT_EQ(a.PathStatus(), NavPathStatus::Complete);

    // On again: the way closes again.
    block.SetEnabled(true);
    RunFrame(scene, kFrame);
    EXPECT_EQ(nav->CalculatePath({25, 0, 0}, {-25, 0, 0}).Status, NavPathStatus::Partial);
}

TEST_F(TwoIslands, MovingOrTurningAnObstacleRecarvesBothPlaces) {
    NavObstacle& block = BridgeBlock();
    Bake();
    EXPECT_EQ(nav->CalculatePath({-25, 0, 0}, {25, 0, 0}).Status, NavPathStatus::Partial);
    // Onto the east island: the bridge opens, the ground under the new place closes.
    block.transform().SetPosition({22, 0, 0});
    RunFrame(scene, kFrame);
    EXPECT_EQ(nav->CalculatePath({-25, 0, 0}, {16, 0, 0}).Status, NavPathStatus::Complete);
    EXPECT_FALSE(nav->NearestPoint({22, 0, 2}, 0.5f).has_value());
    EXPECT_TRUE(nav->NearestPoint({26, 0, 2}, 0.5f).has_value());
    // A quarter turn about up lays the 6-long wall along x instead of z.
    block.transform().SetRotation(Quat::Euler(0, 90, 0));
    RunFrame(scene, kFrame);
    EXPECT_TRUE(nav->NearestPoint({22, 0, 2}, 0.5f).has_value());
    EXPECT_FALSE(nav->NearestPoint({24.5f, 0, 0}, 0.5f).has_value());
    // Resizing counts too.
    block.Size = {1, 2, 1};
    RunFrame(scene, kFrame);
    EXPECT_TRUE(nav->NearestPoint({24.5f, 0, 0}, 0.5f).has_value());
}

TEST_F(TwoIslands, AgentWhoseGroundIsCarvedAwayIsPutBackOnTheMesh) {
    Bake();
    NavAgent& standing = Soldier({-22, 0, 0}, "Standing");
    NavAgent& walking = Soldier({-26, 0, 1}, "Walking");
    walking.SetDestination({-14, 0, 1});
    Run(0.5f);
    // A 10 x 10 block dropped on both: the carve reaches 5.5 from its centre, beyond the
    // crowd's own search for a lost agent (twice its widest radius).
    GameObject& o = scene.CreateObject("Crate");
    o.transform().SetPosition({-22, 0, 0});
    auto& crate = o.AddComponent<NavObstacle>();
    crate.Size = {10, 2, 10};
    crate.Center = {0, 1, 0};
    Run(0.5f);
    for (NavAgent* a : {&standing, &walking}) {
        EXPECT_TRUE(a->IsOnNavMesh()) << a->gameObject().name();
        Vec3 p = a->transform().position();
        EXPECT_TRUE(std::fabs(p.x + 22) >= 5.4f || std::fabs(p.z) >= 5.4f)
            << a->gameObject().name() << " still inside the crate at " << p.x << ", " << p.z;
    }
    // Both still walk: the one on its way goes round to where it was going.
    EXPECT_GT(RunUntil(15, [&] { return walking.HasReached(); }), 0);
    ASSERT_TRUE(standing.SetDestination({-30, 0, -8}));
    EXPECT_GT(RunUntil(15, [&] { return standing.HasReached(); }), 0);
}

TEST_F(TwoIslands, StopKeepsTheDestinationAndResumeWalksOn) {
    Bake();
    NavAgent& a = Soldier({-25, 0, 0});
    const Vec3 goal{25, 0, 0};
    a.SetDestination(goal);
    Run(3);
    ASSERT_GT(a.Velocity().Length(), 3);
    a.Stop();
    EXPECT_TRUE(a.IsStopped());
    Run(1);  // brakes at its acceleration, well within a second
    Vec3 held = a.transform().position();
    Run(2);
    EXPECT_LT(Distance(a.transform().position(), held), 0.01f);
    EXPECT_LT(a.Velocity().Length(), 0.01f);
    EXPECT_TRUE(a.HasDestination());
    EXPECT_FALSE(a.HasReached());
    EXPECT_GT(a.RemainingDistance(), 30);

    // A new destination while stopped is kept, not walked to.
    const Vec3 other{25, 0, 6};
    a.SetDestination(other);
    Run(1);
    EXPECT_LT(Distance(a.transform().position(), held), 0.01f);

    a.Resume();
    EXPECT_FALSE(a.IsStopped());
    float t = RunUntil(30, [&] { return a.HasReached(); });
    ASSERT_GT(t, 0);
    EXPECT_LT(PlanarDistance(a.transform().position(), other), 0.1f);
}

TEST_F(TwoIslands, DisabledAgentNeitherMovesNorBlocks) {
    Bake();
    // A walker stands in the middle of the bridge; another runs through the same line.
    NavAgent& idle = Soldier({0, 0, 0}, "Idle");
    NavAgent& runner = Soldier({-25, 0, 0}, "Runner");
    Run(0.1f);
    idle.SetEnabled(false);
    EXPECT_FALSE(idle.IsOnNavMesh());
    const Vec3 parked = idle.transform().position();
    EXPECT_FALSE(idle.SetDestination({25, 0, 0})) << "a disabled agent takes no destination";

    runner.SetDestination({25, 0, 0});
    float closest = 1e9f;
    float t = RunUntil(30, [&] {
        closest = std::min(closest, PlanarDistance(runner.transform().position(), parked));
        return runner.HasReached();
    });
    ASSERT_GT(t, 0);
    EXPECT_EQ(idle.transform().position(), parked);
    // It ran straight through where the disabled one stands (an enabled one would have made it
    // swerve by two radii).
    EXPECT_LT(closest, 0.2f);

    // Enabled again: it joins where its object is, with no path.
    idle.SetEnabled(true);
    EXPECT_TRUE(idle.IsOnNavMesh());
    EXPECT_FALSE(idle.HasDestination());
    ASSERT_TRUE(idle.SetDestination({-25, 0, 0}));
    EXPECT_GT(RunUntil(30, [&] { return idle.HasReached(); }), 0);
}

TEST_F(TwoIslands, DisablingWhileWalkingForgetsThePath) {
    Bake();
    NavAgent& a = Soldier({-25, 0, 0});
    a.SetDestination({25, 0, 0});
    Run(2);
    a.SetEnabled(false);
    // Moved by hand while disabled (as the game does before switching an agent back on).
    a.transform().SetPosition({25, 0, 5});
    Run(1);
    EXPECT_EQ(a.transform().position(), (Vec3{25, 0, 5}));
    a.SetEnabled(true);
    Run(1);
    EXPECT_LT(PlanarDistance(a.transform().position(), {25, 0, 5}), 0.01f);
    EXPECT_FALSE(a.HasDestination());
}

TEST_F(TwoIslands, DestinationOffTheMeshGoesToTheNearestPoint) {
    Bake();
    NavAgent& a = Soldier({22, 0, 0});
    // In the water 6 beyond the east island's edge at x = 34.
    ASSERT_TRUE(a.SetDestination({40, 0, 2}));
    float t = RunUntil(20, [&] { return a.Velocity().Length() < 0.01f && a.RemainingDistance() < 0.1f; });
    ASSERT_GT(t, 0);
    Vec3 p = a.transform().position();
    // The edge less the agent's radius and the cell the ledge takes.
    EXPECT_GT(p.x, 33);
    EXPECT_LT(p.x, 34);
    EXPECT_NEAR(p.z, 2, 0.1f);
    EXPECT_NEAR(a.Destination().x, p.x, 0.1f);
    // It could not get to the water: not reached, and the path is partial.
    EXPECT_FALSE(a.HasReached());
    EXPECT_EQ(a.PathStatus(), NavPathStatus::Partial);

    // Projection itself: from above and from the side; nothing beyond the range.
    auto above = nav->NearestPoint({20, 5, 1}, 10);
    ASSERT_TRUE(above.has_value());
    EXPECT_NEAR(above->x, 20, 0.01f);
    EXPECT_NEAR(above->y, 0, 0.15f);
    auto side = nav->NearestPoint({0, 0, 10}, 16);
    ASSERT_TRUE(side.has_value());
    EXPECT_NEAR(side->x, 0, 0.3f);
    EXPECT_LT(side->z, 2);
    EXPECT_FALSE(nav->NearestPoint({0, 0, 60}, 10).has_value());
}

TEST_F(TwoIslands, PathStatusComesOutAsTheGroundAllows) {
    // A third island with no bridge.
    Island("North", 22);
    for (GameObject* o : scene.Roots())
        if (o->name() == "North") o->transform().SetPosition({22, 0, 60});
    Bake();
    struct Case {
        const char* what;
        Vec3 from, to;
        NavPathStatus want;
    };
    const Case cases[] = {
        {"across the bridge", {-25, 0, 0}, {25, 0, 0}, NavPathStatus::Complete},
        {"same island", {-30, 0, -8}, {-14, 0, 8}, NavPathStatus::Complete},
        {"target at own height above the mesh", {-25, 0, 0}, {25, 0.5f, 0}, NavPathStatus::Complete},
        {"island without a bridge", {-25, 0, 0}, {22, 0, 60}, NavPathStatus::Partial},
        {"target in the water", {-25, 0, 0}, {0, 0, 10}, NavPathStatus::Partial},
        {"start in the water", {0, 0, 15}, {25, 0, 0}, NavPathStatus::None},
        {"nothing near the target", {-25, 0, 0}, {500, 0, 500}, NavPathStatus::None},
    };
    for (const Case& c : cases) {
        NavPath p = nav->CalculatePath(c.from, c.to);
        EXPECT_EQ(p.Status, c.want) << c.what;
        if (c.want == NavPathStatus::None) {
            EXPECT_TRUE(p.Corners.empty()) << c.what;
            continue;
        }
        ASSERT_GE(p.Corners.size(), 2u) << c.what;
        EXPECT_LT(PlanarDistance(p.Corners.front(), c.from), 0.01f) << c.what;
        EXPECT_GE(p.Length() + 0.01f, PlanarDistance(p.Corners.front(), p.Corners.back())) << c.what;
    }
    // The partial path to the unbridged island ends on the east island, the nearest reachable.
    NavPath p = nav->CalculatePath({-25, 0, 0}, {22, 0, 60});
    EXPECT_NEAR(p.Corners.back().z, 12, 1);
}

TEST_F(TwoIslands, PathQueriesBeforeTheBakeFindNothing) {
    EXPECT_FALSE(nav->IsBaked());
    EXPECT_EQ(nav->CalculatePath({-25, 0, 0}, {25, 0, 0}).Status, NavPathStatus::None);
    EXPECT_FALSE(nav->NearestPoint({-25, 0, 0}, 5).has_value());
    // An agent given a destination before the bake walks once there is a mesh.
    NavAgent& a = Soldier({-25, 0, 0});
    EXPECT_TRUE(a.SetDestination({-15, 0, 0}));
    EXPECT_FALSE(a.IsOnNavMesh());
    Run(0.5f);
    EXPECT_FALSE(a.IsOnNavMesh());
    Bake();
    EXPECT_TRUE(a.IsOnNavMesh());
    EXPECT_GT(RunUntil(10, [&] { return a.HasReached(); }), 0);
}

TEST_F(TwoIslands, BridgeSwitchedOffAndOnAgain) {
    Bake();
    NavSurface* deck = bridge->GetComponent<NavSurface>();
    int tiles = nav->Stats().Tiles;
    bridge->SetActive(false);
    RunFrame(scene, kFrame);
    EXPECT_EQ(nav->CalculatePath({-25, 0, 0}, {25, 0, 0}).Status, NavPathStatus::Partial);
    EXPECT_FALSE(nav->NearestPoint({0, 0, 0}, 1).has_value());
    bridge->SetActive(true);
    RunFrame(scene, kFrame);
    EXPECT_TRUE(deck->isActiveAndEnabled());
    EXPECT_EQ(nav->CalculatePath({-25, 0, 0}, {25, 0, 0}).Status, NavPathStatus::Complete);
    EXPECT_EQ(nav->Stats().Tiles, tiles);
}

TEST_F(TwoIslands, WarpAndMoveByHand) {
    Bake();
    NavAgent& a = Soldier({-25, 0, 0});
    a.SetDestination({25, 0, 0});
    Run(1);
    // Warp: there at once, no destination.
    ASSERT_TRUE(a.Warp({20, 0, 5}));
    EXPECT_LT(PlanarDistance(a.transform().position(), {20, 0, 5}), 0.01f);
    EXPECT_FALSE(a.HasDestination());
    Run(0.5f);
    EXPECT_LT(PlanarDistance(a.transform().position(), {20, 0, 5}), 0.05f);
    EXPECT_FALSE(a.Warp({0, 0, 40})) << "no mesh there";

    // Set by hand while walking: it carries on to its destination from the new place.
    a.SetDestination({-25, 0, 0});
    Run(0.5f);
    a.transform().SetPosition({-14, 0, 4});
    RunFrame(scene, kFrame);
    EXPECT_LT(PlanarDistance(a.transform().position(), {-14, 0, 4}), 0.2f);
    EXPECT_GT(RunUntil(10, [&] { return a.HasReached(); }), 0);
    EXPECT_LT(PlanarDistance(a.transform().position(), {-25, 0, 0}), 0.1f);
}

TEST_F(TwoIslands, StoppingDistanceAndSpeedChanges) {
    Bake();
    NavAgent& a = Soldier({-30, 0, 0});
    a.StoppingDistance = 3;
    a.SetDestination({-14, 0, 0});
    ASSERT_GT(RunUntil(10, [&] { return a.HasReached(); }), 0);
    EXPECT_NEAR(PlanarDistance(a.transform().position(), {-14, 0, 0}), 3, 0.1f);
    Run(1);  // it brakes past the mark by at most v^2 / 2a
    EXPECT_GT(PlanarDistance(a.transform().position(), {-14, 0, 0}), 3 - 3.5f * 3.5f / (2 * 8) - 0.05f);

    // Speed is read every frame (the game sets it on the way).
    a.StoppingDistance = 0;
    a.Speed = 10;
    a.Acceleration = 100;
    a.SetDestination({30, 0, 0});
    Run(1.5f);
    EXPECT_GT(a.Velocity().Length(), 9.5f);
}

TEST_F(TwoIslands, TwoAgentsPassEachOtherOnTheBridge) {
    Bake();
    NavAgent& w = Soldier({-25, 0, 0}, "W");
    NavAgent& e = Soldier({25, 0, 0}, "E");
    w.SetDestination({25, 0, 0});
    e.SetDestination({-25, 0, 0});
    float closest = 1e9f;
    float t = RunUntil(40, [&] {
        closest = std::min(closest, PlanarDistance(w.transform().position(), e.transform().position()));
        return w.HasReached() && e.HasReached();
    });
    ASSERT_GT(t, 0);
    // They stepped aside for each other: never closer than about their two radii.
    EXPECT_GT(closest, 0.8f);
}

// The crowd is sized to the agents there are and grows as more come: those already walking keep
// their speed and their path through the move, and every one arrives.
TEST_F(TwoIslands, CrowdGrowsAsAgentsComeAndTheWalkingWalkOn) {
    Bake();
    std::vector<NavAgent*> walking;
    std::vector<Vec3> goals;
    for (int k = 0; k < 32; ++k) {
        const float x = static_cast<float>(k % 8), z = static_cast<float>(k / 8);
        walking.push_back(&Soldier({-30 + x, 0, -9 + 2 * z}));
        goals.push_back({14 + 2.5f * x, 0, -9 + 3 * z});
        walking.back()->SetDestination(goals.back());
    }
    Run(2);
    std::vector<std::pair<Vec3, float>> before;
    for (NavAgent* a : walking) before.push_back({a->Velocity(), a->RemainingDistance()});
    // Out of the walkers' way, on the north of their island.
    std::vector<NavAgent*> later;
    for (int k = 0; k < 80; ++k)
        later.push_back(
            &Soldier({-33 + 1.2f * static_cast<float>(k % 10), 0, 2 + 1.2f * static_cast<float>(k / 10)}));
    Run(kFrame);  // the newcomers join the crowd, which grows twice on the way
    for (NavAgent* a : later) EXPECT_TRUE(a->IsOnNavMesh());
    for (size_t k = 0; k < walking.size(); ++k) {
        EXPECT_LT(Distance(walking[k]->Velocity(), before[k].first), 1.0f) << "agent " << k;
        EXPECT_NEAR(walking[k]->RemainingDistance(), before[k].second, 0.5f) << "agent " << k;
    }
    float t = RunUntil(60, [&] {
        for (size_t k = 0; k < walking.size(); ++k)
            if (PlanarDistance(walking[k]->transform().position(), goals[k]) > 1) return false;
        return true;
    });
    EXPECT_GT(t, 0) << "not every walker came to its goal after the crowd grew";
}

TEST_F(TwoIslands, ClonedAgentStartsFresh) {
    Bake();
    // A template kept inactive, as templates are.
    GameObject& tmpl = scene.CreateObject("SoldierTemplate", nullptr, false);
    auto& ta = tmpl.AddComponent<NavAgent>();
    ta.Speed = 6;
    GameObject& copy = scene.Instantiate(tmpl, {-20, 0, 4}, Quat::Identity());
    copy.SetActive(true);
    NavAgent* a = copy.GetComponent<NavAgent>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Speed, 6);
    EXPECT_TRUE(a->IsOnNavMesh());
    EXPECT_FALSE(ta.IsOnNavMesh());
    ASSERT_TRUE(a->SetDestination({-14, 0, 4}));
    EXPECT_GT(RunUntil(5, [&] { return a->HasReached(); }), 0);
    // Destroying an agent's object takes it out of the crowd.
    scene.Destroy(&copy);
    RunFrame(scene, kFrame);
    EXPECT_EQ(nav->Stats().Agents, 0);
}

TEST_F(TwoIslands, DebugLinesShowMeshPathsAndObstacles) {
    BridgeBlock();
    Bake();
    NavAgent& a = Soldier({-25, 0, 0});
    a.SetDestination({-12, 0, 8});
    Run(0.2f);
    std::vector<NavDebugLine> mesh, agents, obstacles;
    nav->CollectDebugLines(mesh, kNavDebugMesh);
    nav->CollectDebugLines(agents, kNavDebugAgents);
    nav->CollectDebugLines(obstacles, kNavDebugObstacles);
    EXPECT_GT(mesh.size(), 20u);
    ASSERT_FALSE(agents.empty());
    EXPECT_LT(PlanarDistance(agents.front().From, a.transform().position()), 0.1f);
    EXPECT_LT(PlanarDistance(agents.back().To, {-12, 0, 8}), 0.1f);
    ASSERT_EQ(obstacles.size(), 4u);  // the block's footprint, widened by the agent radius
    for (const auto& l : obstacles) EXPECT_LE(std::fabs(l.From.x), 0.5f + 0.5f + 0.01f);
    // Every mesh line lies on the walkable tops (height 0, lifted a little).
    for (const auto& l : mesh) EXPECT_NEAR(l.From.y, 0.05f, 0.2f);
}

TEST(NavigationBake, NothingWalkableIsAClearFailure) {
    log::ResetOnce();
    std::vector<std::string> lines;
    log::SetSink([&](log::Level, std::string_view m) { lines.emplace_back(m); });
    Scene scene;
    auto& nav = scene.AddService<Navigation>(scene);
    scene.CreateObject("Flat").AddComponent<NavSurface>().Size = {4, 0, 4};  // no volume
    NavBakeReport r = nav.Bake();
    log::SetSink({});
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find("no active walkable surface"), std::string::npos) << r.Error;
    EXPECT_FALSE(nav.IsBaked());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("navigation bake failed"), std::string::npos);
    // The frame carries on without a mesh.
    RunFrame(scene, kFrame);
}

TEST(NavigationBake, ComponentsWithoutAServiceDoNothing) {
    log::ResetOnce();
    std::vector<std::string> lines;
    log::SetSink([&](log::Level, std::string_view m) { lines.emplace_back(m); });
    Scene scene;
    auto& a = scene.CreateObject("Lost").AddComponent<NavAgent>();
    EXPECT_FALSE(a.SetDestination({1, 0, 1}));
    EXPECT_FALSE(a.IsOnNavMesh());
    RunFrame(scene, kFrame);
    log::SetSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no Navigation service"), std::string::npos);
}

TEST(NavigationBake, TallBoxIsSolidNotHollow) {
    // A 3-high block standing on a floor: the floor under it must not be walkable, though
    // there would be head room between the floor and the block's top.
    Scene scene;
    auto& nav = scene.AddService<Navigation>(scene);
    auto& floor = scene.CreateObject("Floor").AddComponent<NavSurface>();
    floor.Size = {20, 1, 20};
    floor.Center = {0, -0.5f, 0};
    GameObject& block = scene.CreateObject("Block");
    auto& b = block.AddComponent<NavSurface>();
    b.Size = {4, 3, 4};
    b.Center = {0, 1.5f, 0};
    ASSERT_TRUE(nav.Bake().Ok);
    auto p = nav.NearestPoint({0, 0.2f, 0}, 1.0f);
    // Either nothing, or the block's top: never the floor under the block.
    if (p) {
        EXPECT_GT(p->y, 2.5f);
    }
    NavPath path = nav.CalculatePath({-8, 0, 0}, {8, 0, 0});
    EXPECT_EQ(path.Status, NavPathStatus::Complete);
    for (const Vec3& c : path.Corners) EXPECT_FALSE(std::fabs(c.x) < 2 && std::fabs(c.z) < 2);
    EXPECT_GT(path.Length(), 16.5f) << "the path goes round the block";
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// Plots of 8 x 8 (one of water, "."), a tower's keep standing on the plot below the bridge's
// row, and a bridge's deck off the right edge. The mesh's tiles (16 across) meet at (76, 20), the
// corner of four plots beside the keep: the polygons cut round it are small, and a search that
// goes from edge middle to edge middle takes a corridor round that corner.
TEST(NavigationPaths, AStraightWalkableLineIsThePathAndAKeepInTheWayIsWalkedRound) {
    Scene scene;
    auto& nav = scene.AddService<Navigation>(scene);
    const char* plan[] = {"xxxxx",   // z = 40
                          "xxxxx",   // z = 32
                          "xxxxx",   // z = 24, the bridge's row
                          "xx.xx",   // z = 16
                          "...xx"};  // z = 8; columns x = 48 .. 80
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            if (plan[r][c] == '.') continue;
            GameObject& plot = scene.CreateObject("Plot");
            plot.transform().SetPosition(
                {48.0f + 8.0f * static_cast<float>(c), 0, 40.0f - 8.0f * static_cast<float>(r)});
            auto& s = plot.AddComponent<NavSurface>();
            s.Size = {8, 1, 8};
            s.Center = {0, -0.5f, 0};
        }
    GameObject& deck = scene.CreateObject("Deck");
    deck.transform().SetPosition({88, -0.15f, 24});
    deck.AddComponent<NavSurface>().Size = {8.4f, 0.3f, 3.0f};
    GameObject& tower = scene.CreateObject("Tower");
    tower.transform().SetPosition({72, 0, 16});
    auto& keep = tower.AddComponent<NavObstacle>();
    keep.Size = {3.2f, 3.6f, 3.2f};
    keep.Center = {0, 1.8f, 0};
    ASSERT_TRUE(nav.Bake().Ok);

    struct Case {
        const char* name;
        Vec3 from, to;
        bool straight;
    };
    const Case cases[] = {
        {"past the corner onto the deck", {75.07f, 0, 20.93f}, {85.2f, 0, 24}, true},
        {"past the corner along the land", {75.07f, 0, 20.93f}, {83, 0, 24}, true},
        {"up and away from the corner", {75.07f, 0, 20.93f}, {80, 0, 26}, true},
        {"across the keep", {72, 0, 11}, {72, 0, 21}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavPath path = nav.CalculatePath(c.from, c.to);
        ASSERT_EQ(path.Status, NavPathStatus::Complete);
        ASSERT_GE(path.Corners.size(), 2u);
        EXPECT_LT(PlanarDistance(path.Corners.back(), c.to), 0.3f);
        if (c.straight) {
            EXPECT_EQ(path.Corners.size(), 2u)
                << "through (" << path.Corners[1].x << ", " << path.Corners[1].z << ")";
        } else {
            // Round the keep, which the mesh keeps a walker's radius (0.5) clear of.
            EXPECT_GT(path.Corners.size(), 2u);
            EXPECT_GT(path.Length(), PlanarDistance(c.from, c.to) + 0.5f);
            for (const Vec3& p : path.Corners)
                EXPECT_FALSE(std::fabs(p.x - 72) < 2.0f && std::fabs(p.z - 16) < 2.0f);
        }
    }
}

}  // namespace
}  // namespace bh
