// The war across the first bridge on the default level: the start, the versus panel, the
// soldiers' own fights (duels, the rival in person, the enemy towers) and the decision after each
// death, the win's hand-over, the loss's revenge, the result panels, and the replay of a war cut
// short.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "platform/services/Analytics.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "presentation/MainCamera.h"
#include "rivals/Competitors.h"
#include "support/DefaultLevel.h"
#include "war/Boss.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "war/EnemySoldiers.h"
#include "war/PrincipalSoldiers.h"
#include "war/WarFlow.h"
#include "world/MainGame.h"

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
    WarFlow& war() { return *game().War; }
    Store& store() { return level.store(); }
    Island& IslandNumber(size_t i) { return *game().Level().Islands[i]->GetComponent<Island>(); }
    Bridge& FirstBridge() { return *game().Level().Bridge[0]->GetComponent<Bridge>(); }
    Competitors* Rival() {
        GameObject* o = IslandNumber(1).Island_Owner.Get();
        return o ? o->GetComponent<Competitors>() : nullptr;
    }
    void Launch() { game().StartWar(game().Level().Bridge[0].Get()); }
    // Runs the war's fights frame by frame until it is decided ("StartWar" back to 0), for at
    // most 20 s of game time; the frame after the decision is the war's end.
    bool UntilDecided() {
        for (int f = 0; f < 20 * kFrames && store().GetInt(SaveKeys::StartWar) != 0; ++f) level.Frames(1);
        level.Frames(1);
        return store().GetInt(SaveKeys::StartWar) == 0;
    }
    bool Active(const Handle<GameObject>& o) { return o && o->activeSelf(); }
};

int Soldiers(Store& s) { return s.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)); }

// ---------------------------------------------------------------- a won war

TEST_F(War, AWonWarHandsTheIslandOverKeepsTheSurvivorsAndUnlocksTheBridgeForGood) {
    StartWith([](Store& s) { Ready(s, 4, 2); });
    Launch();
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 1);
    ASSERT_EQ(war().ListSoldiers.size(), 4u);
    // One finished tower: all four come out of its door.
    Building* tower = nullptr;
    for (auto& g : IslandNumber(0).ListGrounds)
        if (g && g->Name == kTower) tower = g->Building->GetComponent<Building>();
    ASSERT_TRUE(tower && tower->DoorPoint_Soldiers);
    for (auto& soldier : war().ListSoldiers) {
        ASSERT_TRUE(soldier);
        Vec3 d = soldier->transform().position() - tower->DoorPoint_Soldiers->transform().position();
        EXPECT_LT(d.x * d.x + d.z * d.z, 1e-4f);
    }
    EXPECT_TRUE(Active(game().Panel_Fight));
    // The versus panel: both commanders' pictures over their soldier counts.
    auto sprite = [](const Handle<GameObject>& o) {
        return o ? o->GetComponent<Image>()->Sprite : std::string("-");
    };
    auto text = [](const Handle<GameObject>& o) {
        return o ? o->GetComponent<Text>()->Value : std::string("-");
    };
    ASSERT_TRUE(game().PrincipalCharacter->Icon && Rival()->Icon);
    EXPECT_EQ(sprite(game().Soldiers_IconFight_01), game().PrincipalCharacter->Icon->Name());
    EXPECT_EQ(sprite(game().Soldiers_IconFight_02), Rival()->Icon->Name());
    EXPECT_NE(Rival()->Icon->Name(), game().PrincipalCharacter->Icon->Name());
    EXPECT_EQ(text(game().Text_FightSoldiers_01), "4");
    EXPECT_EQ(text(game().Text_FightSoldiers_02), "2");
    level.Frames(3 * kFrames - 5);
    EXPECT_TRUE(Active(game().Panel_Fight));
    ASSERT_NE(Rival(), nullptr);
    EXPECT_TRUE(Rival()->ListSoldiers.empty());  // the defenders come out as the panel goes
    level.Frames(10);
    EXPECT_FALSE(Active(game().Panel_Fight));
    EXPECT_EQ(Rival()->ListSoldiers.size(), 2u);
    EXPECT_TRUE(Rival()->StartWar);
    // At war the rival carries nothing: its brick stack, bag and hammer are hidden.
    for (const Handle<GameObject>* carried : {&Rival()->BrickHolder, &Rival()->CarryBag, &Rival()->Hammer}) {
        ASSERT_TRUE(carried->Get());
        EXPECT_FALSE((*carried)->activeSelf());
    }
    const Handle<GameObject> rival = &Rival()->gameObject();
    EXPECT_TRUE(Active(game().Bar_EnemySoldiers));
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 1);
    ASSERT_TRUE(game().AS);
    EXPECT_EQ(game().AS->playingClip(), game().Clip_FootSteps);
    EXPECT_TRUE(game().AS->loop()) << "the soldiers march to their steps";
    // Soldiers 0 and 1 cross and fall, each taking one of the rival's two with it (in a duel, or
    // fighting the rival in person); 2 and 3 have no enemy tower to take: two survive.
    ASSERT_TRUE(UntilDecided());
    // Beaten, it falls ("Death") and lies there until it goes 3 s later.
    level.Frames(2);
    ASSERT_TRUE(rival.Get());
    EXPECT_TRUE(rival->GetComponent<Animator>()->IsInState("Death"));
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
    EXPECT_TRUE(rival.Get() && rival->GetComponent<Animator>()->IsInState("Death")) << "still lying there";
    EXPECT_TRUE(Active(game().PanelYouWin));
    auto* analytics = level.scene().FindService<Analytics>();
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->Events().back(), "complete " + game().Level().NameWorld);
    level.Frames(2 * kFrames);
    EXPECT_FALSE(rival.Get()) << "gone 3 s after the end";
    EXPECT_FALSE(Active(game().PanelYouWin));
    EXPECT_FALSE(Active(game().PanelYouLose));
    // A second decision after the end changes nothing.
    store().SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), 7);
    war().CalculateResultFight();
    war().SoldierFell(game().Principal());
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
    ASSERT_EQ(war().SoldierRoles.size(), 4u);
    EXPECT_EQ(war().SoldierRoles[0], WarFlow::SoldierRole::Enemy);
    for (size_t k = 1; k < 4; ++k) EXPECT_EQ(war().SoldierRoles[k], WarFlow::SoldierRole::Tower);
    EXPECT_EQ(full(), 3);
    // One of them falls: its point is free again at once.
    war().SoldierFell(war().ListSoldiers[3].Get());
    EXPECT_EQ(full(), 2);
    // Soldier 0 falls to the rival in person, taking the rival's only soldier with it: won, with
    // the two left at the tower.
    ASSERT_TRUE(UntilDecided());
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 0);
    EXPECT_EQ(full(), 0);
    EXPECT_EQ(Soldiers(store()), 2);
}

// ---------------------------------------------------------------- a lost war

TEST_F(War, ALostWarStoresItAtOnceThenTheRevengeBlowsTheTowersAndTheBridge) {
    StartWith([](Store& s) { Ready(s, 2, 4); });
    Launch();
    // His two soldiers cross and fall (one in its duel, one to the rival in person), each taking
    // one of the rival's four with it; the other two guard the rival.
    ASSERT_TRUE(UntilDecided());
    EXPECT_EQ(store().GetInt(SaveKeys::StartWar), 0);
    EXPECT_EQ(Soldiers(store()), 0);
    // The save counts the tower and the bridge site unbuilt before anything has blown up.
    EXPECT_EQ(store().GetString(SaveKeys::StatusBuilding(kTower)), "");
    EXPECT_EQ(store().GetString(SaveKeys::StatusBuilding(kBridge)), "");
    EXPECT_EQ(store().GetInt(SaveKeys::LengthSoldiers(kRival)), 2);
    EXPECT_NE(store().GetString(SaveKeys::CommanderState(kRival)), SaveFlags::Death);
    EXPECT_TRUE(game().PrincipalCharacter->StopMove);
    // The rival walks home and pushes the first vehicle of the cycle across, the cannon: it blows
    // the tower up from the bridge, then the bridge; the panel shows 2 s after the blast.
    bool panel = false;
    for (int f = 0; f < 40 * kFrames && !(panel = Active(game().PanelYouLose)); ++f) level.Frames(1);
    ASSERT_TRUE(panel) << "the revenge ended the war";
    EXPECT_EQ(store().GetInt(SaveKeys::AttackScenario), 1) << "the jeep comes next";
    Building* tower = nullptr;
    for (const Handle<Ground>& g : IslandNumber(0).ListGrounds)
        if (g && g->Name == kTower && g->Building) tower = g->Building->GetComponent<Building>();
    ASSERT_NE(tower, nullptr);
    EXPECT_FALSE(tower->IsStanding());
    EXPECT_FALSE(Active(tower->Building_Complete));
    EXPECT_EQ(store().GetInt(SaveKeys::LengthBricksBuilding(kBridge)), 0);
    EXPECT_FALSE(game().PrincipalCharacter->StopMove);
    ASSERT_NE(Rival(), nullptr);
    EXPECT_TRUE(Active(game().PanelYouLose));
    EXPECT_EQ(level.scene().FindService<Analytics>()->Events().back(), "fail " + game().Level().NameWorld);
    // The cannon withdraws to the bunker, and there the rival resumes its economy at mission 0.
    EXPECT_TRUE(Rival()->StartWar) << "the cannon is still on its way home";
    for (int f = 0; f < 20 * kFrames && Rival()->StartWar; ++f) level.Frames(1);
    EXPECT_FALSE(Rival()->StartWar);
    EXPECT_EQ(store().GetInt(SaveKeys::LengthMissions(kRival)), 0);
    // The blown-up bridge recounts 4 s after its explosion and finds him short of soldiers.
    level.Frames(2 * kFrames);
    EXPECT_EQ(store().GetString(SaveKeys::BridgeState(kBridge)), SaveFlags::Locked);
    EXPECT_NE(store().GetString(SaveKeys::IslandState(IslandNumber(1).Island_Name)), SaveFlags::WasColonized);
}

TEST_F(War, TheRivalPairsItsDefendersGuardsHimselfWithThreeAndFightsTheNearestPairedSoldierInPerson) {
    StartWith([](Store& s) { Ready(s, 2, 6); });
    Launch();
    level.Frames(3 * kFrames + 2);
    Competitors* rival = Rival();
    ASSERT_NE(rival, nullptr);
    ASSERT_EQ(rival->ListSoldiers.size(), 6u);
    auto defender = [&](size_t i) { return rival->ListSoldiers[i]->GetComponent<EnemySoldiers>(); };
    // Soldiers 0 and 1 go for defenders 0 and 1; defenders 2 to 4 guard the rival; 5 gets no order.
    const Vec3 rivalAt = rival->transform().position();
    GameObject* chosen = rival->SoldiersEnemy.Get();
    ASSERT_TRUE(chosen == war().ListSoldiers[0].Get() || chosen == war().ListSoldiers[1].Get());
    const size_t k = chosen == war().ListSoldiers[0].Get() ? 0 : 1;
    auto* called = chosen->GetComponent<PrincipalSoldiers>();
    EXPECT_EQ(called->TypeValue(), "Captain") << "called away from its duel to fight the rival";
    EXPECT_FALSE(rival->ListSoldiers[k]) << "its defender vanished";
    auto* other = war().ListSoldiers[1 - k]->GetComponent<PrincipalSoldiers>();
    EXPECT_EQ(other->TypeValue(), "Enemy");
    EXPECT_EQ(other->Enemy(), rival->ListSoldiers[1 - k].Get());
    EXPECT_EQ(defender(1 - k)->Enemy(), war().ListSoldiers[1 - k].Get());
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(defender(i)->Enemy(), nullptr);
        EXPECT_FLOAT_EQ(defender(i)->OffSetDistanceCaptain, 0.2f * static_cast<float>(i - 2));
    }
    EXPECT_EQ(rival->LengthSoldiers, 6) << "a defender that vanishes changes no count";
    // The rival stands until the soldier it chose is on the bridge, then goes for it.
    while (!called->CheckBridge && store().GetInt(SaveKeys::StartWar) == 1) {
        EXPECT_LT(PlanarDistance(rival->transform().position(), rivalAt), 0.01f);
        level.Frames(1);
    }
    ASSERT_TRUE(called->CheckBridge);
    AudioSource* source = game().AS.Get();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Clip, "") << "the marching steps gave way to the battle";
    level.Frames(kFrames);
    EXPECT_GT(PlanarDistance(rival->transform().position(), rivalAt), 0.5f);
    // Both soldiers fall, each taking one of the six with it.
    ASSERT_TRUE(UntilDecided());
    EXPECT_EQ(Soldiers(store()), 0);
    EXPECT_EQ(store().GetInt(SaveKeys::LengthSoldiers(kRival)), 4);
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

// The escape scene of a won war is the scenario table's row for the stored "Escape Scenario":
// 4 watches the end from a soldier at an enemy tower, a value without a row reads as 0, and the
// win consumes it.
TEST_F(War, AWonWarTakesItsEscapeSceneFromTheScenarioTableAndConsumesIt) {
    struct Case {
        int stored;
        bool towerShot;
    };
    for (Case c : {Case{0, false}, Case{2, false}, Case{4, true}, Case{9, false}}) {
        SCOPED_TRACE("Escape Scenario " + std::to_string(c.stored));
        testing::DefaultLevel other;
        Ready(other.store(), 2, 0);  // no defenders: both soldiers go for the rival's tower
        Own(other.store(), kRivalTower, kRival);
        other.store().SetString(SaveKeys::StatusBuilding(kRivalTower), SaveFlags::Complete);
        other.store().SetInt(SaveKeys::EscapeScenario, c.stored);
        other.Start(2);
        MainGame& g = other.game();
        g.StartWar(g.Level().Bridge[0].Get());
        other.Frames(3 * kFrames + 2);
        EXPECT_EQ(other.store().GetString(SaveKeys::CommanderState(kRival)), SaveFlags::Death);
        EXPECT_EQ(other.store().GetInt(SaveKeys::EscapeScenario), 0);
        auto* camera = other.scene().FindObjectOfType<MainCamera>(true);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->Follows(CameraKind::Tower), c.towerShot);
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
    EXPECT_EQ(level.game().War->ListSoldiers.size(), 3u);
    EXPECT_TRUE(Active(level.game().Panel_Fight));

    testing::DefaultLevel locked;
    Ready(locked.store(), 1, 2);  // one soldier: the bridge wants two, so it is locked
    locked.store().SetInt(SaveKeys::StartWar, 1);
    locked.Start(2);
    locked.Frames(kFrames + 2);
    EXPECT_EQ(locked.store().GetInt(SaveKeys::StartWar), 0);
    EXPECT_TRUE(locked.game().War->ListSoldiers.empty());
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
    EXPECT_TRUE(war().ListSoldiers.empty());
    EXPECT_FALSE(game().OccupiedIsland());
    EXPECT_EQ(store().GetString(SaveKeys::BridgeState(kBridge)), SaveFlags::Unlocked);
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

// The war against the boss's island (the third across the chain): as many soldiers as it has
// health stand in its rings and fall to its strikes, each costing it one health.
struct BossWar : ::testing::Test {
    testing::DefaultLevel level;
    size_t boss = 0;  // the boss's island
    bh::Boss* Boss() {
        GameObject* o = level.game().Level().Islands[boss]->GetComponent<Island>()->Island_Owner.Get();
        return o ? o->GetComponent<bh::Boss>() : nullptr;
    }
    // The islands before the boss's are the player's; the bridge to it is open and finished; the
    // boss has `health` and the player `soldiers`.
    void StartWith(int soldiers, int health) {
        const LevelGenerator& record = level.game().Level();
        while (boss < record.TypeCharacters.size() &&
               record.TypeCharacters[boss] != LevelGenerator::TypeCharacter::Boss)
            ++boss;
        ASSERT_LT(boss, record.TypeCharacters.size()) << "the default level has a boss island";
        Store& s = level.store();
        for (size_t i = 1; i < boss; ++i)
            s.SetString(SaveKeys::IslandState(IslandNameOf(record, i)), SaveFlags::WasColonized);
        const std::string bridge = level.game().Level().Bridge[boss - 1]->GetComponent<Bridge>()->Name;
        s.SetString(SaveKeys::BridgeState(bridge), SaveFlags::Unlocked);
        s.SetString(SaveKeys::StatusBuilding(bridge), SaveFlags::Complete);
        s.SetString(SaveKeys::BridgeUnlockedForever(bridge), SaveFlags::True);
        s.SetString(SaveKeys::FreeSoldiers(SaveKeys::Principal), SaveFlags::Done);
        s.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), soldiers);
        s.SetString(SaveKeys::ActiveTutorial, SaveFlags::False);
        level.Start(2);
        ASSERT_NE(Boss(), nullptr);
        Boss()->DefaultHealth = Boss()->Health = health;
        level.game().StartWar(level.game().Level().Bridge[boss - 1].Get());
    }
    bool UntilStartWarIs(int value, int seconds) {
        for (int f = 0; f < seconds * kFrames && level.store().GetInt(SaveKeys::StartWar) != value; ++f)
            level.Frames(1);
        return level.store().GetInt(SaveKeys::StartWar) == value;
    }
};

TEST_F(BossWar, AsManySoldiersAsItsHealthStandInRingsAndItsLastKillWinsTheIsland) {
    level.store().SetInt(SaveKeys::EscapeScenario, 1);  // a card claimed for the next rival
    StartWith(9, 7);
    ASSERT_EQ(level.store().GetInt(SaveKeys::StartWar), 1);
    level.Frames(3 * kFrames + 2);
    MainGame& game = level.game();
    for (size_t k = 0; k < game.War->SoldierRoles.size(); ++k)
        EXPECT_EQ(game.War->SoldierRoles[k] == WarFlow::SoldierRole::Boss, k < 7) << "soldier " << k;
    // Rings of five and two at radii 2 and 3: 72 and 180 degrees apart.
    const std::vector<Vec3>& points = Boss()->RingPoints();
    ASSERT_EQ(points.size(), 7u);
    const Vec3 at = Boss()->transform().position();
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(PlanarDistance(points[i], at), i < 5 ? 2.0f : 3.0f, 1e-3f) << "point " << i;
    auto angle = [&](size_t i, size_t j) {
        Vec3 a = points[i] - at, b = points[j] - at;
        return std::acos(std::clamp(
                   (a.x * b.x + a.z * b.z) / std::sqrt((a.x * a.x + a.z * a.z) * (b.x * b.x + b.z * b.z)),
                   -1.0f, 1.0f)) *
               57.29578f;
    };
    EXPECT_NEAR(angle(0, 1), 72, 0.5f);
    EXPECT_NEAR(angle(5, 6), 180, 0.5f);
    // No strike while a soldier still walks: the first five fall together only once all stand.
    ASSERT_TRUE(UntilStartWarIs(0, 60)) << "the boss's war was decided";
    level.Frames(1);
    const std::string name = IslandNameOf(game.Level(), boss);
    EXPECT_EQ(level.store().GetString(SaveKeys::IslandState(name)), SaveFlags::WasColonized);
    const std::string owner = SaveKeys::CompetitorsName(game.Level().NameWorld, static_cast<int>(boss));
    EXPECT_EQ(level.store().GetString(SaveKeys::CommanderState(owner)), SaveFlags::Death);
    EXPECT_EQ(level.store().GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)), 2)
        << "the two beyond its health survive";
    EXPECT_FALSE(game.PrincipalCharacter->StopMove);
    EXPECT_EQ(level.store().GetInt(SaveKeys::EscapeScenario), 1) << "a boss's win leaves the card";
}

TEST_F(BossWar, ABossThatOutlastsHisSoldiersBlowsUpTheBridgeAndIsWholeAgain) {
    StartWith(3, 7);
    ASSERT_TRUE(UntilStartWarIs(0, 60)) << "the boss's war was decided";
    EXPECT_EQ(level.store().GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)), 0);
    ASSERT_NE(Boss(), nullptr);
    EXPECT_EQ(Boss()->Health, 4);
    const std::string bridge = level.game().Level().Bridge[boss - 1]->GetComponent<Bridge>()->Name;
    EXPECT_EQ(level.store().GetString(SaveKeys::StatusBuilding(bridge)), "")
        << "the site counts as unbuilt at once";
    EXPECT_TRUE(level.game().PrincipalCharacter->StopMove) << "until the bridge blows";
    // He runs for the bunker of the island he attacked from as the boss sets out for his bridge.
    Character& player = *level.game().PrincipalCharacter;
    EXPECT_TRUE(player.GoToEscape);
    GameObject* bunker = level.game().Level().Islands[boss - 1]->GetComponent<Island>()->Bunker.Get();
    ASSERT_NE(bunker, nullptr);
    EXPECT_EQ(player.Point_Escape.Get(), bunker);
    for (int f = 0; f < 60 * kFrames && player.StopMove; ++f) level.Frames(1);
    EXPECT_FALSE(player.StopMove) << "the blast ended the war";
    EXPECT_FALSE(player.GoToEscape) << "and gave him the stick back";
    EXPECT_EQ(Boss()->Health, 7);
    EXPECT_NE(level.store().GetString(SaveKeys::CommanderState(Boss()->Name)), SaveFlags::Death);
}

}  // namespace
}  // namespace bh
