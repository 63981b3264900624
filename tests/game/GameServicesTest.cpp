/*
 * Follows one kind of reference through the life of a scene's controller: null before any exists,
 * found once one is provided, null after its destruction, and resolved again to the next. A second
 * test pins the exact spellings that the two content lookups accept.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"

#include "game/GameServices.h"
#include "world/MainGame.h"

namespace bh {
namespace {

TEST(GameServices, AHeldReferenceReadsAsGoneWithTheControllerAndFindsItsSuccessor) {
    Scene scene;
    GameServicesRef early;  // taken before any controller exists
    EXPECT_EQ(early.Get(scene), nullptr);

    GameObject& first = scene.CreateObject("MainGame", nullptr, /*active=*/false);
    MainGame& game = first.AddComponent<MainGame>();
    ProvideGameServices(scene, game, game);
    EXPECT_EQ(early.Get(scene), &game) << "found on first use";
    GameServicesRef held = FindGameServices(scene);
    EXPECT_EQ(held.Get(), &game);

    // The destruction is flushed at once, so the reads below happen after the object is gone.
    scene.Destroy(&first);
    scene.FlushDestroyed();
    EXPECT_FALSE(held) << "the controller is gone";
    EXPECT_EQ(held.Get(), nullptr);

    GameObject& second = scene.CreateObject("MainGame", nullptr, /*active=*/false);
    MainGame& next = second.AddComponent<MainGame>();
    ProvideGameServices(scene, next, next);
    // Given the scene, the old reference can look again; without it, the read above had nothing to
    // find.
    EXPECT_EQ(held.Get(scene), &next);
}

TEST(GameServices, ContentTextsReadAsTheirValuesAndNothingElse) {
    EXPECT_EQ(EnvironmentByName("World"), Environment::World);
    EXPECT_EQ(EnvironmentByName("Screen"), Environment::Screen);
    EXPECT_EQ(CollectKindByName("Coins"), CollectKind::Coins);
    EXPECT_EQ(CollectKindByName("Diamond"), CollectKind::Diamond);
    // The match is exact: case, a missing last letter and a trailing space each refuse a text.
    for (const char* other : {"", "world", "Coin", "Diamond ", "Gold"}) {
        EXPECT_FALSE(EnvironmentByName(other)) << other;
        EXPECT_FALSE(CollectKindByName(other)) << other;
    }
}

}  // namespace
}  // namespace bh
