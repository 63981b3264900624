// Inside a bunker the commander's stack hides and his outline shows him through the walls; both
// come back as they were when he walks out. On the default level, headless.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/render/Outline.h"

#include "economy/Character.h"
#include "support/DefaultLevel.h"

namespace bh {
namespace {

TEST(Shelter, TheBunkerHidesTheStackAndShowsTheOutlineUntilHeLeaves) {
    testing::DefaultLevel level;
    level.Start();
    auto player = [&]() -> Character& { return *level.scene().FindObjectOfType<Character>(); };
    Outline* outline = player().OutlineEffect();
    ASSERT_NE(outline, nullptr) << "the player's commander carries an outline effect";
    EXPECT_FALSE(outline->enabled()) << "off in the open";
    EXPECT_EQ(outline->Mode, OutlineMode::Hidden) << "it shows what the walls hide";

    level.Script(
        "goto nearest \"Island 0/Plot Stone Free/Unlocked/Stones/*\" 0.5\n"
        "until key LengthBrickPrincipal >= 10 timeout 10");
    ASSERT_TRUE(player().BrickHolder->activeSelf());
    level.Script("goto \"Island 0/Plot Bunker/Unlocked/Bunker\" 0.5");
    EXPECT_FALSE(player().BrickHolder->activeSelf());
    EXPECT_TRUE(outline->enabled());
    level.Script("goto \"Island 0/Plot Stone Free\" 0.5");
    EXPECT_TRUE(player().BrickHolder->activeSelf());
    EXPECT_FALSE(outline->enabled());
}

}  // namespace
}  // namespace bh
