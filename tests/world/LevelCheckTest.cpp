// `bridgehead level check` on levels of one's own, made with tools/make_level.py: what stops a
// level from being played to its end is found and named by island and tile, bridges are matched
// to the islands they join, map colours that place nothing are refused, and `--against` names the
// keys an edit renames.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "platform/store/Store.h"

#include "world/Level.h"
#include "world/LevelCopy.h"
#include "world/LevelKeys.h"
#include "world/MainGame.h"

namespace bh {
namespace {

using testing::LevelCopy;

// Three islands, the boss last: 4 + 1 + 4 + 1 + 3 columns, 3 rows; the bridges on row 1.
// Island 0's plan, bottom row first on the map: row 0 "n @ B s", row 1 "n M n n", row 2 "t s t n".
const char* const kPlan = R"({
 "NameWorld": "Test01",
 "Islands": [
  {"Type": "Principal", "Plan": ["t s t n", "n M n n", "n @ B s"],
   "MinPriceNormalGround": 10, "MaxPriceNormalGround": 30, "MinPriceStoneGround": 10,
   "MaxPriceStoneGround": 30, "MinPriceTowerGround": 20, "MaxPriceTowerGround": 40},
  {"Type": "Competitor", "Plan": ["n n s n", "n M n n", "S @ B t"],
   "LimiteGround": 2, "LimiteBuilding": 1, "CapacityTowers": 2,
   "MinPriceNormalGround": 10, "MaxPriceNormalGround": 30, "MinPriceStoneGround": 10,
   "MaxPriceStoneGround": 30, "MinPriceTowerGround": 20, "MaxPriceTowerGround": 40},
  {"Type": "Boss", "Plan": ["n n n", "n M n", "t @ B"], "Bosses_Health": 5,
   "MinPriceNormalGround": 10, "MaxPriceNormalGround": 30, "MinPriceTowerGround": 20,
   "MaxPriceTowerGround": 40}
 ],
 "Bridges": [{"UnlockTowers": 1, "UnlockGrounds": 2, "UnlockSoldiers": 2},
             {"UnlockTowers": 1, "UnlockGrounds": 2, "UnlockSoldiers": 4}]
})";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Writes the level of `plan` into the copy's level folder with the generator.
::testing::AssertionResult Make(const LevelCopy& copy, const std::string& plan) {
    const std::string file = copy.File("plan.json").string();
    testing::WriteFile(file, plan);
    const std::string command = "python3 " BRIDGEHEAD_CONTENT_DIR "/../tools/make_level.py " + file +
                                " --out " + copy.level().string() + " >/dev/null";
    if (testing::Shell(command) != 0)
        return ::testing::AssertionFailure() << "make_level.py refused " << plan;
    return ::testing::AssertionSuccess();
}

void Paint(const LevelCopy& copy, const std::string& picture, int x, int y, Rgba8 colour) {
    std::unique_ptr<Texture> t = LoadPicture(copy.File(picture).string());
    ASSERT_NE(t, nullptr);
    t->SetPixel32(x, y, colour);
    ASSERT_TRUE(SavePicture(*t, copy.File(picture).string()));
}

constexpr uint8_t kIsland0 = 13, kIsland1 = 39;  // marker alphas (tools/level/plans.py)
constexpr Rgba8 kBridge{230, 230, 230, 255};

// The refusal of the load, or else what stops the level from being played to its end.
std::vector<std::string> Findings(const LevelCopy& copy) {
    Scene scene;
    LevelLoad load = copy.Load(scene);
    if (!load.ok()) return {load.error};
    return LevelProblems(*load.game);
}

struct Case {
    const char* name;
    std::string plan;
    std::function<void(const LevelCopy&)> breakIt;
    std::vector<std::string> says;  // all in one finding
};

TEST(LevelCheck, EachUnfinishableLevelIsNamedByIslandAndTile) {
    const std::vector<Case> cases = {
        {"a towers target above the island's tower plots",
         Replaced(kPlan, R"("UnlockTowers": 1, "UnlockGrounds": 2, "UnlockSoldiers": 2)",
                  R"("UnlockTowers": 3, "UnlockGrounds": 2, "UnlockSoldiers": 2)"),
         nullptr,
         {"island 0: bridge tile ObjectTest0", "(Bridge Island 0, column 4, row 1 of the map)",
          "asks for 3 towers", "island 0 has 2 tower plots"}},
        {"a tower plot cut off by water",
         Replaced(Replaced(kPlan, R"(["t s t n", "n M n n")", R"(["t . t n", ". M n n")"),
                  R"("UnlockTowers": 1, "UnlockGrounds": 2, "UnlockSoldiers": 2)",
                  R"("UnlockTowers": 2, "UnlockGrounds": 2, "UnlockSoldiers": 2)"),
         nullptr,
         {"asks for 2 towers; island 0 has 1 tower plots its spawn point reaches",
          "cut off by water: tile ObjectTest0", "(Plot Tower, column 0, row 2 of the map)"}},
        {"more soldiers than the towers hold",
         Replaced(kPlan, R"("UnlockSoldiers": 2})", R"("UnlockSoldiers": 25})"),
         nullptr,
         {"island 0: bridge tile", "asks for 25 soldiers",
          "hold at most 20 (2 tower plots, 10 soldiers a tower)"}},
        {"a typo in MapColors that removes every tower plot",
         kPlan,
         [](const LevelCopy& c) { c.Edit("level.json", "\"#c8783c\"", "\"#c8783d\""); },
         {"Map_Texture.png, pixel (column", "is #c8783c, 1 off #c8783d (MapColors[4], Plot Tower)"}},
        {"a tile colour one byte off",
         kPlan,
         [](const LevelCopy& c) {
             Paint(c, "Map_Texture.png", 1, 0, {90, 170, 61, 255});
         },
         {"pixel (column 1, row 0 from the bottom) is #5aaa3d",
          "1 off #5aaa3c (MapColors[1], Plot Normal Free)"}},
        {"a colour of no tile",
         kPlan,
         [](const LevelCopy& c) {
             Paint(c, "Map_Texture.png", 3, 0, {255, 0, 255, 255});
         },
         {"pixel (column 3, row 0 from the bottom) is #ff00ff, which is no colour of MapColors"}},
        {"a bridge to nowhere",
         Replaced(kPlan, R"("n M n n", "n @ B s"])", R"("n M n n", "n @ B ."])"),
         [](const LevelCopy& c) {
             Paint(c, "Map_Texture.png", 3, 0, kBridge);
             Paint(c, "Arrange_Bridges.png", 3, 0, {0, 0, 0, kIsland0});
         },
         {"bridge tile ObjectTest0",
          "(Bridge Island 0, column 3, row 0 of the map) touches the plots of island 0:"}},
        {"a stray bridge tile between the same islands",
         kPlan,
         [](const LevelCopy& c) {
             Paint(c, "Map_Texture.png", 4, 0, kBridge);
             Paint(c, "Arrange_Bridges.png", 4, 0, {0, 0, 0, kIsland0});
         },
         {"(Bridge Island 0, column 4, row 1 of the map) and bridge tile",
          "(Bridge Island 0, column 4, row 0 of the map) both join island 0 to island 1"}},
        {"a bridge marked for the island it leads to",
         kPlan,
         [](const LevelCopy& c) {
             Paint(c, "Arrange_Bridges.png", 4, 1, {0, 0, 0, kIsland1});
         },
         {"(Bridge Island 1, column 4, row 1 of the map) joins island 0 to island 1",
          "marks Island 1; mark it island 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelCopy copy;
        ASSERT_TRUE(Make(copy, c.plan));
        if (c.breakIt) c.breakIt(copy);
        const std::vector<std::string> found = Findings(copy);
        ASSERT_FALSE(found.empty());
        bool named = false;
        for (const std::string& f : found) {
            bool all = true;
            for (const std::string& part : c.says) all = all && f.find(part) != std::string::npos;
            named = named || all;
        }
        std::string list;
        for (const std::string& f : found) list += f + "\n";
        EXPECT_TRUE(named) << list;
    }
}

TEST(LevelCheck, TheMadeLevelIsSoundAndTheProgramSaysSo) {
    LevelCopy copy;
    ASSERT_TRUE(Make(copy, kPlan));
    EXPECT_TRUE(Findings(copy).empty());
    const testing::Run ok = copy.Check();
    EXPECT_EQ(ok.status, 0) << ok.err;
    // Unfinishable: status 2, one line a finding, each naming the level file.
    ASSERT_TRUE(Make(copy, Replaced(kPlan, R"("UnlockSoldiers": 2})", R"("UnlockSoldiers": 25})")));
    const testing::Run bad = copy.Check();
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(testing::IsOneLineNamingAFile(bad.err)) << bad.err;
}

// Removing one tile shifts the tile counter of every later tile: --against names each key that
// moves and each one that goes, by the cell its plot stands on.
TEST(LevelCheck, AgainstTheOldLevelNamesTheKeysAnEditRenames) {
    LevelCopy before, after;
    ASSERT_TRUE(Make(before, kPlan));
    ASSERT_TRUE(Make(after, Replaced(kPlan, R"(["n n s n", "n M n n")", R"(["n n s .", "n M n n")")));
    Scene a, b;
    LevelLoad was = before.Load(a), is = after.Load(b);
    ASSERT_TRUE(was.ok()) << was.error;
    ASSERT_TRUE(is.ok()) << is.error;
    const std::vector<std::string> changes = CompareLevelKeys(*was.game, *is.game);
    std::string all;
    for (const std::string& c : changes) all += c + "\n";
    // The dropped plot (island 1's top row, column 8 of the map): its three keys.
    int dropped = 0, renamed = 0;
    for (const std::string& c : changes) {
        dropped += c.rfind("dropped ", 0) == 0;
        renamed += c.rfind("renamed ", 0) == 0;
    }
    EXPECT_EQ(dropped, 3) << all;
    EXPECT_GT(renamed, 0) << all;
    EXPECT_NE(all.find("renamed ObjectTest0132 -> ObjectTest0131 (plot ObjectTest0132 (island 2"),
              std::string::npos)
        << all;
    EXPECT_EQ(all.find("added"), std::string::npos) << all;
    EXPECT_TRUE(CompareLevelKeys(*was.game, *was.game).empty());
}

// Every key a whole game of the second level stores is one `level keys` lists.
TEST(LevelKeysOfALevel, ListEveryKeyAWholeGameStores) {
    testing::TempDir dir;
    const std::string level = BRIDGEHEAD_CONTENT_DIR "/levels/isles";
    ASSERT_EQ(testing::Shell(BRIDGEHEAD_BINARY " autopilot --level " + level + " --until all --save " +
                             dir.File("save.db") + " >/dev/null"),
              0);
    Scene scene;
    LevelLoad load = LoadLevel(scene, DefaultContentDir(), level);
    ASSERT_TRUE(load.ok()) << load.error;
    std::set<std::string> listed;
    for (const LevelKey& k : LevelKeys(*load.game)) listed.insert(k.Key);
    StoreError e;
    auto store = Store::Open(dir.File("save.db"), e);
    ASSERT_TRUE(store);
    size_t stored = 0;
    for (const StoreEntry& entry : store->Entries()) {
        ++stored;
        EXPECT_TRUE(listed.count(entry.key)) << entry.key << " is stored but not listed";
    }
    EXPECT_GT(stored, 100u);
}

}  // namespace
}  // namespace bh
