// The autopilot's run: the map it walks, the plan, the steps it takes with the stick and the
// buttons, the watchdog, and the record kept for the report.
//
// Sections: the map | walking | the plan | the steps | the record | the run

#include "autopilot/Autopilot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <ostream>
#include <queue>
#include <sstream>

#include "platform/app/Scenario.h"
#include "platform/app/Session.h"
#include "platform/app/SessionHost.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"
#include "platform/ui/UiService.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "game/LevelGenerator.h"
#include "game/SaveKeys.h"
#include "tutorial/TutorialSwitch.h"
#include "war/Bridge.h"
#include "war/Building.h"
#include "world/GameHooks.h"
#include "world/MainGame.h"

namespace bh {

namespace {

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

enum class Step { None, Gather, Sell, BuyPlot, BuildTower, BuySoldiers, BuildBridge, War, Done };

const char* StepName(Step s) {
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
        case Step::Done:
            return "done";
    }
    return "?";
}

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
    int NearestMarket();
    GameObject* NearestStone(int& tile);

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

// ============================== the map ==============================

bool Pilot::SetUp(std::string& why) {
    Scene& scene = session_.scene();
    game_ = scene.FindObjectOfType<MainGame>(true);
    if (!game_ || game_->LevelGenerators.empty()) {
        why = "the level has no game controller";
        return false;
    }
    player_ = game_->PrincipalCharacter;
    if (!player_) {
        why = "the level has no player's commander";
        return false;
    }
    const LevelGenerator& level = game_->Level();
    for (size_t i = 0; i < level.Islands.size(); ++i) {
        auto* island = level.Islands[i] ? level.Islands[i]->GetComponent<Island>() : nullptr;
        if (!island) continue;
        for (const Handle<Ground>& g : island->ListGrounds) {
            if (!g) continue;
            Tile t;
            t.at = g->gameObject().transform().position();
            t.island = static_cast<int>(i);
            t.ground = g;
            t.object = &g->gameObject();
            tiles_.push_back(t);
        }
    }
    for (size_t b = 0; b < level.Bridge.size(); ++b) {
        if (!level.Bridge[b]) continue;
        Tile t;
        t.at = level.Bridge[b]->transform().position();
        t.bridge = static_cast<int>(b);
        t.object = level.Bridge[b];
        tiles_.push_back(t);
    }
    if (tiles_.empty()) {
        why = "the level has no plots";
        return false;
    }
    origin_ = tiles_.front().at;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        Tile& t = tiles_[i];
        t.cx = static_cast<int>(std::lround((t.at.x - origin_.x) / kTile));
        t.cz = static_cast<int>(std::lround((t.at.z - origin_.z) / kTile));
        cells_[{t.cx, t.cz}] = static_cast<int>(i);
    }
    money_ = store().GetInt(SaveKeys::Money);
    bricks_ = store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
    soldiers_ = store().GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    report_.startMoney = money_;
    report_.startSoldiers = soldiers_;
    return true;
}

int Pilot::CellIndex(int cx, int cz) const {
    auto it = cells_.find({cx, cz});
    return it == cells_.end() ? -1 : it->second;
}

int Pilot::TileIndexAt(Vec3 p) const {
    return CellIndex(static_cast<int>(std::lround((p.x - origin_.x) / kTile)),
                     static_cast<int>(std::lround((p.z - origin_.z) / kTile)));
}

bool Pilot::Owned(const Tile& t) {
    if (t.bridge >= 0) return false;
    return store().GetString(SaveKeys::GroundState(t.ground ? t.ground->Name : std::string())) ==
           SaveFlags::Unlocked;
}

// A plot he may cross without paying for it, or a finished bridge; the goal always.
bool Pilot::Walkable(int i, int goal) {
    if (i == goal) return true;
    const Tile& t = tiles_[static_cast<size_t>(i)];
    if (t.bridge >= 0) {
        auto* bridge = t.object ? t.object->GetComponent<Bridge>() : nullptr;
        return bridge && store().GetString(SaveKeys::StatusBuilding(bridge->Name)) == SaveFlags::Complete;
    }
    return t.ground && Owned(t);
}

// Crossing a market sells the bricks he carries, crossing a stone field stops him at each stone
// and crossing a tower's site lays bricks: he goes round them when he can.
float Pilot::Cost(int i) {
    const Tile& t = tiles_[static_cast<size_t>(i)];
    if (!t.ground) return 1;
    switch (t.ground->Types) {
        case Ground::Type::Market:
            return 12;
        case Ground::Type::Stone:
            return 3;
        case Ground::Type::Tower:
            return 2;
        default:
            return 1;
    }
}

std::vector<int> Pilot::Search(int from, int goal, const std::function<std::optional<int64_t>(int)>& step) {
    const size_t n = tiles_.size();
    std::vector<int64_t> dist(n, INT64_MAX);
    std::vector<int> prev(n, -1);
    if (from < 0 || goal < 0) return prev;
    using Entry = std::pair<int64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[static_cast<size_t>(from)] = 0;
    open.push({0, from});
    const int dx[] = {1, -1, 0, 0}, dz[] = {0, 0, 1, -1};
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        if (d > dist[static_cast<size_t>(i)]) continue;
        if (i == goal) break;
        const Tile& t = tiles_[static_cast<size_t>(i)];
        for (int k = 0; k < 4; ++k) {
            int j = CellIndex(t.cx + dx[k], t.cz + dz[k]);
            if (j < 0) continue;
            std::optional<int64_t> cost = step(j);
            if (!cost) continue;
            const int64_t nd = d + *cost;
            if (nd < dist[static_cast<size_t>(j)]) {
                dist[static_cast<size_t>(j)] = nd;
                prev[static_cast<size_t>(j)] = i;
                open.push({nd, j});
            }
        }
    }
    return prev;
}

std::vector<int> Pilot::PathTo(int from, int goal) {
    std::vector<int> prev = Search(from, goal, [&](int j) -> std::optional<int64_t> {
        if (!Walkable(j, goal)) return std::nullopt;
        return static_cast<int64_t>(Cost(j) * 16);
    });
    if (from < 0 || goal < 0 || (goal != from && prev[static_cast<size_t>(goal)] < 0)) return {};
    std::vector<int> path;
    for (int i = goal; i >= 0; i = prev[static_cast<size_t>(i)]) path.push_back(i);
    std::reverse(path.begin(), path.end());
    return path;
}

std::optional<std::vector<int>> Pilot::CheapestWay(int goal, const std::vector<char>& bought, int& price) {
    const int from = TileIndexAt(Me());
    std::vector<int> prev = Search(from, goal, [&](int j) -> std::optional<int64_t> {
        const Tile& u = tiles_[static_cast<size_t>(j)];
        int64_t money;
        if (bought[static_cast<size_t>(j)] || Walkable(j, -1))
            money = 0;
        else if (u.ground && u.island == plan_.launch && !Owned(u))
            money = Price(u);
        else if (j == goal)
            money = 0;  // a bridge's site
        else
            return std::nullopt;
        // Ties go to the shorter way.
        return money * 64 + 1;
    });
    if (from < 0 || (goal != from && prev[static_cast<size_t>(goal)] < 0)) return std::nullopt;
    std::vector<int> forSale;
    price = 0;
    for (int i = goal; i >= 0; i = prev[static_cast<size_t>(i)]) {
        const Tile& t = tiles_[static_cast<size_t>(i)];
        if (t.ground && !bought[static_cast<size_t>(i)] && !Owned(t)) {
            forSale.push_back(i);
            price += Price(t);
        }
    }
    // Nearest first: each one borders what he holds when its turn comes.
    std::reverse(forSale.begin(), forSale.end());
    return forSale;
}

// ============================== walking ==============================

Vec3 Pilot::Me() {
    Character* c = player_.Get();
    return c ? c->transform().position() : Vec3{};
}

bool Pilot::PointClear(Vec3 p, const std::vector<char>& allowed) const {
    int i = TileIndexAt(p);
    if (i < 0 || !allowed[static_cast<size_t>(i)]) return false;
    const Tile& t = tiles_[static_cast<size_t>(i)];
    const float dx = p.x - t.at.x, dz = p.z - t.at.z;
    auto ok = [&](int ox, int oz) {
        int j = CellIndex(t.cx + ox, t.cz + oz);
        // Water does no harm: the land's edge holds him.
        return j < 0 ? true : allowed[static_cast<size_t>(j)] != 0;
    };
    const int sx = dx > kEdge ? 1 : dx < -kEdge ? -1 : 0;
    const int sz = dz > kEdge ? 1 : dz < -kEdge ? -1 : 0;
    if (sx && !ok(sx, 0)) return false;
    if (sz && !ok(0, sz)) return false;
    if (sx && sz && !ok(sx, sz)) return false;
    return true;
}

bool Pilot::SegmentClear(Vec3 a, Vec3 b, const std::vector<char>& allowed) const {
    const float len = PlanarDistance(a, b);
    const int n = std::max(1, static_cast<int>(std::ceil(len / 0.4f)));
    for (int i = 0; i <= n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n);
        if (!PointClear(a + (b - a) * f, allowed)) return false;
    }
    return true;
}

Pilot::Walk Pilot::WalkTo(Vec3 point, int goalTile, float radius) {
    const Vec3 me = Me();
    if (PlanarDistance(me, point) <= radius) {
        host_.SetStick(0, 0);
        return Walk::Arrived;
    }
    const int from = TileIndexAt(me);
    if (goalTile != pathGoal_ || time_ - pathAt_ > 0.5 || path_.empty() || path_.front() != from) {
        path_ = PathTo(from, goalTile);
        pathGoal_ = goalTile;
        pathAt_ = time_;
    }
    if (path_.empty()) {
        host_.SetStick(0, 0);
        if (settings_.trace)
            std::cerr << "autopilot " << static_cast<int>(time_) << "s: no way from tile " << from
                      << " to tile " << goalTile << "\n";
        return Walk::NoPath;
    }
    std::vector<char> allowed(tiles_.size(), 0);
    for (int i : path_) allowed[static_cast<size_t>(i)] = 1;
    // The furthest point of the way he can walk to in a straight line; else his own plot's middle.
    Vec3 aim = tiles_[static_cast<size_t>(path_.front())].at;
    if (SegmentClear(me, point, allowed)) {
        aim = point;
    } else {
        for (size_t k = path_.size(); k-- > 1;) {
            Vec3 c = tiles_[static_cast<size_t>(path_[k])].at;
            if (SegmentClear(me, c, allowed)) {
                aim = c;
                break;
            }
        }
    }
    // Along the walkable surface to that point: where land meets a bridge's deck the straight
    // line may run off it.
    switch (host_.SteerTo(aim, 0.05f)) {
        case ScenarioHost::GotoState::Moving:
            return Walk::Moving;
        case ScenarioHost::GotoState::Arrived:
            if (host_.SteerTo(point, radius) == ScenarioHost::GotoState::Arrived) {
                host_.SetStick(0, 0);
                return Walk::Arrived;
            }
            return Walk::Moving;
        default:
            break;
    }
    // Off the walkable surface's reach: straight at it, the land's edge holds him.
    Vec3 d{aim.x - me.x, 0, aim.z - me.z};
    const float len = std::hypot(d.x, d.z);
    if (len < 1e-4f) {
        host_.SetStick(0, 0);
        return Walk::Arrived;
    }
    host_.SetStick(d.x / len, d.z / len);
    return Walk::Moving;
}

Pilot::Walk Pilot::StandIn(Vec3 point, int tile, float radius, int measure) {
    if (stepOut_) {
        if (PlanarDistance(Me(), *stepOut_) > 0.3f && time_ - standSince_ < 2.0) {
            WalkTo(*stepOut_, tile, 0.3f);
            return Walk::Moving;
        }
        stepOut_.reset();
        standSince_ = -1;
    }
    Walk w = WalkTo(point, tile, radius);
    if (w != Walk::Arrived) {
        standSince_ = -1;
        return w;
    }
    if (standSince_ < 0 || measure != standMeasure_) {
        standSince_ = time_;
        standMeasure_ = measure;
        return w;
    }
    if (time_ - standSince_ > 1.5) {
        // Out of its trigger, on his own ground, and back.
        std::vector<char> allowed(tiles_.size(), 0);
        for (size_t i = 0; i < tiles_.size(); ++i)
            allowed[i] = static_cast<int>(i) == tile || Walkable(static_cast<int>(i), -1);
        for (Vec3 d : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
            const Vec3 out = point + d * 3.0f;
            if (PointClear(out, allowed)) {
                stepOut_ = out;
                standSince_ = time_;
                break;
            }
        }
    }
    return w;
}

// ============================== the plan ==============================

int Pilot::Price(const Tile& t) {
    return t.ground ? std::max(0, store().GetInt(SaveKeys::GroundPrice(t.ground->Name))) : 0;
}

int Pilot::SiteBricksNeeded(GameObject* site, const std::string& name) {
    auto* building = site ? site->GetComponent<Building>() : nullptr;
    if (!building) return 0;
    if (store().GetString(SaveKeys::StatusBuilding(name)) == SaveFlags::Complete) return 0;
    const int total = std::max(0, static_cast<int>(building->AllBricks.size()) - 1);
    // The brick that fills the site finishes it.
    return std::max(0, total - store().GetInt(SaveKeys::LengthBricksBuilding(name)));
}

int Pilot::Capacity() const {
    Character* c = player_.Get();
    return c ? std::max(1, c->CapacityTowers) : 10;
}

// What the island's owner fights with: a rival its stored soldiers, a boss its health (every
// soldier it kills costs it one, and a replayed war meets it whole again).
static int Defenders(const LevelGenerator& level, const Store& s, size_t island) {
    if (island < level.TypeCharacters.size() &&
        level.TypeCharacters[island] == LevelGenerator::TypeCharacter::Boss &&
        island < level.Bosses_Health.size())
        return level.Bosses_Health[island];
    return s.GetInt(
        SaveKeys::LengthSoldiers(SaveKeys::CompetitorsName(level.NameWorld, static_cast<int>(island))));
}

Pilot::Plan Pilot::MakePlan() {
    Plan p;
    const LevelGenerator& level = game_->Level();
    Store& s = store();
    for (size_t i = 0; i + 1 < level.Islands.size(); ++i) {
        if (s.GetString(SaveKeys::IslandState(IslandNameOf(level, i + 1))) != SaveFlags::WasColonized) {
            p.launch = static_cast<int>(i);
            break;
        }
    }
    plan_.launch = p.launch;
    if (p.launch < 0 || static_cast<size_t>(p.launch) >= level.Bridge.size()) return p;
    const size_t b = static_cast<size_t>(p.launch);
    const int T = level.UnlockTowers[b], G = level.UnlockGrounds[b], S = level.UnlockSoldiers[b];
    // The bridge's counts, as the bridge makes them: finished towers and bought plots of its
    // island, and all his soldiers.
    int towerPlots = 0, finishedEverywhere = 0;
    std::vector<char> bought(tiles_.size(), 0);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || !Owned(t)) continue;
        const bool mine = s.GetString(SaveKeys::GroundOwner(t.ground->Name)) == SaveKeys::Principal;
        const bool tower = t.ground->Types == Ground::Type::Tower;
        const bool finished =
            tower && s.GetString(SaveKeys::StatusBuilding(t.ground->Name)) == SaveFlags::Complete;
        if (finished && mine) ++finishedEverywhere;
        if (t.island != p.launch) continue;
        if (tower) ++towerPlots;
        if (finished) ++p.towers;
        if (!t.ground->Free) ++p.plots;
    }
    p.soldiers = s.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    p.rivalSoldiers = Defenders(level, s, b + 1);
    p.desiredSoldiers = std::max(S, p.rivalSoldiers + extraSoldiers_);

    // What to buy: the way to the bridge, the towers, room for the soldiers, then the plots.
    auto add = [&](const std::vector<int>& way) {
        for (int i : way)
            if (!bought[static_cast<size_t>(i)]) {
                bought[static_cast<size_t>(i)] = 1;
                p.buy.push_back(i);
            }
    };
    auto cheapest = [&](auto&& wanted) -> bool {
        std::optional<std::vector<int>> best;
        int bestPrice = 0;
        for (size_t i = 0; i < tiles_.size(); ++i) {
            const Tile& t = tiles_[i];
            if (!t.ground || t.island != p.launch || bought[i] || Owned(t) || t.ground->Free || !wanted(t))
                continue;
            int price = 0;
            auto way = CheapestWay(static_cast<int>(i), bought, price);
            if (way && (!best || price < bestPrice)) best = std::move(way), bestPrice = price;
        }
        if (!best) return false;
        add(*best);
        return true;
    };
    int bridgeTile = -1;
    for (size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i].bridge == p.launch) bridgeTile = static_cast<int>(i);
    if (bridgeTile >= 0) {
        int price = 0;
        if (auto way = CheapestWay(bridgeTile, bought, price))
            add(*way);
        else
            p.shortfall = "no way to the bridge";
    }
    auto plannedTowers = [&] {
        int n = towerPlots;
        for (int i : p.buy)
            if (tiles_[static_cast<size_t>(i)].ground->Types == Ground::Type::Tower) ++n;
        return n;
    };
    auto isTower = [](const Tile& t) { return t.ground->Types == Ground::Type::Tower; };
    while (plannedTowers() < T)
        if (!cheapest(isTower)) {
            p.shortfall = "the towers target of " + std::to_string(T) + " (only " +
                          std::to_string(plannedTowers()) + " tower plots to be had on Island " +
                          std::to_string(p.launch) + ")";
            break;
        }
    // Room for the soldiers: each finished tower of his holds Capacity().
    auto room = [&] { return (finishedEverywhere + plannedTowers() - p.towers) * Capacity(); };
    while (room() < p.desiredSoldiers && cheapest(isTower)) {
    }
    if (room() < S && p.shortfall.empty())
        p.shortfall = "the soldiers target of " + std::to_string(S) + " (room for " + std::to_string(room()) +
                      " in the towers to be had)";
    else if (room() <= p.rivalSoldiers && p.shortfall.empty())
        p.shortfall = "more soldiers than the rival's " + std::to_string(p.rivalSoldiers) + " (room for " +
                      std::to_string(room()) + " in the towers to be had)";
    p.desiredSoldiers = std::min(p.desiredSoldiers, std::max(S, room()));
    auto plannedPlots = [&] { return p.plots + static_cast<int>(p.buy.size()); };
    while (plannedPlots() < G)
        if (!cheapest([](const Tile&) { return true; })) {
            if (p.shortfall.empty())
                p.shortfall = "the plots target of " + std::to_string(G) + " (only " +
                              std::to_string(plannedPlots()) + " plots to be had on Island " +
                              std::to_string(p.launch) + ")";
            break;
        }
    // The cheapest first, of those that border what he holds by then.
    std::vector<int> order;
    // What he can walk to now, without paying: the start of what he holds.
    std::vector<char> held(tiles_.size(), 0);
    if (int from = TileIndexAt(Me()); from >= 0) {
        std::vector<int> open{from};
        held[static_cast<size_t>(from)] = 1;
        const int dx[] = {1, -1, 0, 0}, dz[] = {0, 0, 1, -1};
        while (!open.empty()) {
            const Tile& t = tiles_[static_cast<size_t>(open.back())];
            open.pop_back();
            for (int k = 0; k < 4; ++k) {
                int j = CellIndex(t.cx + dx[k], t.cz + dz[k]);
                if (j < 0 || held[static_cast<size_t>(j)] || !Walkable(j, -1)) continue;
                held[static_cast<size_t>(j)] = 1;
                open.push_back(j);
            }
        }
    }
    std::vector<int> left = p.buy;
    auto borders = [&](int i) {
        const Tile& t = tiles_[static_cast<size_t>(i)];
        const int dx[] = {1, -1, 0, 0}, dz[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            int j = CellIndex(t.cx + dx[k], t.cz + dz[k]);
            if (j >= 0 && held[static_cast<size_t>(j)]) return true;
        }
        return false;
    };
    while (!left.empty()) {
        int pick = -1;
        for (size_t k = 0; k < left.size(); ++k)
            if (borders(left[k]) &&
                (pick < 0 || Price(tiles_[static_cast<size_t>(left[k])]) <
                                 Price(tiles_[static_cast<size_t>(left[static_cast<size_t>(pick)])])))
                pick = static_cast<int>(k);
        if (pick < 0) pick = 0;
        order.push_back(left[static_cast<size_t>(pick)]);
        held[static_cast<size_t>(left[static_cast<size_t>(pick)])] = 1;
        left.erase(left.begin() + pick);
    }
    p.buy = std::move(order);
    return p;
}

int Pilot::NearestMarket() {
    int best = -1;
    size_t bestLength = 0;
    const int from = TileIndexAt(Me());
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || t.ground->Types != Ground::Type::Market || !t.ground->Market) continue;
        if (store().GetString(SaveKeys::GroundOwner(t.ground->Name)) != SaveKeys::Principal) continue;
        auto path = PathTo(from, static_cast<int>(i));
        if (path.empty() && static_cast<int>(i) != from) continue;
        if (best < 0 || path.size() < bestLength) best = static_cast<int>(i), bestLength = path.size();
    }
    return best;
}

GameObject* Pilot::NearestStone(int& tile) {
    GameObject* best = nullptr;
    float bestLength = 0;
    const Vec3 me = Me();
    const int from = TileIndexAt(me);
    std::map<int, size_t> steps;  // path length by tile
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || t.ground->Types != Ground::Type::Stone || !Owned(t)) continue;
        if (store().GetString(SaveKeys::GroundOwner(t.ground->Name)) != SaveKeys::Principal) continue;
        for (const Handle<GameObject>& h : t.ground->AllStones) {
            GameObject* stone = h.Get();
            if (!stone || !stone->activeInHierarchy()) continue;
            auto* box = stone->GetComponent<BoxCollider>();
            auto* look = stone->GetComponent<MeshRenderer>();
            // Standing and whole: shown, and solid again.
            if (!box || !box->enabled() || (look && !look->enabled())) continue;
            if (!steps.count(static_cast<int>(i))) {
                auto path = PathTo(from, static_cast<int>(i));
                steps[static_cast<int>(i)] =
                    path.empty() && static_cast<int>(i) != from ? SIZE_MAX : path.size();
            }
            if (steps[static_cast<int>(i)] == SIZE_MAX) continue;
            float length = static_cast<float>(steps[static_cast<int>(i)]) * kTile +
                           PlanarDistance(me, stone->transform().position());
            if (!best || length < bestLength) best = stone, bestLength = length, tile = static_cast<int>(i);
        }
    }
    return best;
}

void Pilot::Decide() {
    Store& s = store();
    const LevelGenerator& level = game_->Level();
    stepObject_ = nullptr;
    stepTile_ = -1;
    stepStarted_ = time_;
    standSince_ = -1;
    stepOut_.reset();
    if (s.GetInt(SaveKeys::StartWar) == 1) {
        step_ = Step::War;
        goal_ = "fight the war for Island " + std::to_string(plan_.launch + 1);
        return;
    }
    plan_ = MakePlan();
    const Plan& p = plan_;
    const int target =
        settings_.untilIsland < 0 ? static_cast<int>(level.Islands.size()) - 1 : settings_.untilIsland;
    if (p.launch < 0 || p.launch + 1 > target) {
        step_ = Step::Done;
        return;
    }
    const size_t b = static_cast<size_t>(p.launch);
    if (!report_.islands.empty() && report_.islands.back().island == p.launch + 1 &&
        report_.islands.back().warsLost >= kWarsToTry) {
        std::ostringstream o;
        o << "lost the war for Island " << p.launch + 1 << " " << kWarsToTry << " times, the last with "
          << report_.islands.back().soldiersAtWar << " soldiers against "
          << report_.islands.back().rivalSoldiersAtWar;
        if (!p.shortfall.empty()) o << "; cannot meet " << p.shortfall;
        Finish(1, o.str());
        return;
    }
    Bridge* bridge = level.Bridge[b] ? level.Bridge[b]->GetComponent<Bridge>() : nullptr;
    if (!bridge) {
        Finish(1, "Island " + std::to_string(p.launch) + " has no bridge to the next island");
        return;
    }
    const int T = level.UnlockTowers[b], G = level.UnlockGrounds[b], S = level.UnlockSoldiers[b];
    const std::string where = "Bridge Island " + std::to_string(p.launch);
    const bool unlocked = s.GetString(SaveKeys::BridgeState(bridge->Name)) == SaveFlags::Unlocked;
    const bool built = s.GetString(SaveKeys::StatusBuilding(bridge->Name)) == SaveFlags::Complete;
    const int money = s.GetInt(SaveKeys::Money);
    const int bricks = s.GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));

    if (!built) builtSince_.reset();
    if (built) {
        // The bridge stands and no war came (the war starts as its last plank is laid): the war
        // toward that island is not in the game.
        if (!builtSince_) builtSince_ = time_;
        goal_ = "wait for the war for Island " + std::to_string(p.launch + 1) + " once " + where + " stands";
        step_ = Step::None;
        if (time_ - *builtSince_ >= 3.0) {
            const std::string why = "the war for Island " + std::to_string(p.launch + 1) +
                                    " does not start once " + where +
                                    " stands (its war is not in the game yet)";
            if (settings_.untilIsland >= 0)
                Finish(1, why);
            else
                step_ = Step::Done, report_.message = why;
        }
        return;
    }

    // Bricks the sites he is about to build need: not for sale.
    int reserve = 0;
    std::vector<int> sites;  // his unfinished tower plots on the island
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || t.island != p.launch || t.ground->Types != Ground::Type::Tower || !Owned(t))
            continue;
        int left = SiteBricksNeeded(t.ground->Building.Get(), t.ground->Name);
        if (left > 0) {
            sites.push_back(static_cast<int>(i));
            reserve += left;
        }
    }
    const int bridgeLeft = unlocked ? SiteBricksNeeded(bridge->Building.Get(), bridge->Name) : 0;
    reserve += bridgeLeft;

    // A finished tower with room.
    int roomTower = -1;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || t.ground->Types != Ground::Type::Tower || !Owned(t)) continue;
        if (s.GetString(SaveKeys::GroundOwner(t.ground->Name)) != SaveKeys::Principal) continue;
        if (s.GetString(SaveKeys::StatusBuilding(t.ground->Name)) != SaveFlags::Complete) continue;
        if (s.GetInt(SaveKeys::Capacity(t.ground->Name)) >= Capacity()) continue;
        if (PathTo(TileIndexAt(Me()), static_cast<int>(i)).empty()) continue;
        // The launch island's first: the others are further off.
        if (roomTower < 0 || t.island == p.launch) roomTower = static_cast<int>(i);
    }

    auto describe = [&] {
        std::ostringstream o;
        o << "meet the targets of " << where << " (towers " << p.towers << " of " << T << ", plots "
          << p.plots << " of " << G << ", soldiers " << p.soldiers << " of " << S << ")";
        if (!p.shortfall.empty()) o << "; cannot meet " << p.shortfall;
        return o.str();
    };
    goal_ = describe();

    // Money for the next purchase, bricks for the next site.
    int needMoney = 0;
    if (!p.buy.empty()) {
        const Tile& next = tiles_[static_cast<size_t>(p.buy.front())];
        const int price = Price(next);
        if (money >= price && price > 0) {
            step_ = Step::BuyPlot;
            stepTile_ = p.buy.front();
            return;
        }
        needMoney = price - money;
    }
    if (!sites.empty() && bricks > 0) {
        const Tile& t = tiles_[static_cast<size_t>(sites.front())];
        if (bricks >= SiteBricksNeeded(t.ground->Building.Get(), t.ground->Name) || needMoney == 0 ||
            bricks >= reserve) {
            step_ = Step::BuildTower;
            stepTile_ = sites.front();
            stepObject_ = t.ground->Building;
            return;
        }
    }
    if (p.buy.empty() && p.soldiers < p.desiredSoldiers && roomTower >= 0) {
        if (money >= soldierPrice_) {
            step_ = Step::BuySoldiers;
            stepTile_ = roomTower;
            stepTarget_ = p.desiredSoldiers;
            return;
        }
        needMoney = soldierPrice_ - money;
    }
    if (unlocked && !built && p.buy.empty() && sites.empty() &&
        (p.soldiers >= p.desiredSoldiers || roomTower < 0)) {
        goal_ = "build " + where + " (" + std::to_string(bridgeLeft) + " bricks to bring)";
        if (bricks >= bridgeLeft || (bricks > 0 && bricks >= bridgeLeft)) {
            step_ = Step::BuildBridge;
            for (size_t i = 0; i < tiles_.size(); ++i)
                if (tiles_[i].bridge == p.launch) stepTile_ = static_cast<int>(i);
            stepObject_ = bridge->Building;
            return;
        }
    }
    if (needMoney > 0) {
        if (bricks - reserve >= needMoney) {
            step_ = Step::Sell;
            stepTarget_ = money + needMoney;
            stepTile_ = NearestMarket();
            return;
        }
        step_ = Step::Gather;
        stepTarget_ = reserve + needMoney;
        return;
    }
    if (bricks < reserve) {
        step_ = Step::Gather;
        stepTarget_ = reserve;
        return;
    }
    // Nothing left to do for this bridge: its targets cannot be met (or the war is on its way).
    step_ = Step::None;
    if (p.shortfall.empty() && unlocked && !built) goal_ = "build " + where;
}

// ============================== the steps ==============================

void Pilot::DoStep() {
    bool over = true;
    switch (step_) {
        case Step::Gather:
            over = StepGather();
            break;
        case Step::Sell:
            over = StepSell();
            break;
        case Step::BuyPlot:
            over = StepBuyPlot();
            break;
        case Step::BuildTower:
        case Step::BuildBridge:
            over = StepBuild();
            break;
        case Step::BuySoldiers:
            over = StepBuySoldiers();
            break;
        case Step::War:
            host_.SetStick(0, 0);
            over = store().GetInt(SaveKeys::StartWar) != 1;
            break;
        case Step::None:
            host_.SetStick(0, 0);
            over = time_ - stepStarted_ > 1.0;
            break;
        case Step::Done:
            return;
    }
    if (over) {
        const Step was = step_;
        Decide();
        if (settings_.trace && (step_ != was || step_ != Step::Gather))
            std::cerr << "autopilot " << static_cast<int>(time_) << "s: " << StepName(step_) << " (" << goal_
                      << ")\n";
    }
}

bool Pilot::StepGather() {
    Character* c = player_.Get();
    if (c && c->IsCraft) {
        host_.SetStick(0, 0);
        return false;
    }
    const int bricks = store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
    if (bricks >= stepTarget_) return true;
    GameObject* stone = stepObject_.Get();
    if (stone) {
        auto* box = stone->GetComponent<BoxCollider>();
        if (!box || !box->enabled()) stone = nullptr;  // smashed: the next one
    }
    if (!stone) {
        int tile = -1;
        stone = NearestStone(tile);
        stepObject_ = stone;
        stepTile_ = tile;
        if (!stone) {
            // Every stone is growing back: he waits where he is, out of their places.
            host_.SetStick(0, 0);
            Current().stoneWaitSeconds += session_.FrameStep();
            return time_ - stepStarted_ > 0.5;
        }
    }
    // He walks into the stone: bumping into it smashes it.
    WalkTo(stone->transform().position(), stepTile_, 0.0f);
    return time_ - stepStarted_ > 30;
}

bool Pilot::StepSell() {
    if (stepTile_ < 0) return true;
    const Tile& t = tiles_[static_cast<size_t>(stepTile_)];
    GameObject* market = t.ground ? t.ground->Market.Get() : nullptr;
    if (!market) return true;
    const int money = store().GetInt(SaveKeys::Money);
    const int bricks = store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
    if (money >= stepTarget_ || bricks <= 0) return true;
    Walk w = StandIn(market->transform().position(), stepTile_, 1.0f, bricks);
    if (w == Walk::NoPath) return true;
    return time_ - stepStarted_ > 60;
}

bool Pilot::StepBuyPlot() {
    const Tile& t = tiles_[static_cast<size_t>(stepTile_)];
    if (Owned(t)) {
        ++Current().plotsBought;
        return true;
    }
    if (store().GetInt(SaveKeys::Money) <= 0) return true;
    Walk w = WalkTo(t.at, stepTile_, 0.5f);
    if (w == Walk::NoPath) return true;
    return time_ - stepStarted_ > 30;
}

bool Pilot::StepBuild() {
    GameObject* site = stepObject_.Get();
    if (!site) return true;
    std::string name;
    if (auto* building = site->GetComponent<Building>()) name = building->Name;
    // The last brick laid, the site finishes on the next step: he stays until it has.
    if (store().GetString(SaveKeys::StatusBuilding(name)) == SaveFlags::Complete) return true;
    if (store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal)) <= 0) return true;
    Vec3 at = site->transform().position();
    if (step_ == Step::BuildBridge) {
        auto* bridge = tiles_[static_cast<size_t>(stepTile_)].object->GetComponent<Bridge>();
        if (GameObject* mud =
                bridge && bridge->Building ? bridge->Building->GetComponent<Building>()->Mud.Get() : nullptr)
            at = mud->transform().position();
    }
    Walk w = StandIn(at, stepTile_, 0.5f, store().GetInt(SaveKeys::LengthBrick(SaveKeys::Principal)));
    if (w == Walk::NoPath) return true;
    return time_ - stepStarted_ > 60 || store().GetInt(SaveKeys::StartWar) == 1;
}

bool Pilot::StepBuySoldiers() {
    const Tile& t = tiles_[static_cast<size_t>(stepTile_)];
    auto* building = t.ground && t.ground->Building ? t.ground->Building->GetComponent<Building>() : nullptr;
    if (!building || !building->Purchase_Point) return true;
    Store& s = store();
    const int soldiers = s.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    const int money = s.GetInt(SaveKeys::Money);
    if (soldiers >= stepTarget_ || money < soldierPrice_ ||
        s.GetInt(SaveKeys::Capacity(t.ground->Name)) >= Capacity())
        return true;
    auto* ui = session_.scene().FindService<UiService>();
    GameObject* panel = ui ? ui->FindObject("PanelPurchaseSoldiers") : nullptr;
    const bool shown = panel && panel->activeInHierarchy();
    // The panel shows while he stands there: the soldiers bought are what moves.
    Walk w =
        StandIn(building->Purchase_Point->transform().position(), stepTile_, 0.4f, shown ? soldiers + 1 : 0);
    if (w == Walk::NoPath) return true;
    if (w == Walk::Arrived && ui) {
        if (shown) {
            // One press a frame, as fast as a thumb can go.
            host_.Press("Button_PurchaseSoldier");
            const int after = s.GetInt(SaveKeys::Money);
            if (after < money) soldierPrice_ = money - after;
        }
    }
    return time_ - stepStarted_ > 30;
}

// ============================== the record ==============================

IslandReport& Pilot::Current() {
    const int island = plan_.launch + 1;
    if (report_.islands.empty() || report_.islands.back().island != island) {
        IslandReport r;
        r.island = island;
        r.startedAt = time_;
        const LevelGenerator& level = game_->Level();
        const size_t b = static_cast<size_t>(std::max(0, plan_.launch));
        if (b < level.Bridge.size()) {
            r.bridge = "Bridge Island " + std::to_string(b);
            r.towersTarget = level.UnlockTowers[b];
            r.plotsTarget = level.UnlockGrounds[b];
            r.soldiersTarget = level.UnlockSoldiers[b];
        }
        report_.islands.push_back(r);
    }
    return report_.islands.back();
}

void Pilot::Record() {
    Store& s = store();
    const int money = s.GetInt(SaveKeys::Money);
    const int bricks = s.GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
    const int soldiers = s.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    const bool war = s.GetInt(SaveKeys::StartWar) == 1;
    if (plan_.launch < 0) return;
    IslandReport& r = Current();
    bool progress = false;
    if (bricks != bricks_) {
        if (bricks > bricks_) {
            r.bricksGathered += bricks - bricks_;
        } else {
            // A market pays one money a brick as it takes them; bricks gone without pay were laid.
            const int sold = std::min(bricks_ - bricks, std::max(0, money - money_));
            r.bricksSold += sold;
            r.bricksLaid += bricks_ - bricks - sold;
        }
        progress = true;
    }
    if (money != money_) {
        (money > money_ ? r.moneyEarned : r.moneySpent) += std::abs(money - money_);
        progress = true;
    }
    if (soldiers != soldiers_) {
        if (soldiers > soldiers_)
            r.soldiersBought += soldiers - soldiers_;
        else
            r.soldiersLost += soldiers_ - soldiers;
        progress = true;
    }
    money_ = money, bricks_ = bricks, soldiers_ = soldiers;
    if (war != atWar_) {
        progress = true;
        atWar_ = war;
        framesToCount_ = 0;  // a war's end is counted at once, before the plan moves on
        const LevelGenerator& level = game_->Level();
        if (war) {
            r.warStartedAt = time_;
            r.soldiersAtWar = soldiers;
            r.rivalSoldiersAtWar = Defenders(level, s, static_cast<size_t>(r.island));
        } else if (s.GetString(SaveKeys::IslandState(IslandNameOf(level, static_cast<size_t>(r.island)))) !=
                   SaveFlags::WasColonized) {
            // Lost: his towers go up in smoke and the bridge with them; the next try takes more
            // soldiers beyond the rival's.
            ++r.warsLost;
            extraSoldiers_ += 2;
        }
    }
    if (war) {
        // The counters of the fight: a fall on either side is progress.
        auto* ui = session_.scene().FindService<UiService>();
        std::string labels;
        if (ui)
            labels = ui->LabelText("Text_EnemySoldiers").value_or("") + "/" +
                     ui->LabelText("Text_Soldiers").value_or("");
        if (labels != warLabels_) progress = true, warLabels_ = labels;
    }
    if (--framesToCount_ <= 0) {
        framesToCount_ = 10;
        const LevelGenerator& level = game_->Level();
        int colonized = 0;
        for (size_t i = 1; i < level.Islands.size(); ++i)
            if (s.GetString(SaveKeys::IslandState(IslandNameOf(level, i))) == SaveFlags::WasColonized)
                ++colonized;
        if (colonized != colonized_) {
            progress = true;
            colonized_ = colonized;
            if (!war) r.wonAt = time_;
        }
        // The targets' first meeting, by the bridge's own counts.
        const size_t b = static_cast<size_t>(plan_.launch);
        if (b < level.Bridge.size() && !r.wonAt)
            if (Bridge* bridge = level.Bridge[b] ? level.Bridge[b]->GetComponent<Bridge>() : nullptr) {
                if (!r.towersMetAt && bridge->LengthTower() >= r.towersTarget) r.towersMetAt = time_;
                if (!r.plotsMetAt && bridge->LengthGround() >= r.plotsTarget) r.plotsMetAt = time_;
                if (!r.soldiersMetAt && bridge->LengthSoldier() >= r.soldiersTarget) r.soldiersMetAt = time_;
                if (!r.bridgeUnlockedAt &&
                    s.GetString(SaveKeys::BridgeState(bridge->Name)) == SaveFlags::Unlocked)
                    r.bridgeUnlockedAt = time_;
            }
    }
    if (progress) lastProgress_ = time_;
    if (time_ >= nextSample_) {
        report_.samples.push_back({time_, money, bricks, soldiers});
        nextSample_ += 1.0;
    }
}

void Pilot::Finish(int status, const std::string& message) {
    report_.status = status;
    report_.message = message;
    done_ = true;
    step_ = Step::Done;
}

// ============================== the run ==============================

void Pilot::Run() {
    const double dt = session_.FrameStep();
    Decide();
    if (settings_.trace) std::cerr << "autopilot 0s: " << StepName(step_) << " (" << goal_ << ")\n";
    while (!done_) {
        DoStep();
        if (done_) break;
        if (step_ == Step::Done) break;
        session_.Frame();
        time_ += dt;
        Record();
        const double allowance = atWar_ ? std::max(settings_.stallSeconds, 300.0) : settings_.stallSeconds;
        if (time_ - lastProgress_ > allowance) {
            std::ostringstream o;
            o << "no progress for " << static_cast<int>(allowance) << " s of game time while trying to "
              << goal_ << "; the last step: " << StepName(step_);
            Finish(1, o.str());
        } else if (time_ >= settings_.limitSeconds) {
            Finish(1, "over the limit of " + std::to_string(static_cast<int>(settings_.limitSeconds)) +
                          " s of game time while trying to " + goal_);
        }
    }
    host_.SetStick(0, 0);
    report_.gameSeconds = time_;
    report_.samples.push_back({time_, money_, bricks_, soldiers_});
}

}  // namespace

RunReport RunAutopilot(const AutopilotSettings& settings, std::ostream& err) {
    RunReport report;
    report.seed = settings.seed;
    const auto wallStart = std::chrono::steady_clock::now();
    Options options;
    options.headless = true;
    options.level = settings.level;
    options.save = settings.save;
    options.seed = settings.seed;
    // The bot plays the game's rules, not its lessons: the tutorial's holds and gates are for a
    // new player, and a designer's question is the economy.
    options.switches[TutorialSwitch().name] = false;
    AppHooks hooks = GameHooks();
    HeadlessSession session(options, hooks, err);
    const ScenarioParse seeds = ParseScenario(settings.seedLines);
    if (seeds.errorLine != 0 || !seeds.commands.empty()) {
        report.status = 2;
        report.message = "--set: " + (seeds.error.empty() ? std::string("only set lines") : seeds.error);
        return report;
    }
    if (!seeds.seeds.empty()) session.BeforeNextSetUp([&](Store& store) { SeedSave(seeds.seeds, store); });
    if (int status = session.Begin(); status != 0) {
        report.status = status;
        report.message = "the level did not start";
        return report;
    }
    // The level sets itself up in its first frame.
    session.Frame();
    {
        Pilot pilot(session, settings, report);
        std::string why;
        if (!pilot.SetUp(why)) {
            report.status = 2;
            report.message = why;
            return report;
        }
        pilot.Run();
    }
    // What the save says at the end.
    Scene& scene = session.scene();
    if (Store* store = scene.FindService<Store>()) {
        report.money = store->GetInt(SaveKeys::Money);
        report.bricks = store->GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));
        report.soldiers = store->GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
        if (auto* game = scene.FindObjectOfType<MainGame>(true); game && !game->LevelGenerators.empty()) {
            const LevelGenerator& level = game->Level();
            for (size_t i = 0; i < level.Islands.size(); ++i) {
                IslandOwners o;
                o.island = static_cast<int>(i);
                if (i > 0) {
                    o.state = store->GetString(SaveKeys::IslandState(IslandNameOf(level, i)));
                    o.commander = store->GetString(SaveKeys::CommanderState(
                        SaveKeys::CompetitorsName(level.NameWorld, static_cast<int>(i))));
                }
                if (auto* island = level.Islands[i] ? level.Islands[i]->GetComponent<Island>() : nullptr)
                    for (size_t k = 0; k < island->PlotCount(); ++k)
                        if (auto plot = island->PlotAt(k);
                            plot && store->HasKey(SaveKeys::GroundOwner(*plot->Name)))
                            (store->GetString(SaveKeys::GroundOwner(*plot->Name)) == SaveKeys::Principal
                                 ? o.playerPlots
                                 : o.otherPlots)++;
                report.owners.push_back(o);
            }
        }
    }
    session.End();
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return report;
}

}  // namespace bh
