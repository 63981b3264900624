// A plot is paid and unlocked as one step: whatever happens to the buyer right after the payment
// (a war, its economy stopped, a kill of the game, the frame closing), the save never holds a plot
// with nothing left to pay that is still for sale. A save that does hold one (written before the
// two were one change) is finished at the start for whoever holds the plot's island.
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/app/SessionHost.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/store/Store.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "game/LevelGenerator.h"
#include "game/SaveKeys.h"
#include "rivals/Competitors.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

constexpr int kSecond = 60;  // frames

struct PlotLevel {
    testing::DefaultLevel level;
    // The first rival and the plot it buys first: the first of its island, a tower plot.
    const std::string RivalName = SaveKeys::CompetitorsName(level.game().Level().NameWorld, 1);
    const std::string RivalPlot = FirstForSale(1)->Name;

    // The first island a boss holds.
    size_t BossIsland() {
        const auto& kinds = level.game().Level().TypeCharacters;
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i] == LevelGenerator::TypeCharacter::Boss) return i;
        throw std::logic_error("the default level has no boss");
    }
    Island& IslandAt(size_t i) { return *level.game().Level().Islands[i]->GetComponent<Island>(); }
    Ground* FirstForSale(size_t island) {
        for (auto& g : IslandAt(island).ListGrounds)
            if (g && !g->Free) return g.Get();
        return nullptr;
    }
    Competitors& Rival() { return *IslandAt(1).Island_Owner->GetComponent<Competitors>(); }
    Character& Player() { return *level.scene().FindObjectOfType<Character>(); }
    Store& store() { return level.store(); }
    Ground* Plot(size_t island, const std::string& name) {
        for (auto& g : IslandAt(island).ListGrounds)
            if (g && g->Name == name) return g.Get();
        return nullptr;
    }
    // The plot for sale of the home island nearest the player's start (the walk there crosses
    // only owned plots).
    Ground* HomePlotForSale() {
        Ground* best = nullptr;
        float bestD = 1e9f;
        Vec3 me = IslandAt(0).ListGrounds.front()->transform().position();
        if (Character* player = level.scene().FindObjectOfType<Character>(/*includeInactive=*/true))
            me = player->transform().position();
        for (auto& g : IslandAt(0).ListGrounds) {
            if (!g || g->Free) continue;
            float d = PlanarDistance(me, g->transform().position());
            if (d < bestD) bestD = d, best = g.Get();
        }
        return best;
    }
    std::string State(const std::string& plot) { return store().GetString(SaveKeys::GroundState(plot)); }
    int Left(const std::string& plot) { return store().GetInt(SaveKeys::GroundPrice(plot)); }
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kSecond); ++i) {
            if (done()) return true;
            level.Frames(1);
        }
        return done();
    }
    // Steers the player onto `target` as a script's goto does, stopping as soon as `stop` holds.
    void WalkPlayer(Vec3 target, const std::function<bool()>& stop) {
        for (int i = 0; i < 60 * kSecond && !stop(); ++i) {
            if (level.host().SteerTo(target, 0.5f) != ScenarioHost::GotoState::Moving) break;
            level.Frames(1);
        }
        level.host().SetStick(0, 0);
    }
};

// ---------------------------------------------------------------- in play

TEST(PaidPlot, WhateverStopsTheRivalAfterItPaysThePlotIsAlreadyItsOwn) {
    struct C {
        const char* name;
        std::function<void(PlotLevel&)> cut;  // right after the step that took the price
    };
    const C cases[] = {
        {"a war sets the rival at its bunker", [](PlotLevel& t) { t.Rival().ManageWarArrangement(); }},
        {"its economy stops and it is moved off the plot",
         [](PlotLevel& t) {
             t.Rival().StopEconomy();
             t.Rival().gameObject().GetComponent<NavAgent>()->Warp(
                 t.IslandAt(1).Point_Competitors->transform().position());
         }},
        {"the frame closes",
         [](PlotLevel& t) {
             for (auto* frame :
                  t.Plot(1, t.RivalPlot)->gameObject().GetComponentsInChildren<DetectCadre>(true))
                 frame->CloseCadre();
         }},
        {"the game is killed", [](PlotLevel& t) { t.level.Script("crash"); }},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        PlotLevel t;
        t.store().SetInt(SaveKeys::RivalMoney(t.RivalName), 1000);
        t.level.Start(2);
        Competitors& rival = t.Rival();
        ASSERT_TRUE(rival.InMissions);
        rival.CancelInvoke("ManageMissions");
        rival.ManageMissions();
        ASSERT_TRUE(rival.GoToGround);
        ASSERT_EQ(rival.Available_Ground.Get(), &t.Plot(1, t.RivalPlot)->gameObject());
        const int price = t.Left(t.RivalPlot);
        ASSERT_GT(price, 0);
        ASSERT_TRUE(t.RunUntil([&] { return t.Left(t.RivalPlot) == 0; }, 30)) << "the rival never paid";
        // The step that took the price unlocked the plot.
        EXPECT_EQ(t.State(t.RivalPlot), SaveFlags::Unlocked);
        c.cut(t);
        t.level.Frames(kSecond);
        EXPECT_EQ(t.State(t.RivalPlot), SaveFlags::Unlocked);
        EXPECT_EQ(t.store().GetString(SaveKeys::GroundOwner(t.RivalPlot)), t.RivalName);
        EXPECT_EQ(t.store().GetInt(SaveKeys::LimitedGround(t.RivalName)), 1);
        EXPECT_EQ(t.store().GetInt(SaveKeys::LengthMissions(t.RivalName)), 2);
        EXPECT_EQ(t.store().GetInt(SaveKeys::RivalMoney(t.RivalName)), 1000 - price);
        EXPECT_TRUE(t.Plot(1, t.RivalPlot)->ObjectUnlocked->activeSelf());
    }
}

TEST(PaidPlot, ARivalStoppedByAWarBeforeItPaysBuysNothingWhereverTheWarTakesIt) {
    PlotLevel t;
    t.store().SetInt(SaveKeys::RivalMoney(t.RivalName), 1000);
    t.level.Start(2);
    Competitors& rival = t.Rival();
    rival.CancelInvoke("ManageMissions");
    rival.ManageMissions();
    ASSERT_TRUE(rival.GoToGround);
    const int price = t.Left(t.RivalPlot);
    Ground* plot = t.Plot(1, t.RivalPlot);
    DetectCadre* frame = plot->gameObject().GetComponentInChildren<DetectCadre>(true);
    ASSERT_NE(frame, nullptr);
    // Its frame open for it while it is still short of the plot. (A frame lies well inside its
    // plot, so a rival walking in is near enough to pay the moment it opens: the test opens it
    // from afar, as the moment between the two would be.)
    ASSERT_GT(PlanarDistance(rival.transform().position(), plot->transform().position()), 5.5f);
    frame->OpenGroundGuide(rival.gameObject());
    t.level.Frames(1);
    ASSERT_TRUE(frame->Open);
    ASSERT_EQ(t.Left(t.RivalPlot), price);
    // A war stops it there, and the war's scenes carry it across the plot (as an escape does).
    rival.FreezeAllAction();
    rival.transform().SetPosition(plot->transform().position());
    t.level.Frames(kSecond);
    EXPECT_EQ(t.Left(t.RivalPlot), price);
    EXPECT_EQ(t.State(t.RivalPlot), SaveFlags::Locked);
    EXPECT_EQ(t.store().GetInt(SaveKeys::RivalMoney(t.RivalName)), 1000);
    EXPECT_EQ(t.store().GetInt(SaveKeys::LimitedGround(t.RivalName)), 0);
}

TEST(PaidPlot, ThePlayersLastPaymentUnlocksThePlotInTheSameStepAndSurvivesAKill) {
    std::string name;
    int price = 0;
    {
        PlotLevel probe;
        probe.level.Start();
        name = probe.HomePlotForSale()->Name;
        price = probe.Left(name);
    }
    ASSERT_GT(price, 0);
    PlotLevel t;
    t.store().SetInt(SaveKeys::Money, price);
    t.level.Start();
    Ground* plot = t.Plot(0, name);
    ASSERT_NE(plot, nullptr);
    t.WalkPlayer(plot->transform().position(), [&] { return t.Left(name) == 0; });
    ASSERT_TRUE(t.RunUntil([&] { return t.Left(name) == 0; }, 5)) << "the player never paid the whole price";
    EXPECT_EQ(t.State(name), SaveFlags::Unlocked);
    t.level.Script("crash");
    EXPECT_EQ(t.State(name), SaveFlags::Unlocked);
    EXPECT_EQ(t.store().GetString(SaveKeys::GroundOwner(name)), SaveKeys::Principal);
    EXPECT_EQ(t.store().GetInt(SaveKeys::Money), 0);
}

TEST(PaidPlot, ARivalPassingThroughTheFrameDoesNotEndThePlayersVisit) {
    PlotLevel t;
    t.store().SetInt(SaveKeys::Money, 100000);
    t.level.Start(2);
    Ground* plot = t.HomePlotForSale();
    ASSERT_NE(plot, nullptr);
    const int price = t.Left(plot->Name);
    // The player stands on the plot and has begun to pay.
    t.WalkPlayer(plot->transform().position(), [&] { return t.Left(plot->Name) < price; });
    ASSERT_TRUE(t.RunUntil([&] { return t.Left(plot->Name) < price; }, 2));
    ASSERT_GT(t.Left(plot->Name), 0);
    // A rival (here for nothing) walks into the frame and out again.
    Competitors& rival = t.Rival();
    rival.StopEconomy();
    NavAgent& agent = *rival.gameObject().GetComponent<NavAgent>();
    ASSERT_TRUE(agent.Warp(plot->transform().position() + Vec3{1.5f, 0, 0}));
    t.level.Frames(3);
    ASSERT_TRUE(agent.Warp(t.IslandAt(1).Point_Competitors->transform().position()));
    // The player, still standing there, pays the rest.
    EXPECT_TRUE(t.RunUntil([&] { return t.State(plot->Name) == SaveFlags::Unlocked; }, 3));
    EXPECT_EQ(t.store().GetString(SaveKeys::GroundOwner(plot->Name)), SaveKeys::Principal);
    EXPECT_EQ(t.store().GetInt(SaveKeys::Money), 100000 - price);
}

// ---------------------------------------------------------------- at the start

TEST(PaidPlot, APlotStoredPaidButLockedIsFinishedAtTheStartForItsIslandsHolderOnce) {
    struct C {
        const char* name;
        std::function<size_t(PlotLevel&)> island;
        bool rivals, players;  // whose it becomes; neither: it stays for sale
    };
    const C cases[] = {
        {"on the rival's island: the rival's", [](PlotLevel&) { return size_t{1}; }, true, false},
        {"on the player's island: the player's", [](PlotLevel&) { return size_t{0}; }, false, true},
        {"on a boss's island, who buys none: still for sale, nothing left to pay",
         [](PlotLevel& t) { return t.BossIsland(); }, false, false},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        PlotLevel t;
        const size_t island = c.island(t);
        const std::string name = island == 0 ? t.HomePlotForSale()->Name : t.FirstForSale(island)->Name;
        Store& s = t.store();
        // The way a save from before kept a purchase cut between its payment and its unlock: the
        // rival at its ground mission, the money already paid.
        s.SetString(SaveKeys::GroundState(name), SaveFlags::Locked);
        s.SetInt(SaveKeys::GroundPrice(name), 0);
        s.SetInt(SaveKeys::LengthMissions(t.RivalName), 1);
        s.SetInt(SaveKeys::RivalMoney(t.RivalName), 7);
        s.SetInt(SaveKeys::Money, 9);
        t.level.Start(2);
        t.Rival().CancelInvoke("ManageMissions");
        const std::string owner = c.rivals ? t.RivalName : c.players ? std::string(SaveKeys::Principal) : "";
        const bool owned = c.rivals || c.players;
        for (const char* when : {"at the start", "after a restart"}) {
            SCOPED_TRACE(when);
            EXPECT_EQ(t.State(name), owned ? SaveFlags::Unlocked : SaveFlags::Locked);
            EXPECT_EQ(t.Left(name), 0);
            EXPECT_EQ(t.store().GetString(SaveKeys::GroundOwner(name)), owner);
            // Counted once, whatever the number of starts.
            EXPECT_EQ(t.store().GetInt(SaveKeys::LimitedGround(t.RivalName)), c.rivals ? 1 : 0);
            EXPECT_EQ(t.store().GetInt(SaveKeys::LengthMissions(t.RivalName)), c.rivals ? 2 : 1);
            // Nobody pays again.
            EXPECT_EQ(t.store().GetInt(SaveKeys::RivalMoney(t.RivalName)), 7);
            EXPECT_EQ(t.store().GetInt(SaveKeys::Money), 9);
            Ground* plot = t.Plot(island, name);
            ASSERT_NE(plot, nullptr);
            EXPECT_EQ(plot->ObjectUnlocked->activeSelf(), owned);
            EXPECT_EQ(plot->ObjectLocked->activeSelf(), !owned);
            EXPECT_EQ(plot->OwnerName, owner);
            t.level.Script("restart");
            t.Rival().CancelInvoke("ManageMissions");
        }
    }
}

TEST(PaidPlot, TheTutorialsFirstPlotStoredPaidButLockedLeadsOnToTheTowerStepAtTheStart) {
    testing::DefaultLevel level({.tutorial = true});
    Store& s = level.store();
    s.SetString(SaveKeys::ActiveTutorial, SaveFlags::True);
    s.SetString(SaveKeys::FirstStone, SaveFlags::Done);
    s.SetString(SaveKeys::FirstSell, SaveFlags::Done);
    s.SetInt(SaveKeys::Tutorial, 2);
    // The plot the tutorial teaches, paid for before a kill.
    s.SetString(SaveKeys::GroundState("ObjectWorld010"), SaveFlags::Locked);
    s.SetInt(SaveKeys::GroundPrice("ObjectWorld010"), 0);
    for (const char* plot : {"ObjectWorld0154", "ObjectWorld01107"}) {
        s.SetString(SaveKeys::GroundState(plot), SaveFlags::Locked);
        s.SetInt(SaveKeys::GroundPrice(plot), 80);
    }
    level.Start();
    level.Script(
        "expect key ObjectWorld010 == Unlocked\n"
        "expect key OwnerObjectWorld010 == Principal\n"
        "expect key FirstGroundPurchased == Done\n"
        "expect key Tutorial == 3\n"
        "until object Valid_Button active timeout 10\n"
        "expect label Valid_Text == \"4 / 9\"\n"
        "press Valid_Button\n"
        "wait 3\n"
        "expect object PanelTutorial inactive\n"
        "expect key Tutorial == 3");
}

}  // namespace
}  // namespace bh
