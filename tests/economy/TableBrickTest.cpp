// A brick table on the default level (island 2's): its pick-up by the player, deliveries by
// workers only and never past its capacity, its places always min(stock, places), its label.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

#include "economy/Character.h"
#include "economy/TableBrick.h"
#include "game/HudText.h"
#include "game/SaveKeys.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"

namespace bh {
namespace {

constexpr const char* kTable = "Island 2/Plot TableBrick/Unlocked/TableBrick";

int Shown(const TableBrick& t) {
    int n = 0;
    for (auto& h : t.ListBricks) n += h && h->activeSelf() ? 1 : 0;
    return n;
}

std::string Label(const TableBrick& t) { return t.Text_Stock->GetComponent<Text>()->Value; }

TEST(TableBrick, TheLabelAbbreviatesOnlyFromOneToTenThousand) {
    EXPECT_EQ(TableStockText(1500, 2000), "1.5k / 2k");
    EXPECT_EQ(TableStockText(12000, 20000), "12000 / 20000");
    EXPECT_EQ(TableStockText(999, 1000), "999 / 1k");
    EXPECT_EQ(TableStockText(0, 2000), "0 / 2k");
}

TEST(TableBrick, ThePlayerTakesTheOverflowAtOnceThenOneBrickAPickUp) {
    testing::DefaultLevel level;
    level.store().SetInt("LengthTableBricksObjectWorld01118", 25);
    level.Start(2);
    auto* table = level.scene().Find(kTable)->GetComponent<TableBrick>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Places(), 20);
    // Set up from 25: every place shows (not one fewer), the label reads the stock.
    EXPECT_EQ(Shown(*table), 20);
    EXPECT_EQ(Label(*table), "25 / 2k");
    Character* player = level.game().PrincipalCharacter.Get();
    GameObject& me = player->gameObject();
    EXPECT_EQ(table->DischargeBricks(me), 5);
    EXPECT_EQ(player->LengthBricks, 5);
    EXPECT_EQ(table->LengthBrick, 20);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(table->DischargeBricks(me), 1);
        EXPECT_EQ(Shown(*table), 20 - k);
    }
    EXPECT_EQ(player->LengthBricks, 8);
    EXPECT_EQ(level.store().GetInt("LengthTableBricksObjectWorld01118"), 17);
    EXPECT_EQ(Label(*table), "17 / 2k");
    // Anyone else takes nothing, and an empty table gives nothing.
    GameObject& worker = *level.scene().Find("Worker 1");
    EXPECT_EQ(table->DischargeBricks(worker), 0);
    table->LengthBrick = 0;
    EXPECT_EQ(table->DischargeBricks(me), 0);
}

TEST(TableBrick, OnlyWorkersDeliverAndNeverPastTheCapacity) {
    testing::DefaultLevel level;
    level.Start(2);
    auto* table = level.scene().Find(kTable)->GetComponent<TableBrick>();
    GameObject& worker = *level.scene().Find("Worker 1");
    GameObject& player = level.game().PrincipalCharacter->gameObject();
    EXPECT_EQ(table->ChargeBricks(player, 10), 0) << "the player does not deliver";
    // One delivery of 20 shows 20 places, not one.
    EXPECT_EQ(table->ChargeBricks(worker, 20), 20);
    EXPECT_EQ(Shown(*table), 20);
    table->MaxStorage = 100;
    table->LengthBrick = 95;
    // Two workers in one frame: the second finds the table full.
    EXPECT_EQ(table->ChargeBricks(worker, 20), 5);
    EXPECT_EQ(table->ChargeBricks(*level.scene().Find("Worker 2"), 20), 0);
    EXPECT_EQ(table->LengthBrick, 100);
    EXPECT_EQ(Label(*table), "100 / 100");
}

}  // namespace
}  // namespace bh
