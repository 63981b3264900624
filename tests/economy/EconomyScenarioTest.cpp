// The economy loop on the default level, driven headless as a scenario script drives it.
#include <set>

#include <gtest/gtest.h>

#include "platform/app/Scenario.h"
#include "platform/app/SessionHost.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/nav/Navigation.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "economy/Stone.h"
#include "game/Island.h"
#include "game/LevelGenerator.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "support/TempDir.h"
#include "world/MainGame.h"

namespace bh {
namespace {

// A headless game on the default level with its save in a temporary folder, started from the
// progress `before` stores.
class Game : public testing::DefaultLevel {
  public:
    explicit Game(const std::function<void(Store&)>& before = {}) {
        if (before) before(store());
        Start();
    }
    // On the save `setup` names, started once `before` has seeded the save or changed the level.
    Game(Setup setup, const std::function<void(Game&)>& before) : DefaultLevel(std::move(setup)) {
        before(*this);
        Start();
    }

    Character& player() { return *scene().FindObjectOfType<Character>(); }
    Island& home() { return *game().Level().Islands[0]->GetComponent<Island>(); }
    // The plot for sale nearest the commander (the walk there crosses only owned plots).
    Ground* NearestPlotForSale() {
        Ground* best = nullptr;
        float bestD = 1e9f;
        Vec3 me = player().transform().position();
        for (auto& g : home().ListGrounds) {
            if (g->Free) continue;
            float d = PlanarDistance(me, g->transform().position());
            if (d < bestD) bestD = d, best = g.Get();
        }
        return best;
    }
    Ground* FirstPlot(Ground::Type type, bool free) {
        for (auto& g : home().ListGrounds)
            if (g->Types == type && g->Free == free) return g.Get();
        return nullptr;
    }
    std::string PathOf(const GameObject& o) {
        std::string path = o.name();
        for (GameObject* p = o.transform().parent(); p && p->name() != "World"; p = p->transform().parent())
            path = p->name() + "/" + path;
        return path;
    }
    double Now() { return scene().time().Now(); }
    // Steers to `name` as a script's goto does, calling `each` after every frame on the way.
    void WalkTo(
        const std::string& name, float distance, const std::function<void()>& each = [] {}) {
        WalkTo(scene().Find(name)->transform().position(), distance, each);
    }
    void WalkTo(
        Vec3 target, float distance, const std::function<void()>& each = [] {}) {
        for (int i = 0; i < 60 * 60; ++i) {
            auto state = host().SteerTo(target, distance);
            if (state != ScenarioHost::GotoState::Moving) break;
            Frames(1);
            each();
        }
        host().SetStick(0, 0);
    }
};

TEST(Economy, FirstSmashAddsTenStoredBricks) {
    Game g;
    EXPECT_EQ(g.player().LengthBricks, 0);
    g.Script("goto \"Island 0/Plot Stone Free\" 0.5\nuntil key LengthBrickPrincipal >= 10 timeout 10");
    EXPECT_EQ(g.store().GetInt("LengthBrickPrincipal"), 10);
    EXPECT_EQ(g.player().LengthBricks, 10);
    // Ten of the twenty slots on the commander's back show.
    int shown = 0;
    for (auto& slot : g.player().ListBrick) shown += slot->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 10);
}

// Walks into the home market and records the moments the stored money rises.
std::vector<double> SaleMoments(Game& g, int frames) {
    std::vector<double> at;
    int money = g.store().GetInt("Money");
    auto note = [&] {
        int now = g.store().GetInt("Money");
        if (now != money) at.push_back(g.Now());
        money = now;
    };
    g.WalkTo("Island 0/Plot Market/Unlocked/Market", 2.5f, note);
    for (int i = 0; i < frames; ++i) {
        g.Frames(1);
        note();
    }
    return at;
}

TEST(Economy, SmallLoadSellsOneBrickPerTickAtAQuickeningPace) {
    Game g([](Store& s) { s.SetInt("LengthBrickPrincipal", 5); });
    std::vector<double> sales = SaleMoments(g, 120);
    ASSERT_EQ(sales.size(), 5u);
    EXPECT_EQ(g.store().GetInt("Money"), 5);
    EXPECT_EQ(g.store().GetInt("LengthBrickPrincipal"), 0);
    // Pauses of 0.2, 0.15, 0.1 and 0.05 s, measured on the fixed-step clock (steps of 0.02 s,
    // frames of 1/60 s), so each within a frame and a step.
    const double want[] = {0.2, 0.15, 0.1, 0.05};
    for (size_t i = 0; i + 1 < sales.size(); ++i) EXPECT_NEAR(sales[i + 1] - sales[i], want[i], 0.04) << i;
}

TEST(Economy, LargeLoadSellsInOnePercentBatchesDownToTheShownBricks) {
    Game g([](Store& s) { s.SetInt("LengthBrickPrincipal", 350); });
    g.Script("goto \"Island 0/Plot Market/Unlocked/Market\" 2.5");
    std::vector<int> loads{g.store().GetInt("LengthBrickPrincipal")};
    for (int i = 0; i < 60 * 15 && loads.back() > 0; ++i) {
        g.Frames(1);
        int now = g.store().GetInt("LengthBrickPrincipal");
        if (now != loads.back()) loads.push_back(now);
    }
    ASSERT_EQ(loads.back(), 0);
    EXPECT_EQ(g.store().GetInt("Money"), 350);
    // Batches of 3 (1 % of 350) until a batch brings the load to exactly the 20 shown, then ones.
    auto twenty = std::find(loads.begin(), loads.end(), 20);
    ASSERT_NE(twenty, loads.end());
    for (auto it = loads.begin(); it + 1 <= twenty; ++it) {
        if (it + 1 == twenty)
            EXPECT_LE(*it - *(it + 1), 3);
        else
            EXPECT_EQ(*it - *(it + 1), 3) << "at " << *it;
    }
    for (auto it = twenty; it + 1 != loads.end(); ++it) EXPECT_EQ(*it - *(it + 1), 1);
}

TEST(Economy, PlotDrainsItsPriceInAboutASecondAndUnlocksInThePlayersColour) {
    // Exactly this plot's price, so no other plot on the way takes any of it.
    int price = 0;
    std::string target;
    {
        Game probe;
        Ground* p = probe.NearestPlotForSale();
        target = p->Name;
        price = probe.store().GetInt(SaveKeys::GroundPrice(p->Name));
    }
    Game g([&](Store& s) { s.SetInt("Money", price); });
    Ground* plot = g.NearestPlotForSale();
    ASSERT_EQ(plot->Name, target);
    ASSERT_NE(plot, nullptr);
    ASSERT_GT(price, 0);
    double start = -1, end = -1;
    auto watch = [&] {
        int left = g.store().GetInt(SaveKeys::GroundPrice(plot->Name));
        if (start < 0 && left < price) start = g.Now();
        if (end < 0 && g.store().GetString(plot->Name) == "Unlocked") end = g.Now();
    };
    g.WalkTo(plot->transform().position(), 1.0f, watch);
    for (int i = 0; i < 600 && end < 0; ++i) {
        g.Frames(1);
        watch();
    }
    double took = end - start;
    EXPECT_EQ(g.store().GetString(plot->Name), "Unlocked");
    // About a second: whole units are paid each frame, rounded in the buyer's disfavour, so a
    // small price drains a little faster.
    EXPECT_GT(took, 0.3);
    EXPECT_LT(took, 1.2);
    EXPECT_EQ(g.store().GetInt(SaveKeys::GroundPrice(plot->Name)), 0);
    EXPECT_EQ(g.store().GetInt("Money"), 0);
    EXPECT_EQ(g.store().GetString(SaveKeys::GroundOwner(plot->Name)), "Principal");
    EXPECT_TRUE(plot->ObjectUnlocked->activeSelf());
    EXPECT_FALSE(plot->ObjectLocked->activeSelf());
    EXPECT_EQ(plot->Border->GetComponent<MeshRenderer>()->SharedMaterial.Get(),
              g.player().Original_Material.Get());
}

TEST(Economy, TooLittleMoneyPaysWhatThereIs) {
    Game g([](Store& s) { s.SetInt("Money", 10); });
    Ground* plot = g.NearestPlotForSale();
    int price = g.store().GetInt(SaveKeys::GroundPrice(plot->Name));
    ASSERT_GT(price, 10);
    // Every floating text that says so, counted once each.
    std::set<uint32_t> warnings;
    auto look = [&] {
        for (Text* t : g.scene().FindObjectsOfType<Text>())
            if (t->Value == "NOT ENOUGH MONEY !") warnings.insert(t->gameObject().SlotIndex());
    };
    g.WalkTo(plot->transform().position(), 1.0f, look);
    for (int i = 0; i < 120; ++i) {
        g.Frames(1);
        look();
    }
    EXPECT_EQ(g.store().GetInt("Money"), 0);
    EXPECT_EQ(g.store().GetInt(SaveKeys::GroundPrice(plot->Name)), price - 10);
    EXPECT_EQ(g.store().GetString(plot->Name), "Locked");
    EXPECT_EQ(warnings.size(), 1u) << "shown once for the visit";
}

TEST(Economy, ARestLeftFromAnEarlierStartPaysAtTheWholePricesPace) {
    // Every plot of the home island at one dear price, so that a slower pace shows through the
    // whole units paid each frame.
    constexpr int kWhole = 600;
    auto dearHome = [](Game& g, int money) {
        LevelGenerator& l = g.game().Level();
        for (std::vector<int>* range :
             {&l.MinPriceNormalGround, &l.MaxPriceNormalGround, &l.MinPriceStoneGround,
              &l.MaxPriceStoneGround, &l.MinPriceTowerGround, &l.MaxPriceTowerGround})
            (*range)[0] = kWhole;
        g.store().SetInt(SaveKeys::Money, money);
    };
    // Seconds from the first unit paid to the unlock, as he walks onto the plot and stands there.
    auto secondsToPay = [](Game& g, Ground& plot) {
        const int before = g.store().GetInt(SaveKeys::GroundPrice(plot.Name));
        double start = -1;
        auto watch = [&] {
            if (start < 0 && g.store().GetInt(SaveKeys::GroundPrice(plot.Name)) < before) start = g.Now();
        };
        g.WalkTo(plot.transform().position(), 1.0f, watch);
        for (int i = 0; i < 600 && g.store().GetString(plot.Name) != SaveFlags::Unlocked; ++i) {
            g.Frames(1);
            watch();
        }
        EXPECT_EQ(g.store().GetString(plot.Name), SaveFlags::Unlocked);
        return g.Now() - start;
    };

    // Uninterrupted: the whole price from a purse that holds it.
    double whole = 0;
    {
        Game g(Game::Setup{}, [&](Game& level) { dearHome(level, 2 * kWhole); });
        whole = secondsToPay(g, *g.NearestPlotForSale());
    }
    EXPECT_NEAR(whole, 1.0, 0.05);

    // Interrupted: a third paid, the game ends, and the next start pays the rest.
    testing::TempDir dir;
    const std::string save = dir.File("save.db");
    std::string name;
    {
        Game g(Game::Setup{.save = save}, [&](Game& level) { dearHome(level, kWhole / 3); });
        Ground& plot = *g.NearestPlotForSale();
        name = plot.Name;
        g.WalkTo(plot.transform().position(), 1.0f);
        for (int i = 0; i < 120; ++i) g.Frames(1);
        ASSERT_EQ(g.store().GetInt(SaveKeys::GroundPrice(name)), kWhole - kWhole / 3);
    }
    Game g(Game::Setup{.save = save}, [&](Game& level) { dearHome(level, 0); });
    Ground* plot = nullptr;
    for (auto& h : g.home().ListGrounds)
        if (h->Name == name) plot = h.Get();
    ASSERT_NE(plot, nullptr);
    g.Frames(30);
    ASSERT_EQ(g.store().GetInt(SaveKeys::GroundPrice(name)), kWhole - kWhole / 3) << "he has no money yet";
    g.player().Money = kWhole;
    const double rest = secondsToPay(g, *plot);
    // Two thirds of the price in two thirds of the time, give or take a frame.
    EXPECT_NEAR(rest, whole * 2 / 3, 1.5 / 60);
    EXPECT_EQ(g.store().GetInt(SaveKeys::Money), kWhole / 3);
}

TEST(Economy, EleventhSmashMarksAGoldenStoneThatYieldsFifty) {
    Game g;
    Ground* field = g.FirstPlot(Ground::Type::Stone, true);
    ASSERT_NE(field, nullptr);
    auto smashOne = [&]() -> Stone* {
        // The nearest whole stone of the field.
        for (int wait = 0; wait < 60 * 20; ++wait) {
            for (auto& s : field->AllStones) {
                auto* stone = s->GetComponent<Stone>();
                if (s->activeInHierarchy() && !stone->IsDestroy) return stone;
            }
            g.Frames(1);
        }
        return nullptr;
    };
    // Every change of the carried bricks, as it happens.
    std::vector<int> gains;
    int last = 0;
    auto note = [&] {
        int now = g.store().GetInt("LengthBrickPrincipal");
        if (now != last) gains.push_back(now - last);
        last = now;
    };
    for (int smash = 0; smash < 20 && std::count(gains.begin(), gains.end(), 50) == 0; ++smash) {
        Stone* stone = smashOne();
        ASSERT_NE(stone, nullptr) << "smash " << smash;
        g.WalkTo(stone->transform().position(), 0.3f, note);
        for (int i = 0; i < 120; ++i) {
            g.Frames(1);
            note();
        }
        g.WalkTo(field->transform().position() + Vec3{0, 0, -3.5f}, 0.5f, note);
    }
    ASSERT_GE(gains.size(), 12u);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(gains[i], 10) << "smash " << i + 1;
    // The 11th swing marked its own stone golden; it regrew at once and its next smash gave 50.
    EXPECT_EQ(gains[11], 50);
    EXPECT_EQ(g.store().GetString("GoldenStone"), "False");
}

TEST(Economy, RestartAndCrashKeepWhatWasStored) {
    for (const char* how : {"restart", "crash"}) {
        SCOPED_TRACE(how);
        Game g([](Store& s) {
            s.SetInt("Money", 1000);
            s.SetInt("LengthBrickPrincipal", 12);
        });
        Ground* plot = g.FirstPlot(Ground::Type::Normal, false);
        std::string plotName = plot->Name;
        g.WalkTo(plot->transform().position(), 1.0f);
        g.Script("wait 2\nstick -1 0 0.5");
        int money = g.store().GetInt("Money");
        Vec3 stored = GetPosition(g.store(), "PlayerPosition");
        ASSERT_LT(money, 1000);
        ASSERT_EQ(g.store().GetString(plotName), "Unlocked");
        std::map<std::string, std::string> prices;
        for (auto& e : g.store().Entries())
            if (e.key.ends_with("Price") && KindOf(e.value) == StoreKind::Int)
                prices[e.key] = std::to_string(std::get<int32_t>(e.value));
        g.Script(how);
        EXPECT_EQ(g.store().GetInt("Money"), money);
        EXPECT_EQ(g.player().Money, money);
        EXPECT_EQ(g.player().LengthBricks, 12);
        EXPECT_EQ(g.store().GetString(plotName), "Unlocked");
        for (auto& [key, price] : prices) EXPECT_EQ(std::to_string(g.store().GetInt(key)), price) << key;
        Vec3 at = g.player().transform().position();
        EXPECT_LT(PlanarDistance(at, stored), 1e-3f) << "the commander stands where he stopped";
        // The plot shows as bought again.
        Ground* again = nullptr;
        for (auto& gr : g.home().ListGrounds)
            if (gr->Name == plotName) again = gr.Get();
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->ObjectUnlocked->activeSelf());
    }
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

TEST(Stick, DeadZoneAndPositionStoredAtStartAndStopOnly) {
    Game g;
    Vec3 spawn = g.player().transform().position();
    g.Script("stick 0.3 0.2 1");  // below the 0.4 dead zone
    EXPECT_FALSE(g.store().HasKey("PlayerPosition"));
    EXPECT_LT(Distance(g.player().transform().position(), spawn), 1e-4f);

    // Lift the commander a little: the stored height is 0 whatever he stands at.
    g.player().transform().SetPosition(spawn + Vec3{0, 0.7f, 0});
    auto* input = g.scene().FindService<Input>();
    input->FeedStick(0, 1);
    g.Frames(2);
    Vec3 atStart = GetPosition(g.store(), "PlayerPosition");
    EXPECT_FLOAT_EQ(atStart.y, 0.0f);
    EXPECT_NEAR(atStart.x, spawn.x, 0.5f);
    g.Frames(45);
    EXPECT_EQ(GetPosition(g.store(), "PlayerPosition"), atStart) << "not stored while running";
    Vec3 running = g.player().transform().position();
    EXPECT_GT(running.z - spawn.z, 3.0f) << "the commander runs along the stick";
    // Facing the stick's direction in the x-z plane.
    EXPECT_NEAR(g.player().transform().forward().z, 1.0f, 1e-3f);
    input->ReleaseStick();
    g.Frames(1);
    Vec3 atStop = GetPosition(g.store(), "PlayerPosition");
    EXPECT_FLOAT_EQ(atStop.y, 0.0f);
    EXPECT_NEAR(atStop.z, g.player().transform().position().z, 1e-4f);
    Quat r = GetRotation(g.store(), "PlayerRotation");
    EXPECT_LT(Angle(r, g.player().transform().rotation()), 0.01f);
}

TEST(Stick, TheCommanderStaysOnLand) {
    Game g;
    // Far past the island's edge: he stops at it and does not walk on the water.
    g.Script("stick 0 -1 6");
    Vec3 p = g.player().transform().position();
    auto* nav = g.scene().FindService<Navigation>();
    ASSERT_TRUE(nav->IsBaked());
    auto onMesh = nav->NearestPoint(p, 0.6f);
    ASSERT_TRUE(onMesh.has_value());
    EXPECT_GT(p.z, 4.0f) << "the home island starts at z = 4";
}

}  // namespace
}  // namespace bh

namespace bh {
namespace {

TEST(Economy, ASaleWhileRewardCoinsFlyKeepsThemStored) {
    Game g([](Store& s) {
        s.SetInt("Money", 5);
        s.SetInt("LengthBrickPrincipal", 3);
    });
    MainGame& mg = g.game();
    mg.ManageFX_IMG("Coins", 10, mg.Rect_Coins, {0, 0, 0}, 10, 250);
    EXPECT_EQ(g.store().GetInt("Money"), 105);
    g.player().SellBrick(1);  // before any coin has landed
    EXPECT_EQ(g.player().Money, 6);
    EXPECT_EQ(g.store().GetInt("Money"), 106) << "the coins in the air stay stored";
    g.Frames(60 * 4);
    EXPECT_EQ(g.player().Money, 106);
    EXPECT_EQ(g.player().CoinsInFlight, 0);
    g.player().SaveDataMoney();
    EXPECT_EQ(g.store().GetInt("Money"), 106);
}

}  // namespace
}  // namespace bh
