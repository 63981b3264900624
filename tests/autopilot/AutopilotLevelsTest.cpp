// The autopilot on the second level the game ships, and on it with a stronger rival; comparing
// the two reports.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autopilot/Autopilot.h"
#include "autopilot/Report.h"
#include "support/TempDir.h"
#include "world/LevelCopy.h"

namespace bh {
namespace {

const std::string kIsles = BRIDGEHEAD_CONTENT_DIR "/levels/isles";

int Autopilot(const std::string& args, const testing::TempDir& dir, std::string& out, std::string& err) {
    const int status = testing::Shell(BRIDGEHEAD_BINARY " autopilot " + args + " >" + dir.File("out.txt") +
                                      " 2>" + dir.File("err.txt"));
    out = testing::ReadFile(dir.File("out.txt"));
    err = testing::ReadFile(dir.File("err.txt"));
    return status;
}

// The isles level as its description makes it, the rival of island 2 selling soldiers at 30, and
// the two balance reports side by side.
TEST(AutopilotOnTheIslesLevel, TakesEveryIslandAlsoAgainstAStrongerRivalAndComparesTheReports) {
    testing::TempDir dir;
    std::string out, err;
    ASSERT_EQ(Autopilot("--level " + kIsles + " --until all --runs 8 --jobs 4 --report " + dir.File("a.json"),
                        dir, out, err),
              0)
        << err;
    const std::string plan = testing::ReadFile(kIsles + "/plan.json");
    const size_t price = plan.find("\"SoldierPrice\": 100");
    ASSERT_NE(price, std::string::npos);
    std::string strong = plan;
    strong.replace(price, 19, "\"SoldierPrice\": 30");
    testing::WriteFile(dir.File("plan.json"), strong);
    ASSERT_EQ(testing::Shell("python3 " BRIDGEHEAD_CONTENT_DIR "/../tools/make_level.py " +
                             dir.File("plan.json") + " --out " + dir.File("strong") + " >/dev/null"),
              0);
    ASSERT_EQ(Autopilot("--level " + dir.File("strong") + " --until all --runs 8 --jobs 4 --report " +
                            dir.File("b.json") + " --csv " + dir.File("b.csv"),
                        dir, out, err),
              0)
        << err;
    // Every seed took both islands: none stalled.
    EXPECT_NE(out.find("\n1       8     0 "), std::string::npos) << out;
    EXPECT_NE(out.find("\n2       8     0 "), std::string::npos) << out;
    const std::string csv = testing::ReadFile(dir.File("b.csv"));
    EXPECT_EQ(csv.rfind("seed,status,island,taken,duration,", 0), 0u) << csv;
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 8 * 2) << csv;

    ASSERT_EQ(Autopilot("compare " + dir.File("a.json") + " " + dir.File("b.json"), dir, out, err), 0) << err;
    EXPECT_NE(out.find("island  A"), std::string::npos) << out;
    for (const char* row : {"\n1       ", "\n2       "}) {
        const size_t at = out.find(row);
        ASSERT_NE(at, std::string::npos) << out;
        const std::string line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
        EXPECT_EQ(std::count(line.begin(), line.end(), '['), 2) << line;  // both sides' quartiles
        EXPECT_NE(line.find("8/8"), std::string::npos) << line;
        EXPECT_TRUE(line.back() != '-') << line;  // the difference of the medians
    }
    EXPECT_EQ(Autopilot("compare " + dir.File("a.json") + " " + dir.File("b.csv"), dir, out, err), 2);
    EXPECT_NE(err.find(dir.File("b.csv") + ": not a report"), std::string::npos) << err;
}

// Island 1's rival buys its plots where its order puts them, apart from the way and each other
// (bottom right, past water), and sells soldiers at 30: once the island is his, its unfinished
// sites are his too, with plots for sale all round them. The autopilot buys its way to them
// instead of walking at them for ever ("no way from ... to ...": 3 of these 8 seeds stopped so).
TEST(AutopilotOnTheIslesLevel, BuildsTheSitesAConqueredRivalLeftAmongPlotsForSale) {
    testing::TempDir dir;
    std::string plan = testing::ReadFile(kIsles + "/plan.json");
    const size_t boss = plan.find("{\"Type\": \"Boss\""), rival = plan.find("{\"Type\": \"Competitor\"");
    ASSERT_TRUE(boss != std::string::npos && rival != std::string::npos);
    plan.replace(boss, rival - boss, R"({"Type": "Competitor",
   "Plan": ["n n t n n",
            "s n M n s",
            "N S @ n n",
            "n B . t t",
            ". . . t t"],
   "LimiteGround": 4, "LimiteBuilding": 2, "CapacityTowers": 5, "SoldierPrice": 30,
   "MinPriceNormalGround": 40, "MaxPriceNormalGround": 100,
   "MinPriceStoneGround": 50, "MaxPriceStoneGround": 90,
   "MinPriceTowerGround": 60, "MaxPriceTowerGround": 120},
  )");
    const std::string bridge = "{\"UnlockTowers\": 1, \"UnlockGrounds\": 3, \"UnlockSoldiers\": 2}";
    const size_t first = plan.find(bridge);
    ASSERT_NE(first, std::string::npos);
    plan.replace(first, bridge.size(), "{\"UnlockTowers\": 1, \"UnlockGrounds\": 3, \"UnlockSoldiers\": 4}");
    testing::WriteFile(dir.File("plan.json"), plan);
    ASSERT_EQ(testing::Shell("python3 " BRIDGEHEAD_CONTENT_DIR "/../tools/make_level.py " +
                             dir.File("plan.json") + " --out " + dir.File("apart") + " >/dev/null"),
              0);
    std::string out, err;
    EXPECT_EQ(Autopilot("--level " + dir.File("apart") + " --until all --runs 8 --jobs 4", dir, out, err), 0)
        << err;
    EXPECT_NE(out.find("\n1       8     0 "), std::string::npos) << out;
    EXPECT_NE(out.find("\n2       8     0 "), std::string::npos) << out;
}

// The home island's one free stone field lies behind a plot for sale, and he starts with no money:
// nothing can move, and the run's last line names both tiles as `level check` does.
TEST(AutopilotOnAnUnwinnableLevel, NamesTheStoneFieldItHasNoWayTo) {
    testing::TempDir dir;
    std::string plan = testing::ReadFile(kIsles + "/plan.json");
    const size_t from = plan.find("\"Plan\": [");
    ASSERT_NE(from, std::string::npos);
    plan.replace(from, plan.find(']', from) + 1 - from,
                 R"("Plan": ["n . n s n n", ". . n M t n", "N S n @ N t", "n n n B s n", "t n n n n n"])");
    testing::WriteFile(dir.File("plan.json"), plan);
    ASSERT_EQ(testing::Shell("python3 " BRIDGEHEAD_CONTENT_DIR "/../tools/make_level.py " +
                             dir.File("plan.json") + " --out " + dir.File("cut") + " >/dev/null"),
              0);
    std::string out, err;
    EXPECT_EQ(Autopilot("--level " + dir.File("cut") + " --stall 30", dir, out, err), 1) << err;
    EXPECT_NE(
        err.find("the last step: gather bricks (no way from tile ObjectIsles0137 (Plot Normal Free, "
                 "column 3, row 2 of the map) of island 0 to his stone field tile ObjectIsles0135 (Plot "
                 "Stone Free, column 1, row 2 of the map) of island 0)"),
        std::string::npos)
        << err;
}

// A seed that stopped on an island counts as stalled there, not as a figure: the spread of the
// island is that of the seeds that took it.
TEST(AutopilotRunsTable, CountsStalledSeedsApart) {
    std::vector<RunReport> runs(3);
    for (size_t k = 0; k < runs.size(); ++k) {
        runs[k].seed = k;
        IslandReport r;
        r.island = 1;
        r.moneySpent = 500;
        if (k < 2) r.wonAt = 100.0 * static_cast<double>(k + 1);  // 1:40 and 3:20
        runs[k].islands = {r};
    }
    runs[2].status = 1;
    runs[2].message = "no progress";
    std::ostringstream table, json;
    WriteRunsTable(runs, table);
    EXPECT_NE(table.str().find("\n1       2     1        2:30 [2:05..2:55]"), std::string::npos)
        << table.str();
    EXPECT_NE(table.str().find("seed 2 stopped: no progress"), std::string::npos) << table.str();
    WriteRunsJson(runs, json);
    EXPECT_NE(json.str().find(
                  "{\"island\": 1, \"duration\": {\"median\": 150, \"q1\": 125, \"q3\": 175, \"min\": 100"),
              std::string::npos)
        << json.str();
    EXPECT_NE(json.str().find("\"taken\": 2, \"stalled\": 1}"), std::string::npos) << json.str();
}

}  // namespace
}  // namespace bh
