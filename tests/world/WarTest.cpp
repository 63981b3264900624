// The war across the first bridge on the default level: the start, the versus panel, the
// decision after each death (the war flow's stand-in duels make the soldiers fall), the win's
// hand-over, the loss's revenge, the result panels, and the replay of a war cut short.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "rivals/Competitors.h"
#include "support/DefaultLevel.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "world/MainGame.h"
#include "world/common/Island.h"
#include "world/common/SaveKeys.h"

namespace bh {
namespace {

constexpr const char* kBridge = "ObjectWorld0155";  // from the home island to the first rival's
constexpr const char* kTower = "ObjectWorld0154";   // a home tower plot
constexpr const char* kPlots[] = {"ObjectWorld011", "ObjectWorld012"};
constexpr const char* kRival = "CompetitorsWorld011";
constexpr const char* kRivalTower = "ObjectWorld015";  // a tower plot of the rival's island
constexpr int kFrames = 60;                            // a second

void Own(Store& s, const char* plot, std::string_view owner = SaveKeys::Principal) {
    s.SetString(SaveKeys::GroundState(plot), SaveFlags::Unlocked);
    s.SetString(SaveKeys::GroundOwner(plot), owner);
}

// The home island meets the first bridge's targets, its site is finished, and the two sides
// own `soldiers` and `defenders`.
void Ready(Store& s, int soldiers, int defenders, bool siteFinished = true) {
    Own(s, kTower);
    s.SetString(SaveKeys::StatusBuilding(kTower), SaveFlags::Complete);
    s.SetInt(SaveKeys::Capacity(kTower), soldiers);
    for (const char* p : kPlots) Own(s, p);
    s.SetString(SaveKeys::FreeSoldiers(SaveKeys::Principal), SaveFlags::Done);
    s.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), soldiers);
    s.SetString(SaveKeys::FreeSoldiers(kRival), SaveFlags::Done);
    s.SetInt(SaveKeys::LengthSoldiers(kRival), defenders);
    if (siteFinished) {
        s.SetString(SaveKeys::StatusBuilding(kBridge), SaveFlags::Complete);
        s.SetInt(SaveKeys::LengthBricksBuilding(kBridge), 100);
    }
}

struct War : ::testing::Test {
    testing::DefaultLevel level;

    void StartWith(const std::function<void(Store&)>& before) {
        before(level.store());
        level.Start(2);
    }
    MainGame& game() { return level.game(); }
    Store& store() { return level.store(); }
    Island& IslandNumber(size_t i) { return *game().Level().Islands[i]->GetComponent<Island>(); }
    Bridge& FirstBridge() { return *game().Level().Bridge[0]->GetComponent<Bridge>(); }
    Competitors* Rival() {
        GameObject* o = IslandNumber(1).Island_Owner.Get();
        return o ? o->GetComponent<Competitors>() : nullptr;
    }
    void Launch() { game().StartWar(game().Level().Bridge[0].Get()); }
    bool Active(const Handle<GameObject>& o) { return o && o->activeSelf(); }
};

int Soldiers(Store& s) { return s.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)); }

// ---------------------------------------------------------------- a won war

TEST_F(War, AWonWarHandsTheIslandOverKeepsTheSurvivorsAndUnlocksTheBridgeForGood) {
    StartWith([](Store& s) { Ready(s, 3, 2); });
    Launch();
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 1);
    ASSERT_EQ(game().ListSoldiers.size(), 3u);
    // One finished tower: all three come out of its door.
    Building* tower = nullptr;
    for (auto& g : IslandNumber(0).ListGrounds)
        if (g && g->Name == kTower) tower = g->Building->GetComponent<Building>();
    ASSERT_TRUE(tower && tower->DoorPoint_Soldiers);
    for (auto& soldier : game().ListSoldiers) {
        ASSERT_TRUE(soldier);
        Vec3 d = soldier->transform().position() - tower->DoorPoint_Soldiers->transform().position();
        EXPECT_LT(d.x * d.x + d.z * d.z, 1e-4f);
    }
    EXPECT_TRUE(Active(game().Panel_Fight));
    level.Frames(3 * kFrames - 5);
    EXPECT_TRUE(Active(game().Panel_Fight));
    ASSERT_NE(Rival(), nullptr);
    EXPECT_TRUE(Rival()->ListSoldiers.empty());  // the defenders come out as the panel goes
    level.Frames(10);
    EXPECT_FALSE(Active(game().Panel_Fight));
    EXPECT_EQ(Rival()->ListSoldiers.size(), 2u);
    EXPECT_TRUE(Rival()->StartWar);
    EXPECT_TRUE(Active(game().Bar_EnemySoldiers));
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 1);
    // Defender 0, soldier 0, defender 1 fall: the rival has none left, two soldiers survive.
    level.Frames(3 * kFrames);
    const std::string name = IslandNumber(1).Island_Name;
    EXPECT_EQ(store().GetString(SaveKeys::IslandState(name)), SaveFlags::WasColonized);
    EXPECT_EQ(store().GetString(SaveKeys::CommanderState(kRival)), SaveFlags::Death);
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 0);
    EXPECT_EQ(Soldiers(store()), 2);
    EXPECT_EQ(store().GetString(SaveKeys::BridgeUnlockedForever(kBridge)), SaveFlags::True);
    EXPECT_EQ(IslandNumber(1).OriginalOwner, SaveKeys::Principal);
    EXPECT_FALSE(game().PrincipalCharacter->StopMove);
    EXPECT_FALSE(Active(game().Bar_EnemySoldiers));
    // The win panel from 2 s to 4 s after the end.
    EXPECT_FALSE(Active(game().PanelYouWin));
    level.Frames(2 * kFrames);
    EXPECT_TRUE(Active(game().PanelYouWin));
    level.Frames(2 * kFrames);
    EXPECT_FALSE(Active(game().PanelYouWin));
    EXPECT_FALSE(Active(game().PanelYouLose));
    // A second decision after the end changes nothing.
    store().SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), 7);
    game().CalculeResultFight();
    game().SoldierFell(game().Principal());
    EXPECT_EQ(Soldiers(store()), 7);
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 0);
    level.Script("restart");
    EXPECT_EQ(level.game().Level().Islands[1]->GetComponent<Island>()->OriginalOwner, SaveKeys::Principal);
    GameObject* next = level.game().Level().Islands[2]->GetComponent<Island>()->Island_Owner.Get();
    ASSERT_NE(next, nullptr);
}

TEST_F(War, SurplusSoldiersTakeTheEnemyTowersStandingPointsAndLeaveThemFreeAtTheEnd) {
    StartWith([](Store& s) {
        Ready(s, 4, 1);
        Own(s, kRivalTower, kRival);
        s.SetString(SaveKeys::StatusBuilding(kRivalTower), SaveFlags::Complete);
    });
    Building* tower = nullptr;
    for (auto& g : IslandNumber(1).ListGrounds)
        if (g && g->Name == kRivalTower) tower = g->Building->GetComponent<Building>();
    ASSERT_TRUE(tower);
    ASSERT_GE(tower->PointSoldiers.size(), 3u);
    auto full = [&] {
        int n = 0;
        for (auto& p : tower->PointSoldiers) n += p && p->CompareTag("Full");
        return n;
    };
    Launch();
    level.Frames(3 * kFrames + 2);
    ASSERT_EQ(game().SoldierRoles.size(), 4u);
    EXPECT_EQ(game().SoldierRoles[0], MainGame::SoldierRole::Enemy);
    for (size_t k = 1; k < 4; ++k) EXPECT_EQ(game().SoldierRoles[k], MainGame::SoldierRole::Tower);
    EXPECT_EQ(full(), 3);
    // One of them falls: its point is free again at once.
    game().SoldierFell(game().ListSoldiers[3].Get());
    EXPECT_EQ(full(), 2);
    level.Frames(2 * kFrames);  // defender 0 falls: won
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 0);
    EXPECT_EQ(full(), 0);
    EXPECT_EQ(Soldiers(store()), 3);
}

// ---------------------------------------------------------------- a lost war

TEST_F(War, ALostWarStoresItAtOnceThenTheRevengeBlowsTheTowersAndTheBridge) {
    StartWith([](Store& s) { Ready(s, 1, 3); });
    Launch();
    level.Frames(3 * kFrames + 2 + kFrames + kFrames / 2);  // defender 0, then soldier 0
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 0);
    EXPECT_EQ(Soldiers(store()), 0);
    // The save counts the tower and the bridge site unbuilt before anything has blown up.
    EXPECT_EQ(store().GetString(SaveKeys::StatusBuilding(kTower)), "");
    EXPECT_EQ(store().GetString(SaveKeys::StatusBuilding(kBridge)), "");
    EXPECT_EQ(store().GetInt(SaveKeys::LengthSoldiers(kRival)), 2);
    EXPECT_NE(store().GetString(SaveKeys::CommanderState(kRival)), SaveFlags::Death);
    EXPECT_TRUE(game().PrincipalCharacter->StopMove);
    // The tower blows up a second later, the bridge a second after it, the panel 2 s after that.
    level.Frames(4 * kFrames);
    Building* tower = nullptr;
    for (const Handle<Ground>& g : IslandNumber(0).ListGrounds)
        if (g && g->Name == kTower && g->Building) tower = g->Building->GetComponent<Building>();
    ASSERT_NE(tower, nullptr);
    EXPECT_FALSE(tower->IsStanding());
    EXPECT_FALSE(Active(tower->Building_Complete));
    EXPECT_EQ(store().GetString(SaveKeys::BridgeState(kBridge)), SaveFlags::Locked);
    EXPECT_EQ(store().GetInt(SaveKeys::LengthBricksBuilding(kBridge)), 0);
    EXPECT_FALSE(game().PrincipalCharacter->StopMove);
    ASSERT_NE(Rival(), nullptr);
    EXPECT_FALSE(Rival()->StartWar);
    EXPECT_TRUE(Active(game().PanelYouLose));
    EXPECT_NE(store().GetString(SaveKeys::IslandState(IslandNumber(1).Island_Name)), SaveFlags::WasColonized);
}

TEST_F(War, WithoutSoldiersAgainstDefendersTheWarIsLostAtOnceAndWithoutDefendersWonAtOnce) {
    struct Case {
        int soldiers, defenders;
        bool won;
    };
    for (Case c : {Case{0, 2, false}, Case{2, 0, true}, Case{0, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.soldiers) + " against " + std::to_string(c.defenders));
        testing::DefaultLevel other;
        Ready(other.store(), c.soldiers, c.defenders);
        other.Start(2);
        MainGame& g = other.game();
        g.StartWar(g.Level().Bridge[0].Get());
        other.Frames(3 * kFrames + 2);
        EXPECT_EQ(other.store().GetInt(SaveKeys::StartWar), 0);
        EXPECT_EQ(other.store().GetString(SaveKeys::CommanderState(kRival)) == SaveFlags::Death, c.won);
    }
}

// ---------------------------------------------------------------- a war cut short

TEST_F(War, AWarCutShortIsReplayedWithTheFullCountOrDroppedWhenItsBridgeIsLocked) {
    StartWith([](Store& s) { Ready(s, 3, 2); });
    Launch();
    level.Frames(kFrames);
    level.Script("crash");
    EXPECT_EQ(level.store().GetInt(SaveKeys::StartWar), 1);
    level.Frames(kFrames + 2);
    EXPECT_EQ(level.game().ListSoldiers.size(), 3u);
    EXPECT_TRUE(Active(level.game().Panel_Fight));

    testing::DefaultLevel locked;
    Ready(locked.store(), 1, 2);  // one soldier: the bridge wants two, so it is locked
    locked.store().SetInt(SaveKeys::StartWar, 1);
    locked.Start(2);
    locked.Frames(kFrames + 2);
    EXPECT_EQ(locked.store().GetInt(SaveKeys::StartWar), 0);
    EXPECT_TRUE(locked.game().ListSoldiers.empty());
    EXPECT_EQ(locked.store().GetString(SaveKeys::StatusBuilding(kBridge)), "");
}

TEST_F(War, AWinCutShortBetweenItsWritesIsFinishedAtStartNotFoughtAgainstTheNextIsland) {
    StartWith([&](Store& s) {
        Ready(s, 2, 1);
        s.SetString(SaveKeys::BridgeState(kBridge), SaveFlags::Unlocked);
        s.SetInt(SaveKeys::StartWar, 1);
        s.SetString(SaveKeys::IslandState("Island2World01"), SaveFlags::WasColonized);
    });
    EXPECT_EQ(store().GetString(SaveKeys::CommanderState(kRival)), SaveFlags::Death);
    EXPECT_EQ(store().GetString(SaveKeys::BridgeUnlockedForever(kBridge)), SaveFlags::True);
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 0);
    level.Frames(2 * kFrames);
    EXPECT_TRUE(game().ListSoldiers.empty());
    EXPECT_FALSE(game().OccupiedIsland());
    EXPECT_EQ(store().GetString(SaveKeys::BridgeState(kBridge)), SaveFlags::Unlocked);
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// The boss's war is not in the game yet: a bridge finished toward a boss's island starts none,
// stores nothing and leaves the player free to walk (else he would stand frozen, and the war be
// replayed at every start).
TEST(WarTowardABoss, StartsNothingAndLeavesThePlayerFree) {
    testing::DefaultLevel level;
    const LevelGenerator& record = level.game().Level();
    size_t boss = 0;
    while (boss < record.TypeCharacters.size() && record.TypeCharacters[boss] != LevelGenerator::TypeCharacter::Boss)
        ++boss;
    ASSERT_LT(boss, record.TypeCharacters.size()) << "the default level has a boss island";
    for (size_t i = 1; i < boss; ++i)
        level.store().SetString(SaveKeys::IslandState(IslandNameOf(record, i)), SaveFlags::WasColonized);
    level.Start(2);
    MainGame& game = level.game();
    game.StartWar(game.Level().Bridge[boss - 1].Get());
    level.Frames(10);
    EXPECT_EQ(level.store().GetInt(SaveKeys::StartWar), 0);
    ASSERT_TRUE(game.PrincipalCharacter);
    EXPECT_FALSE(game.PrincipalCharacter->StopMove);
}

}  // namespace
}  // namespace bh
