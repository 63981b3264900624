// When a walk counts as over: reached, the target gone, or given up on.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"

#include "game/Arrival.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

TEST(Arrival, AWalkEndsWithinTheDistanceHeightsIgnoredWithoutItsTargetOrOnceItIsGivenUp) {
    Scene scene;
    GameObject& walker = scene.CreateObject("Walker");
    GameObject& target = scene.CreateObject("Target");
    const ArrivalCheck check{.Within = 1.0f, .GiveUp = 10.0f};
    struct Case {
        const char* what;
        Vec3 at;
        const GameObject* to;
        float now;  // the walk began at 5
        bool over;
    };
    for (const Case& c : {
             Case{"far, early", {5, 0, 0}, &target, 6, false},
             Case{"within", {0.6f, 0, 0.6f}, &target, 6, true},
             Case{"just outside", {0.8f, 0, 0.8f}, &target, 6, false},
             Case{"above it counts as at it", {0.5f, 40, 0}, &target, 6, true},
             Case{"the target is gone", {5, 0, 0}, nullptr, 6, true},
             Case{"at the give-up time, not yet", {5, 0, 0}, &target, 15, false},
             Case{"after it", {5, 0, 0}, &target, 15.1f, true},
         }) {
        walker.transform().SetPosition(c.at);
        EXPECT_EQ(Arrived(walker, c.to, nullptr, 5, c.now, check), c.over) << c.what;
    }
    // The default check: within 0.1, given up after 30 s.
    walker.transform().SetPosition({0.09f, 0, 0});
    EXPECT_TRUE(Arrived(walker, &target, nullptr, 0, 0));
    walker.transform().SetPosition({0.2f, 0, 0});
    EXPECT_FALSE(Arrived(walker, &target, nullptr, 0, 30));
    EXPECT_TRUE(Arrived(walker, &target, nullptr, 0, 30.5f));
}

// On the default level's mesh: a walk the distance alone would never end (Within 0) ends when
// the walker's agent reaches the end of its path, and not while it is still walking.
TEST(Arrival, AWalkByItsAgentEndsAtTheEndOfItsPath) {
    testing::DefaultLevel level;
    level.Start(2);
    Scene& scene = level.scene();
    const Vec3 from = level.game().Principal()->transform().position();
    GameObject& walker = scene.CreateObject("Walker");
    walker.transform().SetPosition(from);
    NavAgent& agent = walker.AddComponent<NavAgent>();
    GameObject& target = scene.CreateObject("Target");
    target.transform().SetPosition(from + Vec3{3, 0, 0});
    const ArrivalCheck byAgentOnly{.Within = 0.0f, .GiveUp = 1000.0f};
    level.Frames(1);
    ASSERT_TRUE(agent.SetDestination(target.transform().position()));
    level.Frames(1);
    EXPECT_FALSE(Arrived(walker, &target, &agent, 0, 0, byAgentOnly)) << "it has only set out";
    int frames = 0;
    while (!Arrived(walker, &target, &agent, 0, 0, byAgentOnly) && frames < 600) {
        level.Frames(1);
        ++frames;
    }
    EXPECT_LT(frames, 600) << "its agent never reached the end of its path";
    EXPECT_TRUE(agent.HasReached());
    agent.SetEnabled(false);
    EXPECT_FALSE(Arrived(walker, &target, &agent, 0, 0, byAgentOnly)) << "a switched-off agent ends no walk";
}

}  // namespace
}  // namespace bh
