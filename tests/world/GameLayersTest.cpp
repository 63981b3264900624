#include <string>

#include <gtest/gtest.h>

#include "platform/core/Layers.h"

#include "game/GameLayers.h"

namespace bh {
namespace {

TEST(GameLayers, IslandLayersSitAtNumberPlusTwelve) {
    GameLayers::Register();
    GameLayers::Register();  // registering again changes nothing
    for (int n : {0, 1, 2, 10, 13, 15, 19}) {
        EXPECT_EQ(GameLayers::IslandLayer(n), n + 12) << n;
        EXPECT_EQ(Layers::NameToLayer("Island " + std::to_string(n)), n + 12) << n;
        EXPECT_EQ(Layers::LayerToName(n + 12), "Island " + std::to_string(n));
    }
    // The commanders' layers are fixed; the boss's index is not an island's.
    EXPECT_EQ(Layers::NameToLayer("Character"), 8);
    EXPECT_EQ(Layers::NameToLayer("Competitors"), 9);
    EXPECT_EQ(Layers::NameToLayer("Logger"), 10);
    EXPECT_EQ(Layers::NameToLayer("Boss"), 26);
    EXPECT_EQ(GameLayers::IslandLayer(14), -1);
    EXPECT_EQ(GameLayers::IslandLayer(20), -1);
    EXPECT_EQ(Layers::NameToLayer("Island"), -1);
    EXPECT_EQ(Layers::NameToLayer(""), -1);
    // The engine's own names are still there.
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("UI"), 5);
}

}  // namespace
}  // namespace bh
