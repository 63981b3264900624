// The autopilot's run, the map: the grid of tiles it walks and the searches over it.

#include <algorithm>
#include <cmath>
#include <queue>

#include "autopilot/Autopilot_Pilot.h"
#include "game/Island.h"
#include "game/LevelGenerator.h"
#include "game/SaveKeys.h"
#include "war/Bridge.h"
#include "world/Level.h"
#include "world/MapGenerator.h"

namespace bh::autopilot {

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
        // An empty entry or one without an Island is skipped but still uses up its index, so
        // t.island stays the position in level.Islands that other code looks islands up by.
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
    // Bridges go in after the plots. The grid below is filled in the same order, so if a plot and
    // a bridge rounded to one cell, the bridge's tile would be the one found there.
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
    // Cells are counted from the first tile, so they can be negative. With the origin at x = 4, a
    // tile at x = 20 gets cx = (20 - 4) / 8 = 2, and rounding absorbs small offsets in placement.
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

// Takes any index, including the -1 of a failed lookup, so messages can name a tile without
// checking it first.
std::string Pilot::TileName(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= tiles_.size()) return "no tile (off the land)";
    const Tile& t = tiles_[static_cast<size_t>(i)];
    const GameObject* object = t.object.Get();
    const auto* bridge = object ? object->GetComponent<Bridge>() : nullptr;
    const std::string name = t.ground ? t.ground->Name : bridge ? bridge->Name : std::string("?");
    const MapGenerator* gen = session_.scene().FindObjectOfType<MapGenerator>(true);
    std::string out = object && gen ? DescribeTile(*gen, *object, name) : "tile " + name;
    if (t.island >= 0) out += " of island " + std::to_string(t.island);
    return out;
}

int Pilot::CellIndex(int cx, int cz) const {
    auto it = cells_.find({cx, cz});
    return it == cells_.end() ? -1 : it->second;
}

int Pilot::TileIndexAt(Vec3 p) const {
    // Must use the same origin and rounding as SetUp. A tile then answers for points up to half a
    // tile, 4 units, from its centre on each axis.
    return CellIndex(static_cast<int>(std::lround((p.x - origin_.x) / kTile)),
                     static_cast<int>(std::lround((p.z - origin_.z) / kTile)));
}

bool Pilot::Owned(const Tile& t) {
    // A bridge is not owned even when finished; Walkable judges it by its building status instead.
    if (t.bridge >= 0) return false;
    return store().GetString(SaveKeys::GroundState(t.ground ? t.ground->Name : std::string())) ==
           SaveFlags::Unlocked;
}

// A plot he may cross without paying for it, or a finished bridge; the goal always.
bool Pilot::Walkable(int i, int goal) {
    // Lets a path end on a plot still for sale or an unfinished bridge. Passing -1 as the goal
    // turns this exception off, as CheapestWay does.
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
            // Three tiles in a row with a market in the middle cost 1 + 12 + 1 = 14, so a detour
            // of up to 13 plain tiles is preferred. With no other way, he still crosses it.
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
    // The result is full-sized even here, but callers must test from and goal themselves before
    // indexing with them.
    if (from < 0 || goal < 0) return prev;
    using Entry = std::pair<int64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[static_cast<size_t>(from)] = 0;
    open.push({0, from});
    const int dx[] = {1, -1, 0, 0}, dz[] = {0, 0, 1, -1};
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        // The queue cannot lower an entry in place, so a tile is pushed again when a cheaper way
        // turns up; this drops the outdated copies.
        if (d > dist[static_cast<size_t>(i)]) continue;
        // The goal's way is final once it is popped. Predecessors of tiles still in the queue may
        // not be the cheapest, so the result is good for tracing back from this goal.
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
        // Scaling before the cast keeps fractions of a cost down to a sixteenth; a market becomes
        // 192, a plain tile 16.
        return static_cast<int64_t>(Cost(j) * 16);
    });
    // The start has no predecessor either, so -1 means unreachable just when the goal is another
    // tile. A path from a tile to itself is that one tile.
    if (from < 0 || goal < 0 || (goal != from && prev[static_cast<size_t>(goal)] < 0)) return {};
    std::vector<int> path;
    for (int i = goal; i >= 0; i = prev[static_cast<size_t>(i)]) path.push_back(i);
    std::reverse(path.begin(), path.end());
    return path;
}

bool Pilot::CanWalkTo(int goal) {
    const int from = TileIndexAt(Me());
    return from >= 0 && (from == goal || !PathTo(from, goal).empty());
}

// Needs plan_.launch set and one entry in `bought` per tile. An empty list means the way costs
// nothing; nullopt means there is no way, and price is then left untouched.
std::optional<std::vector<int>> Pilot::CheapestWay(int goal, const std::vector<char>& bought, int& price) {
    const int from = TileIndexAt(Me());
    std::vector<int> prev = Search(from, goal, [&](int j) -> std::optional<int64_t> {
        const Tile& u = tiles_[static_cast<size_t>(j)];
        // 64-bit, because a price above 33,554,431 times 64 would no longer fit in an int.
        int64_t money;
        // With -1 as the goal, a goal plot he does not own falls through to the next branch and is
        // priced like the others.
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
        // Bridges have no ground and plots in `bought` are already counted, so neither adds to the
        // list or the price.
        if (t.ground && !bought[static_cast<size_t>(i)] && !Owned(t)) {
            forSale.push_back(i);
            price += Price(t);
        }
    }
    // Nearest first: each one borders what he holds when its turn comes.
    std::reverse(forSale.begin(), forSale.end());
    return forSale;
}

}  // namespace bh::autopilot
