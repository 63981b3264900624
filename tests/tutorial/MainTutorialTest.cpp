// The tutorial director on the default level: its panel types by time with the typing sound,
// shows its button only after the text, counts its steps, holds the player, and ends with the
// reward model's step (started here by a stand-in for the reward model). Its gates
// keep the first island's stones and the market's selling point hidden until they are taught.
#include <string>

#include <gtest/gtest.h>

#include "platform/app/SceneNames.h"
#include "platform/app/SessionHost.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "economy/Market.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "shell/AdManager.h"
#include "support/DefaultLevel.h"
#include "tutorial/MainTutorial.h"
#include "world/MainGame.h"

namespace bh {
namespace {

class Tutorial : public ::testing::Test {
  protected:
    testing::DefaultLevel level{{.tutorial = true}};

    MainTutorial& Director() { return *level.scene().FindObjectOfType<MainTutorial>(true); }
    GameObject& Named(const std::string& name) {
        GameObject* o = FindNamed(level.scene(), name, 0, false).object;
        if (!o) throw std::logic_error("no " + name);
        return *o;
    }
    std::string Label(const std::string& name) { return Named(name).GetComponent<Text>()->Value; }
    bool Shown(const std::string& name) { return Named(name).activeInHierarchy(); }
    // Frames until the panel shows; false after `limit`.
    bool UntilPanel(int limit = 60 * 15) {
        for (int i = 0; i < limit; ++i) {
            if (Shown("PanelTutorial")) return true;
            level.Frames(1);
        }
        return false;
    }
    int TypingPlays() { return level.scene().FindService<AudioService>()->PlayCount("Clip_Typing"); }
    Island& Home() { return *level.game().Level().Islands[0]->GetComponent<Island>(); }
};

TEST(TutorialCounter, CountsTheStepsFromOneToNine) {
    const struct {
        int step;
        const char* text;
    } cases[] = {
        {MainTutorial::Stone, "1 / 9"}, {MainTutorial::Tower, "4 / 9"}, {MainTutorial::RewardModel, "9 / 9"}};
    for (const auto& c : cases) EXPECT_EQ(MainTutorial::CounterText(c.step), c.text) << c.step;
}

TEST_F(Tutorial, ThePanelTypesHalfASecondOnByTimeWithTheSoundThenShowsTheButton) {
    level.Start(1);
    // A hundred characters a second: faster than frames come (60 a second), so a frame that types
    // only one character would fall behind.
    constexpr float kPace = 0.01f;
    Director().TimerWriteText = kPace;
    ASSERT_TRUE(UntilPanel());
    const std::string& text = Director().Text_Stone;
    ASSERT_GT(text.size(), 60u);
    EXPECT_EQ(Label("Valid_Text"), "1 / 9");
    // Nothing types for the first half second the panel shows.
    level.Frames(27);
    EXPECT_EQ(Label("Text_Dialogue"), "");
    int frames = 0;
    while (Label("Text_Dialogue").empty() && frames++ < 10) level.Frames(1);
    ASSERT_FALSE(Label("Text_Dialogue").empty()) << "the first character half a second on";
    level.Frames(30);  // half a second later: one character at once, then one each 0.01 s
    const std::string now = Label("Text_Dialogue");
    EXPECT_EQ(now, text.substr(0, now.size()));
    EXPECT_NEAR(static_cast<double>(now.size()), 1 + 0.5 / kPace, 2.0) << "typed by time";
    EXPECT_FALSE(Shown("Valid_Button")) << "the button before the text is typed";
    EXPECT_GE(TypingPlays(), 1);
    // Until the last character, then half a second more for the button.
    frames = 0;
    while (Label("Text_Dialogue").size() < text.size() && frames++ < 600) level.Frames(1);
    EXPECT_EQ(Label("Text_Dialogue"), text);
    level.Frames(20);
    EXPECT_FALSE(Shown("Valid_Button"));
    level.Frames(30);
    EXPECT_TRUE(Shown("Valid_Button"));
}

TEST_F(Tutorial, TheStoneStepHoldsThePlayerShowsOneStoneOfItsPlotAndItsButtonFreesHim) {
    level.Start(1);
    ASSERT_TRUE(UntilPanel());
    Character* player = level.game().PrincipalCharacter.Get();
    ASSERT_TRUE(player->StopMove);
    Ground* plot = Director().DefaultStone.Get();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Types, Ground::Type::Stone);
    EXPECT_TRUE(plot->Parent_Stone->activeSelf());
    int shown = 0;
    for (auto& s : plot->AllStones) shown += s->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // Every other stone plot of the island keeps its stones hidden until the stone is smashed.
    for (auto& g : Home().ListGrounds) {
        if (g->Types == Ground::Type::Stone && g.Get() != plot) {
            EXPECT_FALSE(g->Parent_Stone->activeSelf()) << g->Name;
        }
    }
    // And the market sells nothing yet.
    auto* market = Home().Market->GetComponentInChildren<Market>(true);
    EXPECT_FALSE(market->Selling_Point->activeSelf());

    level.Frames(60 * 5);
    ASSERT_TRUE(Shown("Valid_Button"));
    AdManager* ads = AdManager::Instance.Get();
    ASSERT_NE(ads, nullptr);
    ASSERT_FALSE(ads->AndroidInterstitialID.empty());
    const int unit = ads->LengthAndroidInterstitial;
    ASSERT_TRUE(level.host().Press("Valid_Button") == std::nullopt);
    EXPECT_EQ(ads->LengthAndroidInterstitial,
              (unit + 1) % static_cast<int>(ads->AndroidInterstitialID.size()))
        << "the first confirmation asks for an interstitial";
    EXPECT_FALSE(player->StopMove);
    EXPECT_FALSE(Shown("PanelTutorial"));
    EXPECT_EQ(Label("Text_Dialogue"), "");
    EXPECT_EQ(Director().PanelDialogue->transform().localScale().x, 0.0f);
    EXPECT_FALSE(level.store().HasKey(SaveKeys::Tutorial)) << "the stone itself advances the step";
}

TEST_F(Tutorial, TheRewardModelsStepShowsAtOnceAndItsConfirmationEndsTheTutorial) {
    level.store().SetInt(SaveKeys::Tutorial, MainTutorial::RewardModel);
    level.Start(1);
    level.Frames(120);
    EXPECT_FALSE(Shown("PanelTutorial")) << "from 8 on a start starts nothing";
    // A stand-in for the reward model reaching its player, on an object of its own.
    GameObject& model = level.scene().CreateObject("Reward Model Stand-In");
    auto& caller = model.AddComponent<Text>();
    caller.StartRoutine(Director().TutorialRewardModel(0, &model));
    level.Frames(2);
    ASSERT_TRUE(Shown("PanelTutorial")) << "no camera flight for the reward model";
    EXPECT_EQ(Label("Valid_Text"), "9 / 9");
    // The catapult's first aim confirms it while it still types.
    Director().Valid();
    EXPECT_EQ(level.store().GetInt(SaveKeys::Tutorial), 9);
    EXPECT_EQ(level.store().GetString(SaveKeys::FirstRewardModel), SaveFlags::Done);
    EXPECT_FALSE(Shown("PanelTutorial"));
    // A late ShowPanels (the 2 s before the panel) shows nothing once the tutorial is over, and a
    // second confirmation changes nothing.
    Director().ShowPanels();
    EXPECT_FALSE(Shown("PanelTutorial"));
    Director().Valid();
    EXPECT_EQ(level.store().GetInt(SaveKeys::Tutorial), 9);
}

TEST_F(Tutorial, ChainedStepsFourToSevenAdvanceOnConfirmationAloneAndTheLastTwoLeaveThePlayerFree) {
    // The soldier step, seeded with a finished tower far from the player.
    Store& s = level.store();
    s.SetString(SaveKeys::FirstStone, SaveFlags::Done);
    s.SetString(SaveKeys::FirstSell, SaveFlags::Done);
    s.SetString(SaveKeys::FirstGroundPurchased, SaveFlags::Done);
    s.SetString(SaveKeys::FirstBuildComplete, SaveFlags::Done);
    s.SetString("ObjectWorld01107", SaveFlags::Unlocked);
    s.SetString(SaveKeys::GroundOwner("ObjectWorld01107"), SaveKeys::Principal);
    s.SetString(SaveKeys::StatusBuilding("ObjectWorld01107"), SaveFlags::Complete);
    s.SetInt(SaveKeys::Tutorial, MainTutorial::Soldier);
    level.Start(1);
    Character* player = level.game().PrincipalCharacter.Get();
    const struct {
        int step;
        const char* counter;
        bool held;
    } chain[] = {{MainTutorial::Soldier, "5 / 9", true},
                 {MainTutorial::CapacityTower, "6 / 9", true},
                 {MainTutorial::BridgeStep, "7 / 9", false},
                 {MainTutorial::PrisonStep, "8 / 9", false}};
    for (const auto& c : chain) {
        SCOPED_TRACE(c.counter);
        // Steps 6 and 7 do not hold him themselves: let him go to see that.
        if (!c.held) player->StopMove = false;
        ASSERT_TRUE(UntilPanel());
        EXPECT_EQ(Label("Valid_Text"), c.counter);
        EXPECT_EQ(player->StopMove, c.held);
        EXPECT_EQ(s.GetInt(SaveKeys::Tutorial), c.step);
        level.Frames(60 * 6);
        ASSERT_TRUE(level.host().Press("Valid_Button") == std::nullopt);
        EXPECT_EQ(s.GetInt(SaveKeys::Tutorial), c.step + 1);
    }
    EXPECT_FALSE(player->StopMove);
}

TEST(TutorialOff, NoPanelNoHoldAndEveryStoneAndTheSellingPointStand) {
    testing::DefaultLevel level{{.tutorial = false}};
    level.Start(1);
    level.Frames(60 * 3);
    EXPECT_EQ(level.store().GetString(SaveKeys::ActiveTutorial), SaveFlags::False);
    EXPECT_FALSE(FindNamed(level.scene(), "PanelTutorial", 0, false).object->activeInHierarchy());
    EXPECT_FALSE(level.game().PrincipalCharacter->StopMove);
    auto* home = level.game().Level().Islands[0]->GetComponent<Island>();
    for (auto& g : home->ListGrounds) {
        if (g->Types == Ground::Type::Stone && g->Parent_Stone) {
            EXPECT_TRUE(g->Parent_Stone->activeSelf()) << g->Name;
        }
    }
    EXPECT_TRUE(home->Market->GetComponentInChildren<Market>(true)->Selling_Point->activeSelf());
}

}  // namespace
}  // namespace bh
