// The player's look is his Model child: hiding it (as a vehicle he rides will) leaves his object,
// his routines and his triggers running, and his war agent waits switched off.
#include <gtest/gtest.h>

#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"

#include "economy/Character.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

TEST(PlayerLook, HidingHisModelKeepsHisObjectRoutinesAndTriggersAndHisAgentWaitsOff) {
    testing::DefaultLevel level;
    level.Start(2);
    Character& player = *level.game().PrincipalCharacter;
    GameObject* look = player.Model.Get();
    ASSERT_NE(look, nullptr);
    ASSERT_NE(look, &player.gameObject()) << "his look is a child, not his whole object";
    EXPECT_EQ(look->transform().parent(), &player.gameObject());
    // What shows him lives under it: the skin and the brick stack.
    ASSERT_TRUE(player.SMR);
    EXPECT_TRUE(player.SMR->gameObject().transform().IsChildOf(*look));
    EXPECT_TRUE(player.BrickHolder->transform().IsChildOf(*look));
    NavAgent* agent = player.gameObject().GetComponent<NavAgent>();
    ASSERT_NE(agent, nullptr) << "he can be sent running under orders";
    EXPECT_FALSE(agent->enabled()) << "the stick moves him, not the agent";

    look->SetActive(false);
    EXPECT_TRUE(player.gameObject().activeInHierarchy());
    player.StartRoutine(player.FreezePlayer(0.5f, true));
    level.Frames(40);
    EXPECT_TRUE(player.StopMove) << "a routine of his ran with his look hidden";
    player.StartRoutine(player.FreezePlayer(0, false));
    level.Frames(2);
    EXPECT_FALSE(agent->enabled());
    // His triggers still answer: the stone he walks into is smashed into bricks.
    level.Script(
        "goto nearest \"Island 0/Plot Stone Free/Unlocked/Stones/*\" 0.5\n"
        "until key LengthBrickPrincipal >= 10 timeout 10");
    EXPECT_GE(level.store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal)), 10);
}

}  // namespace
}  // namespace bh
