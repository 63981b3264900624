// The autopilot's run, the plan: what the next bridge needs and the step to take towards it.

#include <algorithm>
#include <sstream>

#include "platform/physics/Colliders.h"
#include "platform/render/MeshRenderer.h"

#include "autopilot/Autopilot_Pilot.h"
#include "autopilot/Report.h"
#include "game/Escapes.h"
#include "game/Island.h"
#include "game/LevelGenerator.h"
#include "game/SaveKeys.h"
#include "game/VehicleScenarios.h"
#include "war/Bridge.h"
#include "war/Building.h"

namespace bh::autopilot {

// ============================== the plan ==============================

int Pilot::Price(const Tile& t) {
    // The price is read from the store under the plot's name, so it is the current figure. A tile
    // without ground and a negative stored value both come out as 0, and Decide buys only at a
    // price above 0.
    return t.ground ? std::max(0, store().GetInt(SaveKeys::GroundPrice(t.ground->Name))) : 0;
}

// Counts the bricks still to be laid on a site. A missing site, an object without a Building and a
// site already marked complete all give 0, so callers can add the result up without testing first.
// With 21 entries in AllBricks and 15 bricks stored as laid, the total is 20 and the answer is 5.
int Pilot::SiteBricksNeeded(GameObject* site, const std::string& name) {
    auto* building = site ? site->GetComponent<Building>() : nullptr;
    if (!building) return 0;
    if (store().GetString(SaveKeys::StatusBuilding(name)) == SaveFlags::Complete) return 0;
    // The size is cast to int before 1 is taken off: an empty list then gives -1, which max turns
    // into 0, where unsigned arithmetic would wrap to a huge count.
    const int total = std::max(0, static_cast<int>(building->AllBricks.size()) - 1);
    // The brick that fills the site finishes it.
    return std::max(0, total - store().GetInt(SaveKeys::LengthBricksBuilding(name)));
}

// Soldiers one tower can hold. The floor of 1 keeps the room worked out in MakePlan from being
// zero or negative for every tower, and 10 stands in while the player handle is empty.
int Pilot::Capacity() const {
    Character* c = player_.Get();
    return c ? std::max(1, c->CapacityTowers) : 10;
}

// Strength of the island's defence in soldiers. For a boss with an entry in Bosses_Health that
// health is the figure; otherwise, including a boss without an entry, it is the stored soldier
// count of the island's competitor.
int Defenders(const LevelGenerator& level, const Store& s, size_t island) {
    if (island < level.TypeCharacters.size() &&
        level.TypeCharacters[island] == LevelGenerator::TypeCharacter::Boss &&
        island < level.Bosses_Health.size())
        return level.Bosses_Health[island];
    return s.GetInt(
        SaveKeys::LengthSoldiers(SaveKeys::CompetitorsName(level.NameWorld, static_cast<int>(island))));
}

// Returns -1 when the island has no competitor, 0 when no escape will be played, and otherwise the
// stored scenario value. Zero covers both a value that matches no row and a row whose craft has no
// template in this scene.
int EscapeOfWar(const LevelGenerator& level, const Store& s, const Scene& scene, size_t island) {
    if (island >= level.TypeCharacters.size() ||
        level.TypeCharacters[island] != LevelGenerator::TypeCharacter::Competitor)
        return -1;
    const int value = s.GetInt(SaveKeys::EscapeScenario);
    const VehicleScenario* row = FindScenario(ScenarioKey::Escape, value);
    if (!row) return 0;
    // A craft the level does not hold: the rival dies on the spot.
    if (!row->Vehicle.empty()) {
        const EscapeServices* escapes = FindEscapeServices(scene).Get();
        if (!escapes || !escapes->CraftTemplate(row->Scene)) return 0;
    }
    return value;
}

// Works in a fixed order: find the launch island, count what is held there, choose purchases for
// the way, the towers, the soldiers' room and the plots, then sort them into buying order. Later
// stages count the purchases of earlier ones, so moving a stage changes what gets bought.
Pilot::Plan Pilot::MakePlan() {
    Plan p;
    const LevelGenerator& level = game_->Level();
    Store& s = store();
    // The launch island is the one just before the first island not yet colonized: with 1 and 2
    // colonized and 3 not, launch is 2. Writing i + 1 < size() instead of subtracting from the
    // size keeps an empty list from wrapping round.
    for (size_t i = 0; i + 1 < level.Islands.size(); ++i) {
        if (s.GetString(SaveKeys::IslandState(IslandNameOf(level, i + 1))) != SaveFlags::WasColonized) {
            p.launch = static_cast<int>(i);
            break;
        }
    }
    // Only the launch number goes into the member here. The other fields of plan_ keep the
    // previous plan until the caller stores the returned one, as Decide does.
    plan_.launch = p.launch;
    // Without a launch island or a bridge entry the plan goes back with nothing to buy. The three
    // unlock lists below are read with the same index and no check of their own, so they must be
    // at least as long as Bridge.
    if (p.launch < 0 || static_cast<size_t>(p.launch) >= level.Bridge.size()) return p;
    const size_t b = static_cast<size_t>(p.launch);
    const int T = level.UnlockTowers[b], G = level.UnlockGrounds[b], S = level.UnlockSoldiers[b];
    // The bridge's counts, as the bridge makes them: finished towers and bought plots of its
    // island, and all his soldiers.
    int towerPlots = 0, finishedEverywhere = 0;
    // Flags the tiles already on this plan's buying list, not those he owns. The way search
    // receives it too, and add keeps it in step with p.buy.
    std::vector<char> bought(tiles_.size(), 0);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || !Owned(t)) continue;
        const bool mine = s.GetString(SaveKeys::GroundOwner(t.ground->Name)) == SaveKeys::Principal;
        const bool tower = t.ground->Types == Ground::Type::Tower;
        const bool finished =
            tower && s.GetString(SaveKeys::StatusBuilding(t.ground->Name)) == SaveFlags::Complete;
        // Finished towers are counted on all islands, because soldiers can be housed in any of
        // them. This has to come before the test on the launch island, which drops the tiles of
        // the others from the remaining counts.
        if (finished && mine) ++finishedEverywhere;
        if (t.island != p.launch) continue;
        if (tower) ++towerPlots;
        if (finished) ++p.towers;
        if (!t.ground->Free) ++p.plots;
    }
    p.soldiers = s.GetInt(SaveKeys::LengthSoldiers(SaveKeys::Principal));
    p.rivalSoldiers = Defenders(level, s, b + 1);
    // Enough for the bridge's own target and for the rival, plus the margin that grows with each
    // lost war. With a target of 10, a rival of 9 and a margin of 2 he aims for 11.
    p.desiredSoldiers = std::max(S, p.rivalSoldiers + extraSoldiers_);

    // What to buy: the way to the bridge, the towers, room for the soldiers, then the plots.
    auto add = [&](const std::vector<int>& way) {
        // Ways may share tiles; a tile already flagged is skipped, so no plot is listed or counted
        // twice.
        for (int i : way)
            if (!bought[static_cast<size_t>(i)]) {
                bought[static_cast<size_t>(i)] = 1;
                p.buy.push_back(i);
            }
    };
    // Adds the cheapest way to a plot that wanted accepts and tells whether there was one. The
    // price compared is that of the whole way, so a cheap plot behind dear ones can lose to a
    // dearer plot close by. On equal prices the first in tile order stays, and on false the plan
    // is unchanged.
    auto cheapest = [&](auto&& wanted) -> bool {
        std::optional<std::vector<int>> best;
        int bestPrice = 0;
        for (size_t i = 0; i < tiles_.size(); ++i) {
            const Tile& t = tiles_[i];
            // The ground test comes first and wanted last, because the predicates read t.ground
            // without checking it.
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
    // Stays -1 when no tile carries this bridge; then neither a way nor a shortfall is recorded
    // for it.
    int bridgeTile = -1;
    for (size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i].bridge == p.launch) bridgeTile = static_cast<int>(i);
    if (bridgeTile >= 0) {
        int price = 0;
        if (auto way = CheapestWay(bridgeTile, bought, price))
            add(*way);
        else
            p.shortfall = "its targets: no way to the bridge, " + TileName(bridgeTile) + ", from " +
                          TileName(TileIndexAt(Me()));
    }
    // Tower plots held on the launch island, finished or not, plus those on the buying list. It is
    // counted afresh on each call because cheapest lengthens the list between calls. It reads
    // ground unchecked, so the ways may hold nothing but plots.
    auto plannedTowers = [&] {
        int n = towerPlots;
        for (int i : p.buy)
            if (tiles_[static_cast<size_t>(i)].ground->Types == Ground::Type::Tower) ++n;
        return n;
    };
    auto isTower = [](const Tile& t) { return t.ground->Types == Ground::Type::Tower; };
    // The way to the bridge may already have brought in tower plots, so this loop buys just the
    // difference. When none can be reached it notes the shortfall and leaves, and planning goes on
    // with what can be had.
    while (plannedTowers() < T)
        if (!cheapest(isTower)) {
            p.shortfall = "the towers target of " + std::to_string(T) + " (only " +
                          std::to_string(plannedTowers()) + " tower plots to be had on island " +
                          std::to_string(p.launch) + ")";
            break;
        }
    // Room for the soldiers: each finished tower of his holds Capacity().
    auto room = [&] { return (finishedEverywhere + plannedTowers() - p.towers) * Capacity(); };
    // The body is empty because cheapest does the buying inside the condition. On room: with 5
    // finished towers in all, 2 of them here, and 4 tower plots held or planned here, 5 + 4 - 2 is
    // 7 towers, or 70 soldiers at a capacity of 10. The subtraction keeps the 2 from counting
    // twice.
    while (room() < p.desiredSoldiers && cheapest(isTower)) {
    }
    // Only the first shortfall is kept, so an earlier message about the bridge or the towers is
    // not replaced.
    if (room() < S && p.shortfall.empty())
        p.shortfall = "the soldiers target of " + std::to_string(S) + " (room for " + std::to_string(room()) +
                      " in the towers to be had)";
    else if (room() <= p.rivalSoldiers && p.shortfall.empty())
        p.shortfall = "more soldiers than the rival's " + std::to_string(p.rivalSoldiers) + " (room for " +
                      std::to_string(room()) + " in the towers to be had)";
    // The wish is cut to what the towers can hold, but not below the bridge's own target. Wanting
    // 25 with a target of 10, room for 20 gives 20, and room for 5 still gives 10.
    p.desiredSoldiers = std::min(p.desiredSoldiers, std::max(S, room()));
    // All planned purchases count, tower plots and plots along the way included, since each
    // becomes a bought plot. That is why this target is filled last: it often needs little more.
    auto plannedPlots = [&] { return p.plots + static_cast<int>(p.buy.size()); };
    while (plannedPlots() < G)
        if (!cheapest([](const Tile&) { return true; })) {
            if (p.shortfall.empty())
                p.shortfall = "the plots target of " + std::to_string(G) + " (only " +
                              std::to_string(plannedPlots()) + " plots to be had on island " +
                              std::to_string(p.launch) + ")";
            break;
        }
    // The cheapest first, of those that border what he holds by then.
    std::vector<int> order;
    // What he can walk to now, without paying: the start of what he holds.
    std::vector<char> held(tiles_.size(), 0);
    // Flood fill over the four neighbours from the tile he stands on. If he stands on no tile,
    // held stays empty and the ordering below starts with no borders to go by.
    if (int from = TileIndexAt(Me()); from >= 0) {
        std::vector<int> open{from};
        held[static_cast<size_t>(from)] = 1;
        const int dx[] = {1, -1, 0, 0}, dz[] = {0, 0, 1, -1};
        while (!open.empty()) {
            const Tile& t = tiles_[static_cast<size_t>(open.back())];
            open.pop_back();
            for (int k = 0; k < 4; ++k) {
                int j = CellIndex(t.cx + dx[k], t.cz + dz[k]);
                // A tile is marked as it is put on the list, not when it is taken off, so it goes
                // on at most once and the fill ends.
                if (j < 0 || held[static_cast<size_t>(j)] || !Walkable(j, -1)) continue;
                held[static_cast<size_t>(j)] = 1;
                open.push_back(j);
            }
        }
    }
    std::vector<int> left = p.buy;
    // Only the four sides count; a plot that touches what he holds at a corner does not border it.
    auto borders = [&](int i) {
        const Tile& t = tiles_[static_cast<size_t>(i)];
        const int dx[] = {1, -1, 0, 0}, dz[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            int j = CellIndex(t.cx + dx[k], t.cz + dz[k]);
            if (j >= 0 && held[static_cast<size_t>(j)]) return true;
        }
        return false;
    };
    // Each round takes the cheapest bordering plot, and that plot then counts as held and may open
    // up others. Say A costs 50 and C 30, both bordering, with B at 20 behind A: the order is C,
    // A, B, although B is the cheapest.
    while (!left.empty()) {
        int pick = -1;
        for (size_t k = 0; k < left.size(); ++k)
            if (borders(left[k]) &&
                (pick < 0 || Price(tiles_[static_cast<size_t>(left[k])]) <
                                 Price(tiles_[static_cast<size_t>(left[static_cast<size_t>(pick)])])))
                pick = static_cast<int>(k);
        // When none of the rest borders what he holds, the first is taken, so each round still
        // removes one plot and the loop ends.
        if (pick < 0) pick = 0;
        order.push_back(left[static_cast<size_t>(pick)]);
        held[static_cast<size_t>(left[static_cast<size_t>(pick)])] = 1;
        left.erase(left.begin() + pick);
    }
    // Decide looks at the front of this list alone, so the order decides which plot he walks to
    // next.
    p.buy = std::move(order);
    return p;
}

// Compares his own markets by path length from where he stands, and gives -1 when there is none he
// can reach.
int Pilot::NearestMarket() {
    int best = -1;
    size_t bestLength = 0;
    const int from = TileIndexAt(Me());
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const Tile& t = tiles_[i];
        if (!t.ground || t.ground->Types != Ground::Type::Market || !t.ground->Market) continue;
        if (store().GetString(SaveKeys::GroundOwner(t.ground->Name)) != SaveKeys::Principal) continue;
        auto path = PathTo(from, static_cast<int>(i));
        // An empty path means either that there is no way or that he is already there; comparing
        // with his own tile tells the two apart. The same test is used for stones, prisons and
        // tables.
        if (path.empty() && static_cast<int>(i) != from) continue;
        if (best < 0 || path.size() < bestLength) best = static_cast<int>(i), bestLength = path.size();
    }
    return best;
}

// Finds the closest stone on his own stone plots. tile is written only along with a stone, so
// after a null result it still has the caller's value.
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
            // The path is searched once per plot, however many stones stand on it. SIZE_MAX marks
            // a plot he cannot reach and must be filtered out before the length is computed.
            if (!steps.count(static_cast<int>(i))) {
                auto path = PathTo(from, static_cast<int>(i));
                steps[static_cast<int>(i)] =
                    path.empty() && static_cast<int>(i) != from ? SIZE_MAX : path.size();
            }
            if (steps[static_cast<int>(i)] == SIZE_MAX) continue;
            // Path steps turned into distance, plus the straight line to the stone. The second
            // part tells apart stones on the same plot, which share one step count.
            float length = static_cast<float>(steps[static_cast<int>(i)]) * kTile +
                           PlanarDistance(me, stone->transform().position());
            if (!best || length < bestLength) best = stone, bestLength = length, tile = static_cast<int>(i);
        }
    }
    return best;
}

// Picks the next step by priority: the first case that applies sets step_ and returns. Each call
// works from the store's present state, so a step that was cut short needs no tidying up; it is
// simply chosen again if still needed.
void Pilot::Decide() {
    Store& s = store();
    const LevelGenerator& level = game_->Level();
    // Clears what the last step left behind. stepTarget_ is not cleared, so each step that reads
    // it must be given its own value below.
    stepObject_ = nullptr;
    stepTile_ = -1;
    stepStarted_ = time_;
    standSince_ = -1;
    stepOut_.reset();
    // Tested before MakePlan, so plan_ keeps the launch island this war was started from, and the
    // record goes on filling the right island.
    if (s.GetInt(SaveKeys::StartWar) == 1) {
        step_ = Step::War;
        goal_ = "fight the war for island " + std::to_string(plan_.launch + 1);
        return;
    }
    // A reward model on an island he holds comes first: it pays, and it holds him while it plays.
    if (const int model = WaitingRewardModel(); model >= 0) {
        step_ = Step::RewardModel;
        stepTile_ = model;
        stepTarget_ = 0;
        goal_ = "knock down the reward model on Island " +
                std::to_string(tiles_[static_cast<size_t>(model)].island);
        return;
    }
    plan_ = MakePlan();
    const Plan& p = plan_;
    // A negative untilIsland means the last island. With untilIsland at 2, a launch island of 1
    // still goes on, and a launch island of 2 ends the run.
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
        o << "lost the war for island " << p.launch + 1 << " " << kWarsToTry << " times, the last with "
          << report_.islands.back().soldiersAtWar << " soldiers against "
          << report_.islands.back().rivalSoldiersAtWar;
        if (!p.shortfall.empty()) o << "; cannot meet " << p.shortfall;
        Finish(1, o.str());
        return;
    }
    Bridge* bridge = level.Bridge[b] ? level.Bridge[b]->GetComponent<Bridge>() : nullptr;
    if (!bridge) {
        Finish(1, "island " + std::to_string(p.launch) + " has no bridge to the next island");
        return;
    }
    const int T = level.UnlockTowers[b], G = level.UnlockGrounds[b], S = level.UnlockSoldiers[b];
    const std::string where = "the bridge from island " + std::to_string(p.launch) + " to island " +
                              std::to_string(p.launch + 1) + " (\"" + level.Bridge[b]->name() + "\", tile " +
                              bridge->Name + ")";
    const bool unlocked = s.GetString(SaveKeys::BridgeState(bridge->Name)) == SaveFlags::Unlocked;
    const bool built = s.GetString(SaveKeys::StatusBuilding(bridge->Name)) == SaveFlags::Complete;
    const int money = s.GetInt(SaveKeys::Money);
    const int bricks = s.GetInt(SaveKeys::LengthBrick(SaveKeys::Principal));

    // The waiting time starts afresh whenever the bridge is found not standing, for instance after
    // a lost war took it down.
    if (!built) builtSince_.reset();
    if (built) {
        // The bridge stands and no war came (the war starts as its last plank is laid): the war
        // toward that island is not in the game.
        if (!builtSince_) builtSince_ = time_;
        goal_ = "wait for the war for island " + std::to_string(p.launch + 1) + " once " + where + " stands";
        step_ = Step::None;
        // Each pass here leaves Step::None, which lasts about a second before Decide is asked
        // again, so the three seconds take several passes. With a set island the run ends with
        // status 1; without one it just stops and leaves the reason in the report.
        if (time_ - *builtSince_ >= 3.0) {
            const std::string why = "the war for island " + std::to_string(p.launch + 1) +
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
    // A locked bridge reserves nothing. Once it is unlocked, two sites lacking 12 and 8 bricks and
    // a bridge lacking 30 make a reserve of 50.
    const int bridgeLeft = unlocked ? SiteBricksNeeded(bridge->Building.Get(), bridge->Name) : 0;
    reserve += bridgeLeft;

    // A finished tower with room.
    int roomTower = -1;
    // A tower on another island is kept only until one on the launch island turns up. Any tower
    // chosen has to be his, finished, below capacity and reachable.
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

    // The prisoners of a conquered prison work for him once he opens its door.
    if (int tile = -1; PrisonToOpen(tile)) {
        step_ = Step::FreePrisoners;
        stepTile_ = tile;
        goal_ = "free the prisoners of Island " + std::to_string(tiles_[static_cast<size_t>(tile)].island);
        return;
    }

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
        // What is still lacking: at a price of 80 with 30 in hand, 50. It steers both the building
        // test below and the choice between selling and gathering.
        needMoney = price - money;
    }
    if (!sites.empty() && bricks > 0) {
        const Tile& t = tiles_[static_cast<size_t>(sites.front())];
        // He goes to build if his bricks finish this site, if no money is being raised, or if they
        // cover the whole reserve. Otherwise the part load stays with him and he gathers on.
        if (bricks >= SiteBricksNeeded(t.ground->Building.Get(), t.ground->Name) || needMoney == 0 ||
            bricks >= reserve) {
            step_ = Step::BuildTower;
            stepTile_ = sites.front();
            stepObject_ = t.ground->Building;
            return;
        }
    }
    // Soldiers wait until no plot is left to buy, so that the two do not compete for the same
    // money.
    if (p.buy.empty() && p.soldiers < p.desiredSoldiers && roomTower >= 0) {
        if (money >= soldierPrice_) {
            step_ = Step::BuySoldiers;
            stepTile_ = roomTower;
            stepTarget_ = p.desiredSoldiers;
            return;
        }
        needMoney = soldierPrice_ - money;
    }
    // With no tower left to take more soldiers he goes on to the bridge even below the number
    // wished for; otherwise he would wait for soldiers he cannot house.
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
        // Only bricks beyond the reserve are for sale, one for one money. With 120 bricks, a
        // reserve of 50 and 60 lacking, the spare 70 are enough, and he sells until his money has
        // risen by 60.
        if (bricks - reserve >= needMoney) {
            step_ = Step::Sell;
            stepTarget_ = money + needMoney;
            stepTile_ = NearestMarket();
            return;
        }
        // The sum is what makes the selling test above pass next time: gathering exactly this many
        // leaves needMoney bricks beyond the reserve.
        GatherOrTable(reserve + needMoney);
        return;
    }
    if (bricks < reserve) {
        GatherOrTable(reserve);
        return;
    }
    // Nothing left to do for this bridge: its targets cannot be met (or the war is on its way).
    step_ = Step::None;
    if (p.shortfall.empty() && unlocked && !built) goal_ = "build " + where;
}

}  // namespace bh::autopilot

namespace bh {

// Text for the scenario value in a report. The -1 that EscapeOfWar gives for an island without a
// competitor, and values without a row, show as a dash.
std::string EscapeName(int value) {
    const VehicleScenario* row = value >= 0 ? FindScenario(ScenarioKey::Escape, value) : nullptr;
    if (!row) return "-";
    return row->TowerShot ? "Tower view" : std::string(row->Scene);
}

}  // namespace bh
