#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include "game/GameLayers.h"
#include "world/GameHooks.h"

namespace bh {
namespace {

// Rivals carry the "Player" tag too; only the one on the player's layer is the player's commander.
TEST(GameHooks, ThePlayerIsTheCommanderTaggedPlayerOnThePlayersLayer) {
    AppHooks hooks = GameHooks();
    ASSERT_TRUE(hooks.findPlayer);
    Scene scene;
    EXPECT_EQ(hooks.findPlayer(scene), nullptr);
    GameObject& rival = scene.CreateObject("Rival");
    rival.SetTag("Player");
    rival.SetLayer(GameLayers::Competitors);
    GameObject& untagged = scene.CreateObject("Worker");
    untagged.SetLayer(GameLayers::Character);
    EXPECT_EQ(hooks.findPlayer(scene), nullptr);
    GameObject& commander = scene.CreateObject("Principal");
    commander.SetTag("Player");
    commander.SetLayer(GameLayers::Character);
    EXPECT_EQ(hooks.findPlayer(scene), &commander);
}

}  // namespace
}  // namespace bh
