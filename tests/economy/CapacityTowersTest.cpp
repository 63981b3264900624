// After a war the player's soldiers are spread over his finished towers, each up to its
// capacity, island by island and plot by plot in the level's order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/store/Store.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/BuildingSite.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

TEST(CapacityTowers, SoldiersFillFinishedTowersInOrderAndWhatFindsNoRoomStaysWithTheCommander) {
    struct C {
        const char* name;
        int soldiers;
        std::vector<bool> finished;  // the home island's tower plots, bought and finished or not
        std::vector<int> held;       // what each then holds
    };
    const C cases[] = {
        {"25 over three towers", 25, {true, true, true}, {10, 10, 5}},
        {"no finished tower", 25, {false, false, false}, {0, 0, 0}},
        {"more than the room", 35, {true, true, true}, {10, 10, 10}},
        {"an unfinished tower is passed over", 15, {true, false, true}, {10, 0, 5}},
        {"none to spread empties the towers", 0, {true, true, true}, {0, 0, 0}},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.name);
        testing::DefaultLevel level;
        level.Start(2);
        Store& store = level.store();
        Character* player = level.game().PrincipalCharacter.Get();
        ASSERT_NE(player, nullptr);
        std::vector<Ground*> towers;
        for (auto& g : level.game().Level().Islands[0]->GetComponent<Island>()->ListGrounds)
            if (g && g->Types == Ground::Type::Tower) towers.push_back(g.Get());
        ASSERT_EQ(towers.size(), c.finished.size());
        for (size_t i = 0; i < towers.size(); ++i) {
            store.SetString(SaveKeys::GroundState(towers[i]->Name), SaveFlags::Unlocked);
            if (c.finished[i])
                store.SetString(SaveKeys::StatusBuilding(towers[i]->Name), SaveFlags::Complete);
            // What a tower held before the war is replaced, not added to.
            BuildingSiteOf(towers[i]->Building.Get())->UpdateCapacity(3);
        }
        player->LengthSoldiers = c.soldiers;
        player->UpdateCapacityTowers();
        for (size_t i = 0; i < towers.size(); ++i) {
            SCOPED_TRACE(towers[i]->Name);
            BuildingSite* site = BuildingSiteOf(towers[i]->Building.Get());
            int expected = c.finished[i] ? c.held[i] : 3;  // an unfinished tower is left alone
            EXPECT_EQ(site->StationedSoldiers(), expected);
            EXPECT_EQ(store.GetInt(SaveKeys::Capacity(towers[i]->Name)), expected);
        }
        EXPECT_EQ(player->LengthSoldiers, c.soldiers);
    }
}

}  // namespace
}  // namespace bh
