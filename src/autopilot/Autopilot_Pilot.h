// The autopilot's pilot, shared by the files of its run (Autopilot.cpp and Autopilot_*.cpp);
// nothing outside src/autopilot includes it.
//
// Sections: the map | the plan | the pilot

#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Session.h"
#include "platform/app/SessionHost.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "autopilot/Autopilot.h"
#include "economy/Character.h"
#include "economy/Ground.h"
#include "world/MainGame.h"

namespace bh::autopilot {

// ============================== the map ==============================

// The level is a grid of square tiles: plots, and the bridges between islands.
constexpr float kTile = 8.0f;
// How close to the edge of a plot for sale the commander may walk: his body (0.5 across the
// middle) must stay out of its frame, which starts 0.3 past the edge.
constexpr float kEdge = kTile * 0.5f - 0.9f;
// Wars lost in a row for one island before the autopilot gives up on it.
constexpr int kWarsToTry = 3;

struct Tile {
    Vec3 at;
    int cx = 0, cz = 0;
    int island = -1;  // a plot: its island
    int bridge = -1;  // a bridge tile: the bridge's index
    Handle<Ground> ground;
    Handle<GameObject> object;
};

struct Key2 {
    int x, z;
    bool operator<(const Key2& o) const { return x != o.x ? x < o.x : z < o.z; }
};

// ============================== the plan ==============================

enum class Step {
    None,
    Gather,
    Sell,
    BuyPlot,
    BuildTower,
    BuySoldiers,
    BuildBridge,
    War,
    FreePrisoners,
    TakeTable,
    RewardModel,
    Done
};

inline const char* StepName(Step s) {
    switch (s) {
        case Step::None:
            return "none";
        case Step::Gather:
            return "gather bricks";
        case Step::Sell:
            return "sell bricks";
        case Step::BuyPlot:
            return "buy a plot";
        case Step::BuildTower:
            return "build a tower";
        case Step::BuySoldiers:
            return "buy soldiers";
        case Step::BuildBridge:
            return "build the bridge";
        case Step::War:
            return "fight the war";
        case Step::FreePrisoners:
            return "free the prisoners";
        case Step::TakeTable:
            return "take the brick table's bricks";
        case Step::RewardModel:
            return "knock a reward model down";
        case Step::Done:
            return "done";
    }
    return "?";
}

// What the island's owner fights with: a rival its stored soldiers, a boss its health (every
// soldier it kills costs it one, and a replayed war meets it whole again).
int Defenders(const LevelGenerator& level, const Store& s, size_t island);
// The escape row a war against `island` will play if won (its "Escape Scenario", 0 when the level
// lacks its craft); -1 for an island that is not a rival's.
int EscapeOfWar(const LevelGenerator& level, const Store& s, const Scene& scene, size_t island);

class Pilot {
  public:
    Pilot(HeadlessSession& session, const AutopilotSettings& settings, RunReport& report)
        : session_(session), host_(session), settings_(settings), report_(report) {}

    bool SetUp(std::string& why);
    void Run();

  private:
    // ---- the map ----
    Store& store() { return *session_.scene().FindService<Store>(); }
    int TileIndexAt(Vec3 p) const;
    int CellIndex(int cx, int cz) const;
    // A tile as level check names it: "tile ObjectWorld0112 (Plot Tower, island 1, column 7, row 3
    // of the map)"; "no tile" off the land.
    std::string TileName(int tile) const;
    bool Owned(const Tile& t);
    bool Walkable(int tile, int goal);
    float Cost(int tile);
    // Dijkstra over the grid from `from` until `goal`: `step` prices entering a tile, nothing where
    // he cannot go. Returns each tile's predecessor (-1: none).
    std::vector<int> Search(int from, int goal, const std::function<std::optional<int64_t>(int)>& step);
    std::vector<int> PathTo(int from, int goal);
    // Dijkstra over plots: the cheapest way, in money, from what he can walk on to `goal`;
    // the plots for sale on the way (goal included). Plots in `bought` count as his.
    std::optional<std::vector<int>> CheapestWay(int goal, const std::vector<char>& bought, int& price);

    // ---- walking ----
    enum class Walk { Moving, Arrived, NoPath };
    Walk WalkTo(Vec3 point, int goalTile, float radius);
    // Walks to `point` and stays there while `measure` (what the thing there changes: his bricks,
    // a panel shown) moves. A thing that took him in when he had nothing to give or buy waits for
    // him to come in again: when `measure` stands still for a while he steps out and back in.
    Walk StandIn(Vec3 point, int tile, float radius, int measure);
    bool PointClear(Vec3 p, const std::vector<char>& allowed) const;
    bool SegmentClear(Vec3 a, Vec3 b, const std::vector<char>& allowed) const;
    Vec3 Me();

    // ---- the plan ----
    struct Plan {
        int launch = -1;                          // the island the next bridge starts from
        int towers = 0, plots = 0, soldiers = 0;  // the bridge's counts now
        int desiredSoldiers = 0;
        int rivalSoldiers = 0;
        std::vector<int> buy;   // plots to buy, in the order to buy them
        std::string shortfall;  // what cannot be had
    };
    Plan MakePlan();
    void Decide();
    int Price(const Tile& t);
    // The bricks he must bring to finish a site: those still to lay and one more, since the
    // finishing step (which lays none) is only taken while he carries one. 0 once it stands.
    int SiteBricksNeeded(GameObject* site, const std::string& name);
    int Capacity() const;

    // ---- the steps ----
    void DoStep();
    bool StepGather();
    bool StepSell();
    bool StepBuyPlot();
    bool StepBuild();
    bool StepBuySoldiers();
    // A reward model on his land still waits: its tile, or -1.
    int WaitingRewardModel();
    bool StepRewardModel();
    int NearestMarket();
    GameObject* NearestStone(int& tile);
    // A prison of his still holding its prisoners, with a way to its door; its plot's tile.
    GameObject* PrisonToOpen(int& tile);
    // His brick table with bricks on it that he can walk to; its plot's tile.
    GameObject* TableWithBricks(int& tile);
    // Bricks to have: from a table of his that holds some, else from the stones.
    void GatherOrTable(int target);
    bool StepFreePrisoners();
    bool StepTakeTable();

    // ---- the record ----
    void Record();
    IslandReport& Current();
    void Finish(int status, const std::string& message);

    HeadlessSession& session_;
    SessionHost host_;
    const AutopilotSettings& settings_;
    RunReport& report_;
    MainGame* game_ = nullptr;
    Handle<Character> player_;

    std::vector<Tile> tiles_;
    std::map<Key2, int> cells_;
    Vec3 origin_;

    // The step under way and what it aims at.
    Step step_ = Step::None;
    int stepTile_ = -1;
    Handle<GameObject> stepObject_;
    int stepTarget_ = 0;  // money to reach (sell), soldiers to reach (buy soldiers)
    double stepStarted_ = 0;
    std::string goal_;  // what the plan is after, for the stall message
    Plan plan_;
    int extraSoldiers_ = 1;  // soldiers beyond the rival's, more after each war lost
    int soldierPrice_ = 100;
    std::vector<int> path_;
    int pathGoal_ = -1;
    int standMeasure_ = 0;
    double standSince_ = -1;  // game time the measure last moved while he stood there
    std::optional<Vec3> stepOut_;
    double pathAt_ = -1;

    // The record.
    double time_ = 0;
    double lastProgress_ = 0;
    int money_ = 0, bricks_ = 0, soldiers_ = 0;
    int colonized_ = 0;
    bool atWar_ = false;
    double nextSample_ = 0;
    int framesToCount_ = 0;
    bool done_ = false;
    std::string warLabels_;
    std::optional<double> builtSince_;
};

}  // namespace bh::autopilot
