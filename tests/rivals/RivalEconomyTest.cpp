// The first rival's economy on the default level, one decision at a time: which stone it goes
// for, how long it gathers, how it pays for soldiers, when it goes to build, and the targets that
// serve it on arrival when its walk starts inside them.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"

#include "game/BuildingSite.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/StoneTarget.h"
#include "rivals/Competitors.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

constexpr const char* kRival = "CompetitorsWorld011";
constexpr const char* kTower = "ObjectWorld015";  // the first plot of the rival's island, a tower plot
constexpr int kSecond = 60;                       // frames

struct RivalLevel {
    testing::DefaultLevel level;
    Island* island = nullptr;
    Competitors* rival = nullptr;

    // The level from a save that `before` seeds; the rival is awake but its first mission is
    // left to the test.
    void StartWith(const std::function<void(Store&)>& before = {}) {
        if (before) before(level.store());
        level.Start(2);
        island = level.game().Level().Islands[1]->GetComponent<Island>();
        rival = island->Island_Owner->GetComponent<Competitors>();
        ASSERT_TRUE(rival && rival->InMissions);
        rival->CancelInvoke("ManageMissions");
    }
    Store& store() { return level.store(); }
    NavAgent& Agent() { return *rival->gameObject().GetComponent<NavAgent>(); }
    Vec3 Spawn() { return island->Point_Competitors->transform().position(); }
    // Runs frames until `done` holds, at most `seconds` of game time; false if it never did.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kSecond); ++i) {
            if (done()) return true;
            level.Frames(1);
        }
        return done();
    }
    // Every stone place of the island's unlocked stone fields.
    std::vector<GameObject*> Stones() {
        std::vector<GameObject*> out;
        for (size_t i = 0; i < island->PlotCount(); ++i) {
            auto plot = island->PlotAt(i);
            if (!plot || !plot->Stone ||
                store().GetString(SaveKeys::GroundState(*plot->Name)) != SaveFlags::Unlocked)
                continue;
            for (auto& s : plot->Stones) out.push_back(s.Get());
        }
        return out;
    }
    // Only `keep` stands.
    void OnlyStone(GameObject* keep) {
        for (GameObject* s : Stones()) s->SetActive(s == keep);
    }
    BuildingSite* Tower() {
        for (size_t i = 0; i < island->PlotCount(); ++i)
            if (auto plot = island->PlotAt(i); plot && *plot->Name == kTower)
                return BuildingSiteOf(plot->Site);
        return nullptr;
    }
    // `at` moved `d` toward the rival's spawn point (heights ignored).
    Vec3 Toward(Vec3 at, float d) {
        Vec3 to = Spawn() - at;
        to.y = 0;
        return at + to * (d / to.Length());
    }
};

struct RivalAtWork : ::testing::Test, RivalLevel {};

void OwnFinishedTower(Store& s, int stationed) {
    s.SetString(SaveKeys::GroundState(kTower), SaveFlags::Unlocked);
    s.SetString(SaveKeys::GroundOwner(kTower), kRival);
    s.SetString(SaveKeys::StatusBuilding(kTower), SaveFlags::Complete);
    s.SetInt(SaveKeys::Capacity(kTower), stationed);
}

// ---------------------------------------------------------------- gathering

TEST_F(RivalAtWork, AStoneWithinFourIsNeverChosenItRetriesEverySecondUntilItStandsFarther) {
    StartWith();
    std::vector<GameObject*> stones = Stones();
    ASSERT_GE(stones.size(), 2u);
    GameObject* lone = stones.front();
    OnlyStone(lone);
    ASSERT_TRUE(Agent().Warp(Toward(lone->transform().position(), 3.5f)));
    rival->HowManyRock = 10;
    rival->ManageStones();
    EXPECT_FALSE(rival->GoToCraft);
    EXPECT_FALSE(rival->Available_Stone);
    EXPECT_TRUE(rival->IsInvoking("ManageStones"));
    // Three more tries, a second apart: the lone stone stays too near.
    for (int k = 0; k < 3; ++k) {
        level.Frames(kSecond);
        EXPECT_FALSE(rival->GoToCraft);
        EXPECT_TRUE(rival->IsInvoking("ManageStones"));
    }
    // Farther than 4: the next try takes it, and the stone gives 10 bricks.
    ASSERT_TRUE(Agent().Warp(Toward(lone->transform().position(), 6.0f)));
    EXPECT_TRUE(RunUntil([&] { return rival->GoToCraft; }, 1.05f));
    EXPECT_EQ(rival->Available_Stone.Get(), lone);
    EXPECT_TRUE(RunUntil([&] { return rival->LengthBricks == 10; }, 10));
    EXPECT_EQ(store().GetInt(SaveKeys::LengthBrick(kRival)), 10);
    EXPECT_TRUE(StoneTargetOf(lone)->IsSmashed());
}

TEST_F(RivalAtWork, TheNearestStoneBeyondFourIsTakenBeforeFartherOnes) {
    StartWith();
    std::vector<GameObject*> stones = Stones();
    ASSERT_GE(stones.size(), 2u);
    for (GameObject* s : stones) s->SetActive(true);
    Vec3 here = Toward(stones.front()->transform().position(), 2.0f);
    ASSERT_TRUE(Agent().Warp(here));
    here = rival->transform().position();
    GameObject* nearest = nullptr;
    float best = 1e9f;
    for (GameObject* s : stones) {
        float d = PlanarDistance(here, s->transform().position());
        if (d > 4 && d < best) best = d, nearest = s;
    }
    ASSERT_NE(nearest, nullptr);
    rival->HowManyRock = 10;
    rival->ManageStones();
    EXPECT_TRUE(rival->GoToCraft);
    EXPECT_EQ(rival->Available_Stone.Get(), nearest);
}

TEST_F(RivalAtWork, AShortfallOfFifteenTakesTwoStonesBeforeItDecidesAgain) {
    // Its counter says retire: the dispatch after gathering is seen as the rival gone to its bunker.
    StartWith([](Store& s) { s.SetInt(SaveKeys::LengthMissions(kRival), 4); });
    rival->HowManyRock = 15;
    rival->ManageStones();
    ASSERT_TRUE(RunUntil([&] { return rival->LengthBricks == 10; }, 20));
    EXPECT_TRUE(rival->Model->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return rival->LengthBricks == 20; }, 20));
    EXPECT_TRUE(RunUntil([&] { return !rival->Model->activeSelf(); }, 2));
    EXPECT_EQ(rival->LengthBricks, 20);
    EXPECT_EQ(store().GetInt(SaveKeys::LengthBrick(kRival)), 20);
}

// ---------------------------------------------------------------- soldiers

TEST_F(RivalAtWork, ATowerFillsInOnePurchaseUpToItsCapacityAndTheIslandsLimit) {
    struct C {
        const char* name;
        int soldiers;   // stored, before the purchase
        int stationed;  // in the tower
        int money, bricks;
        bool sells;  // it walks to the market first
        int bought, moneyAfter;
    };
    // Price 5, capacity 10, one tower: the limit is 10 soldiers.
    const C cases[] = {
        {"6 missing, 25 money: it sells its 7 bricks, then buys 6", 4, 4, 25, 7, true, 6, 2},
        {"2 short of the limit: it buys 2 at once, no walk", 8, 4, 25, 7, false, 2, 15},
        {"money enough for the whole tower", 0, 0, 60, 0, false, 10, 10},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        RivalLevel t;
        t.StartWith([&](Store& s) {
            OwnFinishedTower(s, c.stationed);
            s.SetInt(SaveKeys::LengthSoldiers(kRival), c.soldiers);
            s.SetString(SaveKeys::FreeSoldiers(kRival), SaveFlags::Done);
            s.SetInt(SaveKeys::RivalMoney(kRival), c.money);
            s.SetInt(SaveKeys::LengthBrick(kRival), c.bricks);
            s.SetInt(SaveKeys::LimitedGround(kRival), 4);
            s.SetInt(SaveKeys::LimitedBuilding(kRival), 1);
        });
        Competitors& r = *t.rival;
        r.ManagePlayerData(0, 4, 1, 10, 5);
        r.ManageMissions();
        EXPECT_EQ(r.GoToMarket, c.sells);
        if (c.sells) {
            EXPECT_EQ(t.store().GetInt(SaveKeys::LengthSoldiers(kRival)), c.soldiers);
            ASSERT_TRUE(t.RunUntil([&] { return !r.GoToMarket; }, 30));
            EXPECT_EQ(r.LengthBricks, 0);
        }
        EXPECT_EQ(t.store().GetInt(SaveKeys::LengthSoldiers(kRival)), c.soldiers + c.bought);
        EXPECT_EQ(r.LengthSoldiers, c.soldiers + c.bought);
        EXPECT_EQ(t.store().GetInt(SaveKeys::Capacity(kTower)), c.stationed + c.bought);
        EXPECT_EQ(t.Tower()->StationedSoldiers(), c.stationed + c.bought);
        EXPECT_EQ(t.store().GetInt(SaveKeys::RivalMoney(kRival)), c.moneyAfter);
        // Every limit reached: it retires.
        EXPECT_FALSE(r.Model->activeSelf());
    }
}

// ---------------------------------------------------------------- building

void OwnSiteMissing(Store& s, int missing, int bricks) {
    s.SetString(SaveKeys::GroundState(kTower), SaveFlags::Unlocked);
    s.SetString(SaveKeys::GroundOwner(kTower), kRival);
    s.SetInt(SaveKeys::LengthBricksBuilding(kTower), 25 - missing);  // 25 pieces on a tower site
    s.SetInt(SaveKeys::LimitedGround(kRival), 1);
    s.SetInt(SaveKeys::LengthMissions(kRival), 2);
    s.SetInt(SaveKeys::LengthBrick(kRival), bricks);
}

TEST_F(RivalAtWork, ItGoesToASiteOnlyWithTheBricksToFinishItAndLeavesItFinished) {
    // 12 of the 25 pieces missing: 11 to lay, the last brick laid finishes the tower.
    struct C {
        const char* name;
        int bricks;
        bool builds;
    };
    const C cases[] = {{"10 of the 11 it needs: it gathers first", 10, false},
                       {"11: it goes and finishes the tower", 11, true},
                       {"30: it finishes the tower and keeps the rest", 30, true}};
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        RivalLevel t;
        t.StartWith([&](Store& s) { OwnSiteMissing(s, 12, c.bricks); });
        Competitors& r = *t.rival;
        ASSERT_EQ(t.Tower()->BricksToFinish(), 11);
        r.ManageMissions();
        EXPECT_EQ(r.GoToBuilding, c.builds);
        EXPECT_EQ(r.GoToCraft, !c.builds);
        if (!c.builds) {
            EXPECT_EQ(r.HowManyRock, 11);
            continue;
        }
        ASSERT_TRUE(t.RunUntil([&] { return t.Tower()->IsComplete(); }, 30));
        EXPECT_EQ(r.LengthBricks, c.bricks - 11);
        EXPECT_EQ(t.Tower()->BricksToFinish(), 0);
        EXPECT_EQ(t.store().GetInt(SaveKeys::LimitedBuilding(kRival)), 1);
        EXPECT_FALSE(r.GoToBuilding);
    }
}

TEST_F(RivalAtWork, WithEveryPlotBoughtButATowerOwedTheSoldiersMissionGoesOnToBuildingNotToRetiring) {
    // Its four plots bought, its one tower half built, no soldier: no tower has room for soldiers.
    StartWith([](Store& s) {
        OwnSiteMissing(s, 12, 0);
        s.SetInt(SaveKeys::LimitedGround(kRival), 4);
        s.SetInt(SaveKeys::LengthMissions(kRival), 0);
    });
    rival->ManageMissions();
    EXPECT_EQ(store().GetInt(SaveKeys::LengthMissions(kRival)), 2);
    EXPECT_TRUE(rival->Model->activeSelf());
    EXPECT_TRUE(rival->GoToCraft);  // gathering the 11 bricks the tower still needs
    EXPECT_EQ(rival->HowManyRock, 11);
    ASSERT_TRUE(RunUntil([&] { return Tower()->IsComplete(); }, 120));
    // Then its soldiers, and only then it retires.
    ASSERT_TRUE(RunUntil([&] { return !rival->Model->activeSelf(); }, 300));
    EXPECT_EQ(store().GetInt(SaveKeys::LengthSoldiers(kRival)), 5);
    EXPECT_EQ(store().GetInt(SaveKeys::LimitedBuilding(kRival)), 1);
}

TEST_F(RivalAtWork, ARivalThatFinishesItsTowerStandingInTheMiddleStepsOutBesideIt) {
    StartWith([](Store& s) { OwnSiteMissing(s, 12, 20); });
    GameObject* site = nullptr;
    for (size_t i = 0; i < island->PlotCount(); ++i)
        if (auto p = island->PlotAt(i); p && *p->Name == kTower) site = p->Site;
    ASSERT_NE(site, nullptr);
    const Vec3 middle = site->transform().position();
    ASSERT_TRUE(Agent().Warp(middle));
    level.Frames(10);
    rival->ManageMissions();
    ASSERT_TRUE(RunUntil([&] { return Tower()->IsComplete(); }, 10));
    // Out of the keep (1.6 round) by a walker's radius, on the walkable mesh, and off on its next
    // errand from there.
    EXPECT_GT(PlanarDistance(rival->transform().position(), middle), 2.0f);
    EXPECT_TRUE(Agent().IsOnNavMesh());
    level.Frames(kSecond);
    EXPECT_GT(PlanarDistance(rival->transform().position(), middle), 2.0f);
}

// ---------------------------------------------------------------- served on arrival

TEST_F(RivalAtWork, AWalkThatStartsInsideItsTargetIsServedWhenItEnds) {
    struct C {
        const char* name;
        std::function<void(Store&)> save;
        std::function<Vec3(RivalLevel&)> start;  // where the rival stands, inside the target
        std::function<bool(RivalLevel&)> served;
    };
    const C cases[] = {
        {"the market sells its load",
         [](Store& s) {
             OwnFinishedTower(s, 0);
             s.SetInt(SaveKeys::LengthBrick(kRival), 600);
             s.SetInt(SaveKeys::LimitedGround(kRival), 4);
         },
         [](RivalLevel& t) { return t.island->Market->transform().position(); },
         [](RivalLevel& t) { return t.store().GetInt(SaveKeys::LengthSoldiers(kRival)) == 5; }},
        {"the tower site takes its bricks", [](Store& s) { OwnSiteMissing(s, 12, 20); },
         [](RivalLevel& t) {
             for (size_t i = 0; i < t.island->PlotCount(); ++i)
                 if (auto p = t.island->PlotAt(i); p && *p->Name == kTower)
                     return p->Site->transform().position();
             return Vec3{};
         },
         [](RivalLevel& t) { return t.Tower()->IsComplete(); }},
        {"the plot takes its price", [](Store& s) { s.SetInt(SaveKeys::RivalMoney(kRival), 1000); },
         [](RivalLevel& t) { return t.island->PlotAt(0)->Object->transform().position(); },
         [](RivalLevel& t) { return t.store().GetString(SaveKeys::GroundOwner(kTower)) == kRival; }},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        RivalLevel t;
        t.StartWith(c.save);
        ASSERT_TRUE(t.Agent().Warp(c.start(t)));
        // Its volume saw it come in while it was heading nowhere.
        t.level.Frames(10);
        t.rival->ManageMissions();
        EXPECT_TRUE(t.rival->GoToMarket || t.rival->GoToBuilding || t.rival->GoToGround);
        EXPECT_TRUE(t.RunUntil([&] { return c.served(t); }, 5));
    }
}

}  // namespace
}  // namespace bh
