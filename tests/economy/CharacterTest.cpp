/*
 * Checks how the player's commander answers trigger contacts by tag: his brick stack and outline
 * at a shelter, the floating text at a building site, and his run to the bunker. Each test gets
 * its own started level from the fixture, puts tagged colliders in its scene and calls the enter
 * and exit handlers itself, so the result can be read at once without stepping frames. State
 * carries over between contacts within a test, so their order matters. The last test steps frames
 * instead, because the run and the freeze are played out over game time.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/render/Outline.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "game/Island.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// The player's commander on the default level, walking into things by their tag. The events are
// handed to him directly: what is tested is what he does, not how the physics finds the contact.
struct WalkingInto : ::testing::Test {
    testing::DefaultLevel level;
    Character* player = nullptr;

    void SetUp() override {
        level.Start(2);
        player = level.game().PrincipalCharacter.Get();
        // A fatal failure here keeps the test body from running, so the tests use the pointer
        // unchecked.
        ASSERT_NE(player, nullptr);
    }
    // Each call adds a new object that stays in the scene until the level goes, so the returned
    // reference holds for the whole test.
    Collider& Thing(const std::string& tag) {
        GameObject& o = level.scene().CreateObject(tag + " thing");
        o.SetTag(tag);
        return o.AddComponent<BoxCollider>();
    }
    bool StackShown() const { return player->BrickHolder->activeSelf(); }
    // Also empty when the effect or its label is missing, not just when the label is blank.
    std::string FloatingText() {
        GameObject* fx = level.game().DefaultFX_Text.Get();
        Text* label = fx ? fx->GetComponentInChildren<Text>(true) : nullptr;
        return label ? label->Value : "";
    }
};

TEST_F(WalkingInto, ShelterHidesTheStackUntilHeLeavesAndOtherTagsLeaveItAlone) {
    for (const char* shelter : {"Bunker", "Barn"}) {
        SCOPED_TRACE(shelter);
        Collider& c = Thing(shelter);
        player->OnTriggerEnter(c);
        EXPECT_FALSE(StackShown());
        player->OnTriggerExit(c);
        EXPECT_TRUE(StackShown());
    }
    // "Building" is left out because it puts up a text when he carries no bricks, which the last
    // check would catch.
    for (const char* other : {"Bridge", "Stone", "Untagged", "TableBrick", "Prison"}) {
        SCOPED_TRACE(other);
        Collider& c = Thing(other);
        player->OnTriggerEnter(c);
        player->OnTriggerExit(c);
        EXPECT_TRUE(StackShown());
        EXPECT_EQ(FloatingText(), "");
    }
}

TEST_F(WalkingInto, ShelterSwitchesHisOutlineOnUntilHeLeavesAndTheRunToTheBunkerLeavesItOn) {
    Outline* outline = player->OutlineEffect();
    ASSERT_NE(outline, nullptr);
    for (const char* shelter : {"Bunker", "Barn"}) {
        SCOPED_TRACE(shelter);
        Collider& c = Thing(shelter);
        player->OnTriggerEnter(c);
        EXPECT_TRUE(outline->enabled());
        player->OnTriggerExit(c);
        EXPECT_FALSE(outline->enabled());
    }
    for (const char* other : {"Bridge", "Building", "Stone", "Untagged", "TableBrick", "Prison"}) {
        SCOPED_TRACE(other);
        player->OnTriggerEnter(Thing(other));
        EXPECT_FALSE(outline->enabled());
    }
    // With the escape flag up, the same exit that switched the outline off above must leave it on.
    player->GoToEscape = true;
    Collider& bunker = Thing("Bunker");
    player->OnTriggerEnter(bunker);
    EXPECT_TRUE(outline->enabled());
    player->OnTriggerExit(bunker);
    EXPECT_TRUE(outline->enabled()) << "he stays inside";
}

TEST_F(WalkingInto, ABuildingSiteEmptyHandedSaysSoAndWithBricksSaysNothing) {
    // The silent case goes first: nothing here clears the label, so a message already up would
    // spoil the check for an empty one.
    player->LengthBricks = 3;
    player->OnTriggerEnter(Thing("Building"));
    EXPECT_EQ(FloatingText(), "");
    player->LengthBricks = 0;
    player->OnTriggerEnter(Thing("Building"));
    EXPECT_EQ(FloatingText(), "NOT ENOUGH BRICK !");
}

TEST_F(WalkingInto, OnHisWayToEscapeOnlyTheBunkerCounts) {
    player->GoToEscape = true;
    player->OnTriggerEnter(Thing("Building"));
    player->OnTriggerEnter(Thing("Barn"));
    EXPECT_EQ(FloatingText(), "");
    EXPECT_TRUE(StackShown());
    Collider& bunker = Thing("Bunker");
    // Moved away from the origin so that the position checks below show him being placed at the
    // bunker by the contact itself.
    bunker.transform().SetPosition({3, 0, -2});
    player->OnTriggerEnter(bunker);
    EXPECT_FALSE(StackShown());
    Vec3 at = player->transform().position();
    EXPECT_FLOAT_EQ(at.x, 3);
    EXPECT_FLOAT_EQ(at.z, -2);
    player->OnTriggerExit(bunker);
    EXPECT_FALSE(StackShown()) << "he stays inside";
}

// A vehicle quick about its work can end the war before he is in his bunker: he runs on, and the
// stick comes back once he is inside, not on the way.
TEST_F(WalkingInto, AWarOverBeforeHeIsInHisBunkerHandsHimTheStickInsideIt) {
    GameObject* bunker = level.game().Level().Islands[0]->GetComponent<Island>()->Bunker.Get();
    ASSERT_NE(bunker, nullptr);
    // The freeze runs as a routine, so frames must pass before its effect on StopMove can be read.
    player->StartRoutine(player->FreezePlayer(0, true));
    level.Frames(2);
    ASSERT_TRUE(player->StopMove);
    player->ManageEscape(bunker);
    level.Frames(6);
    const float before = PlanarDistance(player->transform().position(), bunker->transform().position());
    ASSERT_GT(before, 2) << "he is still on his way";
    player->StartRoutine(player->FreezePlayer(0, false));
    level.Frames(2);
    EXPECT_TRUE(player->StopMove) << "still under orders";
    EXPECT_TRUE(player->GoToEscape);
    // Ends as soon as the run does; the cap of 600 frames, ten seconds at 60 a second, turns a run
    // that never ends into a failed check instead of a hang.
    for (int f = 0; f < 10 * 60 && player->GoToEscape; ++f) level.Frames(1);
    EXPECT_FALSE(player->GoToEscape) << "his run ended";
    EXPECT_FALSE(player->StopMove) << "and the stick is his again";
    EXPECT_LT(PlanarDistance(player->transform().position(), bunker->transform().position()), 0.5f);
    EXPECT_TRUE(player->OutlineEffect()->enabled()) << "inside, shown through the walls";
}

}  // namespace
}  // namespace bh
