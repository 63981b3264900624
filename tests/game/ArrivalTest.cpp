// When a walk counts as over: reached, the target gone, or given up on.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"

#include "game/Arrival.h"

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

}  // namespace
}  // namespace bh
