// The finished towers of an island, as the war, a revenge and an escape aim at them.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "economy/Ground.h"
#include "game/IslandTowers.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"

namespace bh {
namespace {

TEST(FinishedTowers, OnlyBoughtAndBuiltTowerPlotsWithASiteInTheIslandsPlotOrder) {
    testing::DefaultLevel level;  // its store; the plots are made here, held inactive
    Scene& scene = level.scene();
    Store& store = level.store();
    GameObject& islandObject = scene.CreateObject("Island", nullptr, false);
    Island& island = islandObject.AddComponent<Island>();
    struct Plot {
        const char* name;
        Ground::Type type;
        bool site, bought, built;
        bool counted;
    };
    const Plot plots[] = {
        {"T-late", Ground::Type::Tower, true, true, true, true},  // the first in list order
        {"N-plain", Ground::Type::Normal, true, true, true, false},
        {"T-locked", Ground::Type::Tower, true, false, true, false},
        {"T-unbuilt", Ground::Type::Tower, true, true, false, false},
        {"T-nosite", Ground::Type::Tower, false, true, true, false},
        {"T-early", Ground::Type::Tower, true, true, true, true},
    };
    for (const Plot& p : plots) {
        GameObject& o = scene.CreateObject(p.name, &islandObject, false);
        Ground& g = o.AddComponent<Ground>();
        g.Name = p.name;
        g.Types = p.type;
        if (p.site) g.Building = &scene.CreateObject(std::string(p.name) + " site", &o, false);
        island.ListGrounds.push_back(&g);
        store.SetString(SaveKeys::GroundState(p.name), p.bought ? SaveFlags::Unlocked : SaveFlags::Locked);
        store.SetString(SaveKeys::StatusBuilding(p.name), p.built ? SaveFlags::Complete : "");
    }
    island.ListGrounds.insert(island.ListGrounds.begin() + 1, Handle<Ground>{});  // a plot that is gone

    std::vector<std::string> names;
    for (const PlotFacts& t : FinishedTowers(island, store)) {
        names.push_back(*t.Name);
        EXPECT_NE(t.Site, nullptr);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"T-late", "T-early"}));

    store.SetString(SaveKeys::StatusBuilding("T-late"), "");  // a revenge stored it unbuilt
    ASSERT_EQ(FinishedTowers(island, store).size(), 1u);
    EXPECT_EQ(*FinishedTowers(island, store)[0].Name, "T-early");
}

}  // namespace
}  // namespace bh
