// Tower sites on the default level: building, finishing, restoring, exploding, the pre-built
// rule and the soldier purchase panel. The commander's visits are handed to the site directly
// (Detected), as his trigger handling does; scenario scripts walk him there for real.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Colliders.h"
#include "platform/render/Effects.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "war/Building.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// Store keys are built from this name before the start, and the same name finds the plot in
// ListGrounds afterwards. Tests that seed a laid count of 24 also rely on this site having 25
// pieces, so another plot fits here just when its last brick index is 24 too.
constexpr const char* kPlot = "ObjectWorld0154";  // the home island's second tower plot

// The default level with the tower plot kPlot bought by the player, and whatever `before` stores.
struct TowerSite : ::testing::Test {
    // Owns the store, scene and game that the two raw pointers below point into. Both stay null
    // until StartWith has run, so a test that goes without StartWith has to build its own level
    // and look the site up there.
    testing::DefaultLevel level;
    Building* site = nullptr;
    Character* player = nullptr;

    // Seeds the store first and starts the level second, because the site and the commander take
    // their state from the store during the start. The `before` callback runs after the two ground
    // keys, so it can overwrite them as well as add to them. The pointers are looked up last, once
    // the level has its objects.
    void StartWith(const std::function<void(Store&)>& before = {}) {
        level.store().SetString(SaveKeys::GroundState(kPlot), SaveFlags::Unlocked);
        level.store().SetString(SaveKeys::GroundOwner(kPlot), SaveKeys::Principal);
        if (before) before(level.store());
        level.Start(2);
        player = level.game().PrincipalCharacter.Get();
        site = SiteOf(0, kPlot);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(site, nullptr);
    }
    // Walks the island's grounds and returns the building on the named plot, or null when no
    // ground matches. The handle is tested before its name is read, since the list may hold empty
    // entries.
    Building* SiteOf(size_t island, const std::string& plot) {
        auto* is = level.game().Level().Islands[island]->GetComponent<Island>();
        for (auto& g : is->ListGrounds)
            if (g && g->Name == plot) return g->Building->GetComponent<Building>();
        return nullptr;
    }
    std::vector<Building*> TowersOf(size_t island) {
        std::vector<Building*> out;
        auto* is = level.game().Level().Islands[island]->GetComponent<Island>();
        for (auto& g : is->ListGrounds)
            if (g && g->Types == Ground::Type::Tower) out.push_back(g->Building->GetComponent<Building>());
        return out;
    }
    // Counts the bricks' own active flags rather than their visibility in the hierarchy, so a
    // brick left switched on under a hidden parent still counts as shown.
    int BricksShown() const {
        int n = 0;
        for (auto& b : site->AllBricks) n += b->activeSelf() ? 1 : 0;
        return n;
    }
    // Gives an empty string both when no pop-up object is set and when it holds no label, so a
    // test can compare with "" to say that no message appeared.
    std::string FloatingText() {
        GameObject* fx = level.game().DefaultFX_Text.Get();
        Text* label = fx ? fx->GetComponentInChildren<Text>(true) : nullptr;
        return label ? label->Value : "";
    }
    std::string Label(const Handle<GameObject>& o) {
        Text* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
        return t ? t->Value : "";
    }
    // Sets the live count and the stored one together, so that a brick taken during building
    // starts from the same number in both places.
    void Carry(int bricks) {
        player->LengthBricks = bricks;
        level.store().SetInt(SaveKeys::LengthBrick(SaveKeys::Principal), bricks);
    }
    // Index of the last brick, which is also how many bricks get laid: the step after them
    // finishes the site in place of laying the last piece. With 25 pieces this is 24. It is signed
    // so that it mixes with the frame counts and stored ints.
    int Last() const { return static_cast<int>(site->AllBricks.size()) - 1; }
    // Number of routines the scene's scheduler is running. Tests compare it with an earlier
    // reading, since the level runs routines of its own.
    size_t Running() { return level.scene().scheduler().RunningCount(); }
};

// ---------------------------------------------------------------- building and finishing

TEST_F(TowerSite, LaysOneBrickPerStepAndFinishesOnTheStepAfterTheLastWithoutTakingOne) {
    // Hands over far more bricks than needed, so that the amount left shows exactly what was
    // taken: 100 - 24 = 76. At 60 frames a second a 0.2 s step is 12 frames, so 24 steps take 288
    // frames and the extra 30 cover the finishing step.
    StartWith();
    Carry(100);
    ASSERT_GT(Last(), 1);
    site->Detected(true, &player->gameObject());
    EXPECT_TRUE(player->IsBuild);
    // A brick every Timer (0.2 s): 24 of the 25 pieces, then one more step finishes the site.
    level.Frames(12 * Last() + 30);
    EXPECT_TRUE(site->IsComplete());
    EXPECT_EQ(level.store().GetString(SaveKeys::StatusBuilding(kPlot)), SaveFlags::Complete);
    // The stored count stops at 24 although the site has 25 pieces, because finishing is recorded
    // in the status key and not by a 25th brick.
    EXPECT_EQ(level.store().GetInt(SaveKeys::LengthBricksBuilding(kPlot)), Last());
    EXPECT_EQ(player->LengthBricks, 100 - Last());
    EXPECT_EQ(BricksShown(), 0);
    EXPECT_TRUE(site->Building_Complete->activeSelf());
    EXPECT_FALSE(site->Mud->activeSelf());
    // The two triggers swap roles at completion: the building one goes off so that a finished site
    // takes no more bricks, and the purchase one comes on in its place.
    EXPECT_FALSE(site->TriggerTower->enabled());
    EXPECT_TRUE(site->TriggerPurchaseSoldier->enabled());
    EXPECT_FALSE(player->IsBuild);
    EXPECT_FALSE(site->IsBuilding());
    EXPECT_EQ(Label(site->TM_Capacity), "0/10");
    // The pop-up is over after 0.6 s: the tower stands at its size.
    level.Frames(40);
    EXPECT_EQ(site->Building_Complete->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST(TowerFootprint, ItsBuilderStepsOutBesideTheFinishedTowerAndNobodyWalksIntoItUntilItFalls) {
    // Where he stands when the last brick goes in, and where he ends, in the site's own (x, z):
    // the keep is 3.2 across and carved out of the walkable area 0.5 wider each way (a walker's
    // radius), so he steps out 2.2 from the middle across the nearer side; the door faces -z.
    struct Case {
        const char* name;
        Vec3 at, ends;
    };
    // Worked in the site's own axes. The carved square reaches 1.6 + 0.5 = 2.1 from the middle, so
    // 2.2 lies just outside it. From (0.3, -1.2) the nearer side is -z, so z goes to -2.2 and x
    // stays 0.3. The exact middle is a tie that goes to the door, and 2.6 is already beyond 2.1,
    // so that position is left alone.
    const Case cases[] = {
        {"in the middle: out by the door", {0, 0, 0}, {0, 0, -2.2f}},
        {"on the door's side", {0.3f, 0, -1.2f}, {0.3f, 0, -2.2f}},
        {"toward the back", {-0.2f, 0, 1.5f}, {-0.2f, 0, 2.2f}},
        {"toward a side", {1.4f, 0, 0.5f}, {2.2f, 0, 0.5f}},
        {"clear of the tower already", {0, 0, -2.6f}, {0, 0, -2.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::DefaultLevel level;
        level.store().SetString(SaveKeys::GroundState(kPlot), SaveFlags::Unlocked);
        level.store().SetString(SaveKeys::GroundOwner(kPlot), SaveKeys::Principal);
        // With 24 laid, the next step is the finishing one, so the single brick given below and
        // two frames are enough to complete the tower.
        level.store().SetInt(SaveKeys::LengthBricksBuilding(kPlot), 24);
        level.Start(2);
        Character& player = *level.game().PrincipalCharacter;
        Building* site = nullptr;
        for (auto& g : level.game().Level().Islands[0]->GetComponent<Island>()->ListGrounds)
            if (g && g->Name == kPlot) site = g->Building->GetComponent<Building>();
        ASSERT_NE(site, nullptr);
        const Transform& t = site->transform();
        // Turns a site-local point into a world one by rotation and then translation. Scale is
        // left out, so the distances in the table are world units.
        auto world = [&](Vec3 local) { return t.position() + t.rotation() * local; };
        auto* nav = level.scene().FindService<Navigation>();
        ASSERT_NE(nav, nullptr);
        // A baseline for the checks below: the middle is walkable within 0.1 before the tower
        // stands, so a change there can be put down to the tower.
        ASSERT_TRUE(nav->NearestPoint(world({}), 0.1f)) << "the bare site is walked on";

        // Keeps his own height and replaces x and z alone; the comparisons further down are planar
        // for the same reason.
        player.transform().SetPosition({world(c.at).x, player.transform().position().y, world(c.at).z});
        player.LengthBricks = 1;
        site->Detected(true, &player.gameObject());
        level.Frames(2);
        ASSERT_TRUE(site->IsComplete());
        EXPECT_LT(PlanarDistance(player.transform().position(), world(c.ends)), 0.01f);
        // The stored position is compared just for the cases where he is moved. In the last case
        // he stays put, and this test expects nothing of the store.
        if (c.at != c.ends) {
            EXPECT_LT(PlanarDistance(GetPosition(level.store(), SaveKeys::PlayerPosition), world(c.ends)),
                      0.01f)
                << "a restart finds him where he stepped to";
        }
        // Popped up, the tower stands in the way: the walkable ground nearest its middle lies
        // beyond its wall (1.6) by most of a walker's radius (the mesh is laid out in cells).
        level.Frames(40);
        // The search radius of 3.0 has to reach past the carved square, whose edge is 2.1 from the
        // middle, or no point would be found at all. The bound of 1.9 leaves 0.2 for the mesh
        // cells.
        auto nearest = nav->NearestPoint(world({}), 3.0f);
        ASSERT_TRUE(nearest);
        EXPECT_GT(PlanarDistance(*nearest, world({})), 1.9f);
        // Blown up, its ground is walked on again.
        site->StartRoutine(site->ExplodeTower(0));
        level.Frames(2);
        // The same 0.1 query as before building succeeds again, which shows the carved area was
        // given back within two frames of the explosion.
        EXPECT_TRUE(nav->NearestPoint(world({}), 0.1f));
    }
}

// Covers both sides of the finishing step's condition from the same starting count. The brick has
// to be in hand but is not spent: he arrives with one and still has one afterwards.
TEST_F(TowerSite, TheFinishingStepNeedsOneBrickInHandAndEmptyHandedTheCounterStaysAtOne) {
    StartWith([&](Store& s) { s.SetInt(SaveKeys::LengthBricksBuilding(kPlot), 24); });
    ASSERT_EQ(Last(), 24);
    site->Detected(true, &player->gameObject());  // he carries nothing
    level.Frames(5);
    EXPECT_FALSE(site->IsComplete());
    EXPECT_FALSE(site->IsBuilding());
    EXPECT_EQ(FloatingText(), "NOT ENOUGH BRICK !");
    // The label shows pieces remaining, 25 - 24 = 1. The refused step must not move it to 0, since
    // the site is still unfinished.
    EXPECT_EQ(Label(level.game().Text_TowerBrick), "1");
    Carry(1);
    // These 15 frames exceed the 12 of one Timer, so the following visit can act at once and two
    // frames are enough to see the result.
    level.Frames(15);  // the next step is due Timer after the last one
    site->Detected(true, &player->gameObject());
    level.Frames(2);
    EXPECT_TRUE(site->IsComplete());
    EXPECT_EQ(player->LengthBricks, 1);
}

TEST_F(TowerSite, AStoredLaidCountOutsideTheSiteIsReadAsTheNearestOneItCanShow) {
    struct C {
        int stored, read;
    };
    // The readable range is 0 to 24. Both 999 and 25 come down to 24, which leaves the finishing
    // step to be done, -5 comes up to 0, and 7 passes unchanged.
    for (C c : {C{999, 24}, C{25, 24}, C{-5, 0}, C{7, 7}}) {
        SCOPED_TRACE(c.stored);
        // Built anew for each stored count, because the count is read while the level starts. The
        // fixture's own level is not started in this test.
        testing::DefaultLevel fresh;
        fresh.store().SetString(SaveKeys::GroundState(kPlot), SaveFlags::Unlocked);
        fresh.store().SetString(SaveKeys::GroundOwner(kPlot), SaveKeys::Principal);
        fresh.store().SetInt(SaveKeys::LengthBricksBuilding(kPlot), c.stored);
        fresh.Start(2);
        auto* is = fresh.game().Level().Islands[0]->GetComponent<Island>();
        Building* b = nullptr;
        for (auto& g : is->ListGrounds)
            if (g && g->Name == kPlot) b = g->Building->GetComponent<Building>();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->LengthBricks, c.read);
        int shown = 0;
        for (auto& brick : b->AllBricks) shown += brick->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, c.read);
        // Even the count of 24 reached from 999 leaves the site unfinished: being complete depends
        // on the status key, which is not set here.
        EXPECT_FALSE(b->IsComplete());
    }
}

// ---------------------------------------------------------------- settling

TEST_F(TowerSite, RepeatedVisitsShareOneSettlingWalkThatEndsOnceTheBricksRest) {
    StartWith();
    Carry(6);
    level.Frames(5);
    // Baseline taken after a few frames and before the first visit, so that routines belonging to
    // the level itself are not mistaken for the settling walk.
    const size_t idle = Running();
    // Five visits of 3 frames in and 2 out make 25 frames, about two Timer steps, so six bricks do
    // not run out. The limit of idle + 1 holds on each visit: a visit that started another walk
    // beside a running one would exceed it.
    for (int visit = 0; visit < 5; ++visit) {
        site->Detected(true, &player->gameObject());
        level.Frames(3);
        EXPECT_LE(Running(), idle + 1) << "visit " << visit;
        site->Detected(false, &player->gameObject());
        level.Frames(2);
    }
    EXPECT_TRUE(site->Settling());
    EXPECT_GT(site->LengthBricks, 0);
    // The site is unfinished and nobody builds: once the laid bricks rest, the walk ends.
    level.Frames(60);
    EXPECT_FALSE(site->Settling());
    EXPECT_EQ(Running(), idle);
    // The animated part is the first child of each laid brick, not the brick itself. Ending the
    // walk too early would leave that child off its rest offset or scale, so both are compared
    // exactly.
    for (int i = 0; i < site->LengthBricks; ++i) {
        const Transform& piece = site->AllBricks[static_cast<size_t>(i)]->transform().GetChild(0).transform();
        EXPECT_EQ(piece.localPosition(), (Vec3{0, 0, 0})) << "brick " << i;
        EXPECT_EQ(piece.localScale(), (Vec3{1, 1, 1})) << "brick " << i;
    }
}

// ---------------------------------------------------------------- explosion

TEST_F(TowerSite, AnExplodedTowerIsEmptyAtOnceItsMudComesBackAfterFiveSecondsAndItBuildsFromZero) {
    // Starts from a finished, manned tower, so that each thing the explosion clears has a value
    // other than its cleared one beforehand.
    StartWith([](Store& s) {
        s.SetString(SaveKeys::StatusBuilding(kPlot), SaveFlags::Complete);
        s.SetInt(SaveKeys::LengthBricksBuilding(kPlot), 24);
        s.SetInt(SaveKeys::Capacity(kPlot), 6);
    });
    ASSERT_TRUE(site->IsComplete());
    EXPECT_EQ(site->LengthSoldiers, 6);
    site->StartRoutine(site->ExplodeTower(0));
    level.Frames(1);
    EXPECT_FALSE(site->IsComplete());
    // The key has to remain, holding an empty value, rather than be deleted. The pre-built rule
    // acts when the key is absent, so deleting it would let a pre-built tower stand again at the
    // next start.
    EXPECT_TRUE(level.store().HasKey(SaveKeys::StatusBuilding(kPlot)));
    EXPECT_EQ(level.store().GetString(SaveKeys::StatusBuilding(kPlot)), "");
    EXPECT_EQ(level.store().GetInt(SaveKeys::LengthBricksBuilding(kPlot)), 0);
    EXPECT_EQ(site->LengthBricks, 0);
    EXPECT_FALSE(site->Building_Complete->activeInHierarchy());
    EXPECT_EQ(BricksShown(), 0);
    EXPECT_FALSE(site->Mud->activeSelf());
    EXPECT_TRUE(site->TriggerTower->enabled());
    EXPECT_FALSE(site->TriggerPurchaseSoldier->enabled());
    // The stationed count waits for the next spreading after a war.
    EXPECT_EQ(level.store().GetInt(SaveKeys::Capacity(kPlot)), 6);
    GameObject* pieces = level.scene().Find("Tower Pieces");
    EXPECT_NE(pieces, nullptr);
    // Brackets the five seconds, 300 frames, from both sides: 1 + 290 = 291 frames after the start
    // the mud is still hidden, and 20 later, at 311, it is back.
    level.Frames(60 * 5 - 10);
    EXPECT_FALSE(site->Mud->activeSelf());
    level.Frames(20);
    EXPECT_TRUE(site->Mud->activeSelf());
    // Brings the total to 621 frames, a little over ten seconds, by which time the flying pieces
    // must have been removed from the scene.
    level.Frames(60 * 5 + 10);
    EXPECT_EQ(level.scene().Find("Tower Pieces"), nullptr);
    // Built again from the first brick.
    Carry(3);
    site->Detected(true, &player->gameObject());
    level.Frames(2);
    // One brick laid, with the second still hidden, shows that building restarted from zero and
    // did not resume from the 24 stored before the explosion.
    EXPECT_EQ(site->LengthBricks, 1);
    EXPECT_TRUE(site->AllBricks[0]->activeSelf());
    EXPECT_FALSE(site->AllBricks[1]->activeSelf());
}

// ---------------------------------------------------------------- the pre-built rule

TEST_F(TowerSite, AFinishedTowerBurstsInGoldSparksAndARestoredOneStandsQuiet) {
    StartWith();
    auto burstOf = [](Building& b) {
        return b.FX_Complete ? b.FX_Complete->GetComponent<ParticleEffect>() : nullptr;
    };
    ParticleEffect* burst = burstOf(*site);
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->isPlaying()) << "nothing bursts before the tower stands";
    Carry(100);
    site->Detected(true, &player->gameObject());
    // It bursts as the finished tower shows and pops up, not a frame before.
    for (int frame = 0; frame < 12 * Last() + 60 && !site->Building_Complete->activeSelf(); ++frame) {
        EXPECT_FALSE(burst->isPlaying()) << "a burst while building, frame " << frame;
        level.Frames(1);
    }
    ASSERT_TRUE(site->Building_Complete->activeSelf());
    EXPECT_TRUE(burst->isPlaying()) << "the finished tower pops up with its sparks";
    level.Frames(30);
    EXPECT_TRUE(site->IsComplete());
    // Together with the 30 frames above this is 150 frames, or 2.5 seconds, after the tower
    // appeared.
    level.Frames(120);
    EXPECT_FALSE(burst->isPlaying()) << "a short burst";

    // A tower stored finished, at the next start: it stands, and nothing bursts.
    testing::DefaultLevel again;
    again.store().SetString(SaveKeys::GroundState(kPlot), SaveFlags::Unlocked);
    again.store().SetString(SaveKeys::GroundOwner(kPlot), SaveKeys::Principal);
    again.store().SetString(SaveKeys::StatusBuilding(kPlot), SaveFlags::Complete);
    again.Start(2);
    Building* restored = nullptr;
    for (auto& g : again.game().Level().Islands[0]->GetComponent<Island>()->ListGrounds)
        if (g && g->Name == kPlot) restored = g->Building->GetComponent<Building>();
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsComplete());
    ASSERT_NE(burstOf(*restored), nullptr);
    EXPECT_FALSE(burstOf(*restored)->isPlaying());
}

TEST_F(TowerSite, APreBuiltTowerIsFinishedOnTheFirstStartOnlyAndCountsForItsIslandsOwner) {
    StartWith();
    // A tower plot of the first rival's island, marked as already built.
    std::vector<Building*> rivalTowers = TowersOf(1);
    ASSERT_FALSE(rivalTowers.empty());
    Building* tower = rivalTowers.front();
    const std::string rival = level.game().Level().Islands[1]->GetComponent<Island>()->OriginalOwner;
    // Both keys must be absent for this to count as a first start. The flag was not set while the
    // level started, so that start left them unwritten.
    ASSERT_FALSE(level.store().HasKey(SaveKeys::StatusBuilding(tower->Name)));
    ASSERT_FALSE(level.store().HasKey(SaveKeys::LimitedBuilding(rival)));
    tower->Already_Built = true;
    // GetData is the site's reading of stored state, called again here by hand to play a start
    // without building a new level.
    tower->GetData();  // the first start of the game
    EXPECT_TRUE(tower->IsComplete());
    EXPECT_TRUE(tower->Building_Complete->activeSelf());
    EXPECT_EQ(level.store().GetInt(SaveKeys::LimitedBuilding(rival)), 1);
    // Blown up since (the site is stored empty) and the rival's count moved on: later starts keep
    // what is stored.
    level.store().SetString(SaveKeys::StatusBuilding(tower->Name), "");
    // The count is put back to 0 so that a second, unwanted count would show up as 1 after the
    // next GetData.
    level.store().SetInt(SaveKeys::LimitedBuilding(rival), 0);
    tower->GetData();
    EXPECT_FALSE(tower->IsComplete());
    EXPECT_FALSE(tower->Building_Complete->activeSelf());
    EXPECT_EQ(level.store().GetInt(SaveKeys::LimitedBuilding(rival)), 0);
}

TEST_F(TowerSite, TheTutorialsFirstTowerHidesItsPurchaseSpotUntilTheSoldiersStepAcrossAReload) {
    // Puts the tutorial at step 3 with the first ground already bought. Finishing this tower then
    // moves it to step 4 and marks the first build as done, while the purchase spot, its flag and
    // its trigger stay off, unlike after an ordinary completion.
    StartWith([](Store& s) {
        s.SetString(SaveKeys::ActiveTutorial, SaveFlags::True);
        s.SetString(SaveKeys::FirstGroundPurchased, SaveFlags::Done);
        s.SetInt(SaveKeys::Tutorial, 3);
    });
    Carry(40);
    site->Detected(true, &player->gameObject());
    level.Frames(12 * Last() + 30);
    ASSERT_TRUE(site->IsComplete());
    EXPECT_EQ(level.store().GetString(SaveKeys::FirstBuildComplete), SaveFlags::Done);
    EXPECT_EQ(level.store().GetInt(SaveKeys::Tutorial), 4);
    EXPECT_FALSE(site->Purchase_Point->activeSelf());
    EXPECT_FALSE(site->CapacityFlag->activeSelf());
    EXPECT_FALSE(site->TriggerPurchaseSoldier->enabled());
    // Reads the stored state again, now with the tower complete and the tutorial still at step 4.
    // The restore has to apply the same hiding as the finishing step, or a restart would open the
    // purchase spot early.
    site->GetData();  // the next start, still before the soldiers' step
    EXPECT_FALSE(site->Purchase_Point->activeSelf());
    EXPECT_FALSE(site->TriggerPurchaseSoldier->enabled());
}

// ---------------------------------------------------------------- the purchase panel

TEST_F(TowerSite, ThePanelReadsFullAtOrAboveCapacityItsBarStopsAtFullAndAFullTowerRefuses) {
    struct C {
        int held;
        const char* text;
        float fill;
        bool sells;
    };
    // With room for ten, 4 held fills 4 / 10 = 0.4 of the bar. The 12 stands for a stored count
    // above capacity: it is neither lowered nor shown as 12 / 10, and the bar stops at 1.
    for (C c : {C{0, "0 / 10", 0.0f, true}, C{4, "4 / 10", 0.4f, true}, C{10, "FULL", 1.0f, false},
                C{12, "FULL", 1.0f, false}}) {
        SCOPED_TRACE(c.held);
        testing::DefaultLevel fresh;
        fresh.store().SetString(SaveKeys::GroundState(kPlot), SaveFlags::Unlocked);
        fresh.store().SetString(SaveKeys::GroundOwner(kPlot), SaveKeys::Principal);
        fresh.store().SetString(SaveKeys::StatusBuilding(kPlot), SaveFlags::Complete);
        fresh.store().SetInt(SaveKeys::Capacity(kPlot), c.held);
        fresh.store().SetInt(SaveKeys::Money, 1000);
        fresh.Start(2);
        MainGame& game = fresh.game();
        Character* buyer = game.PrincipalCharacter.Get();
        auto* is = game.Level().Islands[0]->GetComponent<Island>();
        GameObject* tower = nullptr;
        for (auto& g : is->ListGrounds)
            if (g && g->Name == kPlot) tower = g->Building.Get();
        ASSERT_NE(tower, nullptr);
        game.ManagePanelPurchaseSoldiers(&buyer->gameObject(), tower, true);
        EXPECT_TRUE(game.PanelPurchaseSoldiers->activeSelf());
        EXPECT_EQ(game.Text_CapacitySoldiers->GetComponent<Text>()->Value, c.text);
        EXPECT_FLOAT_EQ(game.Progress_CapacitySoldiers->GetComponent<Image>()->fillAmount(), c.fill);
        game.PurchaseSoldiers();
        // One soldier costs 100, so a sale takes 1000 to 900 both live and in the store. A refusal
        // leaves both at 1000 and the held count as it was, even for the 12.
        EXPECT_EQ(buyer->Money, c.sells ? 900 : 1000);
        EXPECT_EQ(fresh.store().GetInt(SaveKeys::Money), c.sells ? 900 : 1000);
        EXPECT_EQ(fresh.store().GetInt(SaveKeys::Capacity(kPlot)), c.held + (c.sells ? 1 : 0));
        GameObject* fx = game.DefaultFX_Text.Get();
        EXPECT_EQ(fx ? fx->GetComponentInChildren<Text>(true)->Value : "", c.sells ? "" : "CAPACITY FULL");
    }
}

// The buy button is dimmed whenever a press would be refused: short of the price, or the tower full.
TEST_F(TowerSite, TheBuyButtonLooksUnavailableWhenAPressWouldBeRefused) {
    StartWith([](Store& s) {
        s.SetString(SaveKeys::StatusBuilding(kPlot), SaveFlags::Complete);
        s.SetInt(SaveKeys::Money, 150);
    });
    MainGame& game = level.game();
    ASSERT_TRUE(game.Button_PurchaseSoldier);
    // Reads the tint at each call, so the same lambda follows the button through the purchase and
    // the reopened panel.
    auto tint = [&] { return game.Button_PurchaseSoldier->GetComponent<Image>()->Tint; };
    game.ManagePanelPurchaseSoldiers(&player->gameObject(), &site->gameObject(), true);
    EXPECT_EQ(tint(), game.PurchaseReadyTint) << "150 pays for one";
    game.PurchaseSoldiers();
    EXPECT_EQ(player->Money, 50);
    EXPECT_EQ(tint(), game.PurchaseUnavailableTint) << "50 does not";
    // Money is raised well above the price first, so that being full is the one reason left for
    // the dimmed button.
    player->Money = 1000;
    // UpdateCapacity is given the difference and not the new total: with one soldier bought and
    // room for ten it receives 9. The panel is then opened again so that its button is judged
    // against the new count.
    site->UpdateCapacity(player->CapacityTowers - site->StationedSoldiers());
    game.ManagePanelPurchaseSoldiers(&player->gameObject(), &site->gameObject(), true);
    EXPECT_EQ(tint(), game.PurchaseUnavailableTint) << "a full tower";
}

TEST_F(TowerSite, ABuyPressWithNoOpenPanelDoesNothing) {
    StartWith([](Store& s) {
        s.SetString(SaveKeys::StatusBuilding(kPlot), SaveFlags::Complete);
        s.SetInt(SaveKeys::Money, 1000);
    });
    MainGame& game = level.game();
    // Presses buy and checks that nothing moved: live and stored money, the commander's stored
    // soldier total, the tower's count and the pop-up text. The silence matters too, since a press
    // without a panel must not show the refusal message of a full tower.
    auto press = [&] {
        game.PurchaseSoldiers();
        EXPECT_EQ(player->Money, 1000);
        EXPECT_EQ(level.store().GetInt(SaveKeys::Money), 1000);
        EXPECT_EQ(level.store().GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal)), 0);
        EXPECT_EQ(site->LengthSoldiers, 0);
        EXPECT_EQ(FloatingText(), "");
    };
    {
        SCOPED_TRACE("never opened");
        press();
    }
    {
        SCOPED_TRACE("closed by its button");
        game.ManagePanelPurchaseSoldiers(&player->gameObject(), &site->gameObject(), true);
        game.ExitPanelPurchaseSoldiers();
        EXPECT_FALSE(game.PanelPurchaseSoldiers->activeSelf());
        press();
    }
    {
        SCOPED_TRACE("closed by leaving");
        game.ManagePanelPurchaseSoldiers(&player->gameObject(), &site->gameObject(), true);
        // Passing false is the path taken when the commander leaves. Both ways of closing must
        // forget the chosen tower and buyer, or a later press would still sell to them.
        game.ManagePanelPurchaseSoldiers(&player->gameObject(), &site->gameObject(), false);
        press();
    }
}

// ---------------------------------------------------------------- the commander walking in

TEST_F(TowerSite, WalkingInAndOutOfTheSiteStartsAndStopsBuildingAndShowsTheBar) {
    StartWith();
    Carry(5);
    // Goes through the commander's own trigger handler with the site's building collider, where
    // the other tests call Detected themselves. This covers the step from collider to site.
    Collider& construction = *site->TriggerTower.Get();
    player->OnTriggerEnter(construction);
    EXPECT_TRUE(site->IsBuilding());
    EXPECT_EQ(site->Builder(), &player->gameObject());
    EXPECT_TRUE(level.game().Bar_Tower->activeSelf());
    level.Frames(20);
    player->OnTriggerExit(construction);
    EXPECT_FALSE(site->IsBuilding());
    EXPECT_FALSE(player->IsBuild);
    EXPECT_FALSE(level.game().Bar_Tower->activeSelf());
    // Read after he has left, then compared 30 frames later. That is more than two Timer steps, so
    // building that went on without him would have laid another brick.
    int laid = site->LengthBricks;
    EXPECT_GT(laid, 0);
    level.Frames(30);
    EXPECT_EQ(site->LengthBricks, laid);
    // Bricks are conserved: what he lost from the five equals what the site gained, with nothing
    // taken on leaving.
    EXPECT_EQ(player->LengthBricks, 5 - laid);
}

}  // namespace
}  // namespace bh
