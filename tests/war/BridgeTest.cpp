// Bridges on the default level: counting against the level's targets, the labels, the info
// panel, locking and unlocking, unlocked for ever, the explosion, and the bridge's building site
// with its barrier in the walkable mesh. The player's visits are handed to the bridge and its
// site directly, as his trigger handling does; scenario scripts walk him there for real.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Colliders.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// The first bridge (from the home island: 1 tower, 3 plots, 2 soldiers) and what it counts.
constexpr const char* kBridge = "ObjectWorld0155";
constexpr const char* kTower = "ObjectWorld0154";                       // a home tower plot, for sale
constexpr const char* kPlots[] = {"ObjectWorld011", "ObjectWorld012"};  // home plots for sale
constexpr const char* kFreePlot = "ObjectWorld0150";                    // a free home plot
// The second bridge starts from the first rival's island (1 tower, 4 plots, 4 soldiers).
constexpr const char* kRivalBridge = "ObjectWorld0161";
constexpr const char* kRivalTower = "ObjectWorld015";
constexpr const char* kRivalPlots[] = {"ObjectWorld016", "ObjectWorld017", "ObjectWorld018"};
constexpr const char* kRival = "CompetitorsWorld011";

void Own(Store& s, const char* plot, std::string_view owner = SaveKeys::Principal) {
    s.SetString(SaveKeys::GroundState(plot), SaveFlags::Unlocked);
    s.SetString(SaveKeys::GroundOwner(plot), owner);
}

void Soldiers(Store& s, int n) {
    s.SetString(SaveKeys::FreeSoldiers(SaveKeys::Principal), SaveFlags::Done);
    s.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), n);
}

// Everything the first bridge needs but `soldiers` (two would meet the target).
void HomeIslandReady(Store& s, int soldiers) {
    Own(s, kTower);
    s.SetString(SaveKeys::StatusBuilding(kTower), SaveFlags::Complete);
    s.SetInt(SaveKeys::Capacity(kTower), soldiers);
    for (const char* p : kPlots) Own(s, p);
    Soldiers(s, soldiers);
}

struct Bridges : ::testing::Test {
    testing::DefaultLevel level;

    void StartWith(const std::function<void(Store&)>& before = {}) {
        if (before) before(level.store());
        level.Start(2);
    }
    Bridge& BridgeNumber(size_t b) { return *level.game().Level().Bridge[b]->GetComponent<Bridge>(); }
    Bridge& First() { return BridgeNumber(0); }
    Building& SiteOf(Bridge& bridge) { return *bridge.Building->GetComponent<Building>(); }
    std::string State(const char* bridge) { return level.store().GetString(SaveKeys::BridgeState(bridge)); }
    static std::string Label(const Handle<GameObject>& o) {
        Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
        return t ? t->Value : "<none>";
    }
    std::string Labels(Bridge& b) {
        return Label(b.TM_Tower) + " " + Label(b.TM_Ground) + " " + Label(b.TM_Soldier);
    }
    bool PanelOpen() { return level.game().PanelBridgeInfo->activeSelf(); }
    float Fill(const Handle<GameObject>& bar) { return bar->GetComponent<Image>()->fillAmount(); }
    // Whether a path leads from the home island across the first bridge to the first rival's island.
    bool PathAcross() {
        auto* nav = level.scene().FindService<Navigation>();
        level.Frames(1);  // a barrier shown or hidden is carved at the next frame
        return nav->CalculatePath({31, 0, 24}, {50, 0, 24}).IsComplete();
    }
};

// ---------------------------------------------------------------- counting and labels

TEST_F(Bridges, ANewGameStoresEveryBridgeLockedAndLabelsWhatEachIslandStillNeeds) {
    StartWith();
    for (const char* b : {kBridge, kRivalBridge, "ObjectWorld0167", "ObjectWorld0173"})
        EXPECT_EQ(State(b), "Locked") << b;
    EXPECT_EQ(Labels(First()), "0/1 0/3 0/2");
    EXPECT_EQ(Labels(BridgeNumber(1)), "0/1 0/4 0/4");
    EXPECT_TRUE(First().ObjectLocked->activeSelf());
    EXPECT_FALSE(First().ObjectUnlocked->activeSelf());
    EXPECT_FALSE(First().ObjectTutorial->activeSelf());
    EXPECT_FALSE(PathAcross());
}

TEST_F(Bridges, FreePlotsNeverCountAndTowerPlotsCountAsPlotsAndAsTowersOnlyOnceFinished) {
    StartWith([](Store& s) { Own(s, kTower); });
    ASSERT_EQ(level.store().GetString(SaveKeys::GroundState(kFreePlot)), "Unlocked");
    // The free plots of the home island are all owned, and count for nothing.
    EXPECT_EQ(First().LengthGround(), 1);
    EXPECT_EQ(First().LengthTower(), 0);
    level.store().SetString(SaveKeys::StatusBuilding(kTower), SaveFlags::Complete);
    First().UpdateProgress();
    EXPECT_EQ(First().LengthTower(), 1);
    EXPECT_EQ(First().LengthGround(), 1);
    EXPECT_EQ(Labels(First()), "Done 1/3 0/2");
}

TEST_F(Bridges, ARivalIslandsBridgeCountsThatIslandsTowersAndPlotsAndThePlayersSoldiers) {
    StartWith([](Store& s) {
        HomeIslandReady(s, 3);  // the home island's own plots and tower count only for its bridge
        Own(s, kRivalTower, kRival);
        s.SetString(SaveKeys::StatusBuilding(kRivalTower), SaveFlags::Complete);
        for (const char* p : kRivalPlots) Own(s, p, kRival);
        s.SetString(SaveKeys::FreeSoldiers(kRival), SaveFlags::Done);
        s.SetInt(SaveKeys::LengthSoldiers(kRival), 9);
    });
    Bridge& rival = BridgeNumber(1);
    EXPECT_EQ(rival.LengthTower(), 1);
    EXPECT_EQ(rival.LengthGround(), 4);
    EXPECT_EQ(rival.LengthSoldier(), 3);  // the player's, not the rival's 9
    EXPECT_EQ(Labels(rival), "Done Done 3/4");
    EXPECT_EQ(State(kRivalBridge), "Locked");
    EXPECT_EQ(First().LengthGround(), 3);
}

TEST_F(Bridges, TargetsOfZeroReadDoneAndAreMetAtOnce) {
    LevelGenerator& record = level.game().Level();
    record.UnlockTowers[0] = 0;
    record.UnlockGrounds[0] = 0;
    record.UnlockSoldiers[0] = 0;
    record.UnlockSoldiers[1] = 0;
    StartWith();
    EXPECT_EQ(Labels(First()), "Done Done Done");
    EXPECT_EQ(State(kBridge), "Unlocked");
    EXPECT_TRUE(First().ObjectUnlocked->activeSelf());
    EXPECT_FALSE(First().ObjectLocked->activeSelf());
    EXPECT_EQ(Labels(BridgeNumber(1)), "0/1 0/4 Done");
    // The panel of a bridge with a target of 0: that line done, its bar full, its hint hidden.
    BridgeNumber(1).ShowPanelInfo(true);
    MainGame& game = level.game();
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(Label(game.Text_BridgeSoldiers), "Done");
    EXPECT_FLOAT_EQ(Fill(game.Progress_BridgeSoldiers), 1);
    EXPECT_FALSE(game.BuyMoreSoldiers->activeSelf());
    EXPECT_EQ(Label(game.Text_BridgeGrounds), "0 / 4");
    EXPECT_FLOAT_EQ(Fill(game.Progress_BridgeGrounds), 0);
    EXPECT_TRUE(game.BuyMoreGrounds->activeSelf());
}

// ---------------------------------------------------------------- the info panel, unlocking

TEST_F(Bridges, TheLastSoldierBoughtUnlocksTheBridgeAtOnceAndClosesItsOpenPanel) {
    StartWith([](Store& s) {
        HomeIslandReady(s, 1);
        s.SetInt(SaveKeys::Money, 500);
    });
    MainGame& game = level.game();
    EXPECT_EQ(Labels(First()), "Done Done 1/2");
    First().ShowPanelInfo(true);
    ASSERT_TRUE(PanelOpen());
    EXPECT_EQ(Label(game.Text_BridgeTowers), "Done");
    EXPECT_EQ(Label(game.Text_BridgeSoldiers), "1 / 2");
    EXPECT_FLOAT_EQ(Fill(game.Progress_BridgeSoldiers), 0.5f);
    EXPECT_FALSE(game.BuildMoreTowers->activeSelf());
    EXPECT_TRUE(game.BuyMoreSoldiers->activeSelf());

    Character* player = game.PrincipalCharacter.Get();
    GameObject* tower = nullptr;
    for (GameObject* o : level.scene().FindGameObjectsWithTag("Building"))
        if (auto* b = o->GetComponent<Building>(); b && b->Name == kTower) tower = o;
    ASSERT_NE(tower, nullptr);
    game.ManagePanelPurchaseSoldiers(&player->gameObject(), tower, true);
    game.PurchaseSoldiers();
    EXPECT_EQ(level.store().GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)), 2);
    EXPECT_EQ(State(kBridge), "Unlocked");
    EXPECT_FALSE(PanelOpen());
    EXPECT_EQ(Labels(First()), "Done Done Done");
    EXPECT_TRUE(First().ObjectUnlocked->activeSelf());
    EXPECT_FALSE(First().ObjectLocked->activeSelf());
    // An unlocked bridge opens no panel.
    First().ShowPanelInfo(true);
    EXPECT_FALSE(PanelOpen());
    // Its site shows, unfinished: the barrier still stands in the way.
    EXPECT_TRUE(SiteOf(First()).BridgeClose->activeInHierarchy());
    EXPECT_TRUE(SiteOf(First()).ColliderBridge->enabled());
    EXPECT_FALSE(PathAcross());
}

TEST_F(Bridges, ThePanelClosesOnLeavingAndTheCloseButtonClosesIt) {
    StartWith();
    First().ShowPanelInfo(true);
    EXPECT_TRUE(PanelOpen());
    First().ShowPanelInfo(false);
    EXPECT_FALSE(PanelOpen());
    First().ShowPanelInfo(true);
    level.game().CallByName("ExitPanelBridge");
    EXPECT_FALSE(PanelOpen());
}

// ---------------------------------------------------------------- locking again, for ever

TEST_F(Bridges, ExplodingTheCountedTowerRelocksABridgeUnlessItIsUnlockedForEver) {
    for (bool forever : {false, true}) {
        SCOPED_TRACE(forever ? "unlocked for ever" : "unlocked");
        testing::DefaultLevel run;
        HomeIslandReady(run.store(), 2);
        run.Start(2);
        Bridge& bridge = *run.game().Level().Bridge[0]->GetComponent<Bridge>();
        ASSERT_EQ(run.store().GetString(SaveKeys::BridgeState(kBridge)), "Unlocked");
        if (forever) bridge.UnlockedForever();
        EXPECT_EQ(run.store().GetString(SaveKeys::BridgeUnlockedForever(kBridge)), forever ? "True" : "");
        Building* tower = nullptr;
        for (GameObject* o : run.scene().FindGameObjectsWithTag("Building"))
            if (auto* b = o->GetComponent<Building>(); b && b->Name == kTower) tower = b;
        ASSERT_NE(tower, nullptr);
        tower->StartRoutine(tower->ExplodeTower(0));
        run.Frames(2);
        bridge.UpdateProgress();  // the next recount (after a war, a purchase, an explosion)
        EXPECT_EQ(run.store().GetString(SaveKeys::BridgeState(kBridge)), forever ? "Unlocked" : "Locked");
        EXPECT_EQ(bridge.ObjectLocked->activeSelf(), !forever);
        EXPECT_EQ(bridge.ObjectUnlocked->activeSelf(), forever);
        // Unlocked for ever, the targets are no longer watched: the labels stay as they were.
        EXPECT_EQ(Label(bridge.TM_Tower), forever ? "Done" : "0/1");
    }
}

// ---------------------------------------------------------------- the site and the explosion

TEST_F(Bridges, TheSiteIsBuiltPlankByPlankAndOpensTheWayOnlyWhenFinished) {
    StartWith([](Store& s) { HomeIslandReady(s, 2); });
    ASSERT_EQ(State(kBridge), "Unlocked");
    Building& site = SiteOf(First());
    MainGame& game = level.game();
    Character* player = game.PrincipalCharacter.Get();
    EXPECT_EQ(site.Name, kBridge);
    EXPECT_TRUE(site.Mud->activeSelf());
    EXPECT_FALSE(site.BridgeOpen->activeSelf());
    EXPECT_FALSE(PathAcross());
    const int planks = static_cast<int>(site.AllBricks.size()) - 1;
    player->LengthBricks = planks + 5;
    level.store().SetInt(SaveKeys::LengthBrick(SaveKeys::Principal), planks + 5);
    game.ShowBuildingBar(BuildingCounter::Bridge, true);
    site.Detected(true, &player->gameObject());
    level.Frames(12 * 3 + 6);  // a plank every 0.2 s
    EXPECT_EQ(level.store().GetInt(SaveKeys::LengthBricksBuilding(kBridge)), 4);
    EXPECT_TRUE(site.AllBricks[3]->activeSelf());
    EXPECT_FALSE(site.AllBricks[4]->activeSelf());
    EXPECT_EQ(Label(game.Text_BridgeBrick), std::to_string(planks - 4));
    EXPECT_FALSE(PathAcross());
    level.Frames(12 * planks);
    ASSERT_TRUE(site.IsComplete());
    EXPECT_EQ(player->LengthBricks, 5);
    EXPECT_TRUE(site.BridgeOpen->activeSelf());
    EXPECT_TRUE(site.BridgeOpen->CompareTag("Bridge"));
    EXPECT_FALSE(site.BridgeClose->activeSelf());
    EXPECT_FALSE(site.ColliderBridge->enabled());
    EXPECT_FALSE(site.Mud->activeSelf());
    EXPECT_FALSE(game.Bar_Bridge->activeSelf());
    EXPECT_TRUE(PathAcross());
    // Finishing it starts the war for the next island at once.
    EXPECT_EQ(level.store().GetInt(SaveKeys::StartWar), 1);
}

TEST_F(Bridges, AnExplosionEmptiesTheSiteKeepsTheLockStateAndRelabelsFourSecondsLater) {
    StartWith([](Store& s) {
        HomeIslandReady(s, 2);
        s.SetString(SaveKeys::StatusBuilding(kBridge), SaveFlags::Complete);
        s.SetInt(SaveKeys::LengthBricksBuilding(kBridge), 16);
    });
    Building& site = SiteOf(First());
    ASSERT_TRUE(site.IsComplete());
    ASSERT_TRUE(PathAcross());
    // Soldiers lost in the meantime: the recount 4 s after the blast notices.
    level.store().SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), 1);
    First().ExplodeBridge();
    EXPECT_EQ(State(kBridge), "Unlocked");
    EXPECT_EQ(level.store().GetString(SaveKeys::StatusBuilding(kBridge)), "");
    EXPECT_EQ(level.store().GetInt(SaveKeys::LengthBricksBuilding(kBridge)), 0);
    EXPECT_FALSE(site.IsComplete());
    EXPECT_FALSE(site.Building_Complete->activeSelf());
    EXPECT_TRUE(site.BridgeClose->activeSelf());
    EXPECT_TRUE(site.ColliderBridge->enabled());
    EXPECT_FALSE(site.BridgeOpen->activeSelf());
    EXPECT_NE(level.scene().Find("Bridge Pieces"), nullptr);
    EXPECT_FALSE(PathAcross());
    // The mud comes back after 3 s, the labels after 4.
    level.Frames(60 * 3 - 10);
    EXPECT_FALSE(site.Mud->activeSelf());
    EXPECT_EQ(Label(First().TM_Soldier), "Done");
    level.Frames(20);
    EXPECT_TRUE(site.Mud->activeSelf());
    level.Frames(60 - 20);
    EXPECT_EQ(Label(First().TM_Soldier), "Done");
    level.Frames(20);
    EXPECT_EQ(Label(First().TM_Soldier), "1/2");
    EXPECT_EQ(State(kBridge), "Locked");
}

TEST_F(Bridges, ALockedBridgeBlownUpKeepsItsSiteUnderItsOwnName) {
    StartWith([](Store& s) { s.SetInt(SaveKeys::LengthBricksBuilding(kBridge), 5); });
    First().ExplodeBridge();
    level.Frames(2);
    EXPECT_EQ(State(kBridge), "Locked");
    EXPECT_EQ(level.store().GetInt(SaveKeys::LengthBricksBuilding(kBridge)), 0);
    EXPECT_EQ(level.store().GetString(SaveKeys::StatusBuilding(kBridge)), "");
    EXPECT_FALSE(level.store().HasKey(SaveKeys::StatusBuilding("")));
    EXPECT_FALSE(PathAcross());
}

TEST_F(Bridges, DuringTheTutorialBeforeTheBridgeStepTheHomeBridgeShowsOnlyItsTutorialLook) {
    StartWith([](Store& s) {
        s.SetString(SaveKeys::ActiveTutorial, SaveFlags::True);
        s.SetInt(SaveKeys::Tutorial, 3);
    });
    EXPECT_TRUE(First().ObjectTutorial->activeSelf());
    EXPECT_FALSE(First().ObjectLocked->activeSelf());
    EXPECT_FALSE(First().ObjectUnlocked->activeSelf());
    EXPECT_FALSE(PathAcross());
    // A rival island's bridge is not the tutorial's.
    EXPECT_FALSE(BridgeNumber(1).ObjectTutorial->activeSelf());
    EXPECT_TRUE(BridgeNumber(1).ObjectLocked->activeSelf());
    // The bridge step: the real look comes back.
    level.store().SetInt(SaveKeys::Tutorial, 6);
    First().UpdateProgress();
    EXPECT_FALSE(First().ObjectTutorial->activeSelf());
    EXPECT_TRUE(First().ObjectLocked->activeSelf());
}

}  // namespace
}  // namespace bh
