// The way a newcomer takes on the default level, and the goal tracker that leads him along it.
//
// The home island is laid out so that from the spawn point the market, the plot the tutorial
// teaches, every tower site and the bridge are reached over ground that is free or his at that
// point of the tutorial (a stone field does not count: its stones stop him). The tracker shows the
// next bridge's needs and puts the guide marker on the next of them: a tower plot to buy, the site
// to fill, a tower to buy soldiers at, then the bridge; never while the tutorial holds the marker,
// and again after a restart.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/app/SceneNames.h"
#include "platform/app/SessionHost.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/WayPoints.h"
#include "support/DefaultLevel.h"
#include "tutorial/GoalTracker.h"
#include "tutorial/MainTutorial.h"
#include "tutorial/WayPoint.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "world/MainGame.h"

namespace bh {
namespace {

Island& IslandAt(testing::DefaultLevel& level, size_t i) {
    return *level.game().Level().Islands[i]->GetComponent<Island>();
}

// ============================== the way ==============================

// The home island's plots on their grid, and the walk between side neighbours.
struct HomeGrid {
    std::vector<Ground*> plots;
    float pitch = 0;

    explicit HomeGrid(Island& home) {
        for (auto& g : home.ListGrounds)
            if (g) plots.push_back(g.Get());
        pitch = 1e9f;
        for (Ground* a : plots)
            for (Ground* b : plots)
                if (a != b)
                    pitch =
                        std::min(pitch, PlanarDistance(a->transform().position(), b->transform().position()));
    }
    bool Neighbours(const Ground* a, const Ground* b) const {
        const Vec3 d = b->transform().position() - a->transform().position();
        const float slack = pitch * 0.1f;
        return (std::fabs(std::fabs(d.x) - pitch) < slack && std::fabs(d.z) < slack) ||
               (std::fabs(std::fabs(d.z) - pitch) < slack && std::fabs(d.x) < slack);
    }
    Ground* At(Vec3 p) const {
        Ground* best = nullptr;
        for (Ground* g : plots)
            if (!best || PlanarDistance(g->transform().position(), p) <
                             PlanarDistance(best->transform().position(), p))
                best = g;
        return best;
    }
    // Everything reached from `from` over free plots that are not stone fields, and `owned` ones.
    std::set<const Ground*> Reached(const Ground* from, const std::set<const Ground*>& owned) const {
        std::set<const Ground*> seen{from};
        std::vector<const Ground*> todo{from};
        while (!todo.empty()) {
            const Ground* g = todo.back();
            todo.pop_back();
            for (Ground* n : plots) {
                const bool walkable = (n->Free && n->Types != Ground::Type::Stone) || owned.contains(n);
                if (walkable && !seen.contains(n) && Neighbours(g, n)) {
                    seen.insert(n);
                    todo.push_back(n);
                }
            }
        }
        return seen;
    }
    // A plot he walks onto: reached, or beside what is.
    bool Reachable(const std::set<const Ground*>& reached, const Ground* target) const {
        if (reached.contains(target)) return true;
        return std::any_of(reached.begin(), reached.end(),
                           [&](const Ground* g) { return Neighbours(g, target); });
    }
};

TEST(NewcomersWay, TheMarketTheTaughtPlotEveryTowerSiteAndTheBridgeLieOnFreeOrOwnedGround) {
    testing::DefaultLevel level{{.tutorial = true}};
    level.Start();
    Island& home = IslandAt(level, 0);
    HomeGrid grid(home);
    ASSERT_EQ(grid.plots.size(), 25u);
    const Ground* spawn = grid.At(level.game().PrincipalCharacter->transform().position());
    ASSERT_TRUE(spawn->Free);

    // The tutorial teaches the cheapest tower plot while he holds none.
    const Ground* taught = nullptr;
    std::vector<const Ground*> towers;
    for (Ground* g : grid.plots)
        if (g->Types == Ground::Type::Tower) {
            towers.push_back(g);
            if (!taught || g->Price < taught->Price) taught = g;
        }
    ASSERT_GE(towers.size(), 2u);
    const Ground* market = grid.At(home.Market->transform().position());
    const Ground* bridgeEnd = grid.At(home.Bridge->transform().position());

    // Before the plot step: the market and the taught plot.
    const auto atStart = grid.Reached(spawn, {});
    EXPECT_TRUE(atStart.contains(market)) << "the market";
    EXPECT_TRUE(grid.Reachable(atStart, taught)) << "the taught plot " << taught->Name;
    // Once it is his: every tower site and the bridge's end.
    const auto afterTaught = grid.Reached(spawn, {taught});
    for (const Ground* t : towers)
        EXPECT_TRUE(grid.Reachable(afterTaught, t)) << "the tower plot " << t->Name;
    EXPECT_TRUE(afterTaught.contains(bridgeEnd)) << "the bridge's end, " << bridgeEnd->Name;
}

// ============================== the tracker ==============================

struct Tracked {
    testing::DefaultLevel level;

    explicit Tracked(testing::DefaultLevel::Setup setup = {}) : level(std::move(setup)) {}

    GoalTracker& Tracker() { return *level.scene().FindObjectOfType<GoalTracker>(true); }
    GameObject& Named(const std::string& name) {
        GameObject* o = FindNamed(level.scene(), name, 0, false).object;
        if (!o) throw std::logic_error("no " + name);
        return *o;
    }
    std::string Label(const std::string& name) { return Named(name).GetComponent<Text>()->Value; }
    // The marker shown now and what it points at.
    WayPoint* Marker() {
        WayPoints* guide = FindWayPoints(level.scene()).Get();
        GameObject* m = guide ? guide->CurrentWayPoint() : nullptr;
        return m ? m->GetComponent<WayPoint>() : nullptr;
    }
    GameObject* Site(const std::string& plot) { return FindNamed(level.scene(), plot, 0, false).object; }
};

// Owns a home plot, and with `built` its tower.
void Own(Store& s, const std::string& plot, bool built = false) {
    s.SetString(plot, SaveFlags::Unlocked);
    s.SetString(SaveKeys::GroundOwner(plot), SaveKeys::Principal);
    if (built) s.SetString(SaveKeys::StatusBuilding(plot), SaveFlags::Complete);
}

TEST(GoalTracker, TheMarkerGoesToTheNextThingTheBridgeNeedsAndThePanelCountsIt) {
    // The home island's first bridge asks 1 tower, 3 plots, 2 soldiers. The cheapest tower plot is
    // ObjectWorld0154, by the bridge; the cheapest plot beside free ground, ObjectWorld012 (below
    // the bunker: the cheaper ones of its row are walled off by plots for sale).
    const struct Case {
        const char* what;
        std::function<void(Store&)> seed;
        WayPointType type;
        std::string target;  // a path of names
        int nth;             // its match, from 1
        const char* towers;
        const char* grounds;
        const char* soldiers;
    } cases[] = {
        {"a fresh game: a tower plot to buy, the cheapest one beside free ground", [](Store&) {},
         WayPointType::Ground, "Island 0/Plot Tower", 1, "0/1", "0/3", "0/2"},
        {"the plot bought: its site to fill", [](Store& s) { Own(s, "ObjectWorld0154"); },
         WayPointType::Tower, "Island 0/Plot Tower/Unlocked/Building", 1, "0/1", "1/3", "0/2"},
        {"the tower up: more plots, the cheapest beside his ground",
         [](Store& s) { Own(s, "ObjectWorld0154", true); }, WayPointType::Ground, "ObjectWorld012", 1, "1/1",
         "1/3", "0/2"},
        {"the plots bought: soldiers at his tower",
         [](Store& s) {
             Own(s, "ObjectWorld0154", true);
             Own(s, "ObjectWorld012");
             Own(s, "ObjectWorld0128");
         },
         WayPointType::Tower, "Island 0/Plot Tower/Unlocked/Building/Purchase_Point", 1, "1/1", "3/3", "0/2"},
        {"everything met: the bridge's site",
         [](Store& s) {
             Own(s, "ObjectWorld0154", true);
             Own(s, "ObjectWorld012");
             Own(s, "ObjectWorld0128");
             s.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), 2);
             s.SetString(SaveKeys::FreeSoldiers(SaveKeys::Principal), SaveFlags::Done);
         },
         WayPointType::Bridge, "Bridge Island 0/Unlocked/Building", 1, "1/1", "3/3", "2/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tracked t;
        c.seed(t.level.store());
        t.level.Start(2);
        t.level.Frames(20);  // the tracker's next look, once every plot has set itself up
        ASSERT_TRUE(t.Named("Panel_GoalTracker").activeInHierarchy())
            << "the panel shows without the tutorial";
        EXPECT_EQ(t.Label("Text_GoalTowers"), c.towers);
        EXPECT_EQ(t.Label("Text_GoalGrounds"), c.grounds);
        EXPECT_EQ(t.Label("Text_GoalSoldiers"), c.soldiers);
        WayPoint* marker = t.Marker();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->Type, c.type);
        GameObject* target = FindNamed(t.level.scene(), c.target, c.nth, false).object;
        ASSERT_NE(target, nullptr) << c.target;
        // On the object, or (a plot for sale) on its sign post.
        GameObject* on = marker->Target.Get();
        ASSERT_NE(on, nullptr);
        if (c.type == WayPointType::Ground) {
            EXPECT_EQ(on->name(), "Sign");
            while (on && on != target) on = on->transform().parent();
        }
        EXPECT_EQ(on, target) << marker->Target->name() << " for " << c.target;
    }
}

TEST(GoalTracker, AMetCountTurnsGreenTheRivalShowsAndNothingShowsInAWar) {
    Tracked t;
    Own(t.level.store(), "ObjectWorld0154", true);
    t.level.Start(2);
    t.level.Frames(20);
    Text* towers = t.Named("Text_GoalTowers").GetComponent<Text>();
    Text* grounds = t.Named("Text_GoalGrounds").GetComponent<Text>();
    EXPECT_EQ(towers->Tint, t.Tracker().MetTint);
    EXPECT_EQ(grounds->Tint, t.Tracker().OpenTint);
    // Without the tutorial he has seen the rival's island: its soldiers, as it buys them.
    EXPECT_TRUE(t.Named("Rival_Goal").activeInHierarchy());
    t.level.store().SetInt(SaveKeys::LengthSoldiers("CompetitorsWorld011"), 5);
    t.level.Frames(20);
    EXPECT_EQ(t.Label("Text_GoalRival"), "5");
    // A war: neither the panel nor the tracker's marker.
    t.level.store().SetInt(SaveKeys::StartWar, 1);
    t.level.Frames(20);
    EXPECT_FALSE(t.Named("Panel_GoalTracker").activeInHierarchy());
    EXPECT_EQ(t.Marker(), nullptr);
}

TEST(GoalTracker, TheTutorialHoldsTheMarkerUntilItsPrisonStepAndTheTrackersComesBackAfterARestart) {
    Tracked t({.tutorial = true});
    Store& s = t.level.store();
    s.SetString(SaveKeys::FirstStone, SaveFlags::Done);
    s.SetString(SaveKeys::FirstSell, SaveFlags::Done);
    s.SetString(SaveKeys::FirstGroundPurchased, SaveFlags::Done);
    s.SetString(SaveKeys::FirstBuildComplete, SaveFlags::Done);
    Own(s, "ObjectWorld0154", true);
    s.SetInt(SaveKeys::Tutorial, MainTutorial::CapacityTower);
    t.level.Start(2);
    t.level.Frames(20);
    // Before the tutorial has shown the bridge: no panel; its steps lead, not the tracker.
    EXPECT_FALSE(t.Named("Panel_GoalTracker").activeInHierarchy());
    EXPECT_EQ(t.Tracker().Chosen().Object, nullptr);
    // The last steps confirmed: the tracker leads.
    for (int i = 0; i < 3; ++i) {
        for (int f = 0; f < 60 * 15 && !t.Named("Valid_Button").activeInHierarchy(); ++f) t.level.Frames(1);
        ASSERT_TRUE(t.level.host().Press("Valid_Button") == std::nullopt) << "step " << 6 + i;
    }
    EXPECT_EQ(s.GetInt(SaveKeys::Tutorial), MainTutorial::RewardModel);
    t.level.Frames(20);
    EXPECT_TRUE(t.Named("Panel_GoalTracker").activeInHierarchy());
    ASSERT_NE(t.Marker(), nullptr);
    EXPECT_EQ(t.Marker()->Type, WayPointType::Ground);
    ASSERT_TRUE(t.Marker()->Target);
    const std::string before = t.Marker()->Target->name();
    t.level.Script("restart");
    t.level.Frames(20);
    ASSERT_NE(t.Marker(), nullptr) << "the marker after a restart";
    ASSERT_TRUE(t.Marker()->Target);
    EXPECT_EQ(t.Marker()->Target->name(), before);
}

TEST(GoalTracker, AWonWarSaysWhatWasWon) {
    Tracked t;
    t.level.Start(2);
    t.level.Frames(20);
    // The war across the first bridge won: the bridge open for good, two of the rival's plots and
    // three soldiers his.
    Store& s = t.level.store();
    s.Group([&] {
        s.SetString(SaveKeys::BridgeUnlockedForever("ObjectWorld0155"), SaveFlags::True);
        s.SetString(SaveKeys::GroundOwner("ObjectWorld015"), SaveKeys::Principal);
        s.SetString(SaveKeys::GroundOwner("ObjectWorld016"), SaveKeys::Principal);
        s.SetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal), 3);
    });
    t.level.Frames(20);
    EXPECT_EQ(t.Label("Text_WinSummary"), "ISLAND 2 IS YOURS\n2 PLOTS \xc2\xb7 3 SOLDIERS LEFT");
}

TEST(GoalTracker, AnotherMarkerStaysUntilItIsGone) {
    Tracked t;
    t.level.Start(2);
    t.level.Frames(20);
    ASSERT_NE(t.Marker(), nullptr);
    WayPoints* guide = FindWayPoints(t.level.scene()).Get();
    GameObject& market = *IslandAt(t.level, 0).Market;
    guide->ManageWayPoint(WayPointType::Market, market);
    t.level.Frames(30);
    ASSERT_NE(t.Marker(), nullptr);
    EXPECT_EQ(t.Marker()->Target.Get(), &market) << "someone else's marker is left alone";
    guide->DestroyWayPoint();
    t.level.Frames(30);
    ASSERT_NE(t.Marker(), nullptr);
    EXPECT_EQ(t.Marker()->Type, WayPointType::Ground) << "the tracker's comes back";
}

}  // namespace
}  // namespace bh
