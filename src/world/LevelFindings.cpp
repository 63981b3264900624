// What stops a level from being played to its end: a bridge's targets that its island cannot
// meet, and the plots, market and bridge that the island's land does not join to its spawn point.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "economy/Character.h"
#include "economy/Ground.h"
#include "game/Island.h"
#include "war/Bridge.h"
#include "world/Level.h"
#include "world/MainGame.h"
#include "world/MapGenerator.h"

namespace bh {

namespace {

using Cell = std::pair<int, int>;

// The player's commander's tower capacity (the same for every level: the game's rule).
int PlayerTowerCapacity() { return Character{}.CapacityTowers; }

// The cells of the island's land that join its spawn point, plot to neighbouring plot: each
// plot's walkable floor covers its whole cell, so two plots side by side join and water parts.
std::map<Cell, bool> LandFromSpawn(const MapGenerator& gen, const Island& island) {
    std::map<Cell, bool> reached;
    for (const Handle<Ground>& g : island.ListGrounds)
        if (const Ground* ground = g.Get()) {
            const MapCell c = CellOf(gen, ground->gameObject().transform().position());
            reached[{c.column, c.row}] = false;
        }
    if (!island.Point_Competitors) return reached;
    const MapCell s = CellOf(gen, island.Point_Competitors->transform().position());
    std::vector<Cell> open;
    if (auto it = reached.find({s.column, s.row}); it != reached.end()) {
        it->second = true;
        open.push_back(it->first);
    }
    while (!open.empty()) {
        const Cell at = open.back();
        open.pop_back();
        for (auto [dx, dz] : {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}}) {
            auto it = reached.find({at.first + dx, at.second + dz});
            if (it == reached.end() || it->second) continue;
            it->second = true;
            open.push_back(it->first);
        }
    }
    return reached;
}

}  // namespace

std::vector<std::string> LevelProblems(const MainGame& game) {
    std::vector<std::string> out;
    const LevelGenerator& l = game.LevelGenerators.front();
    const MapGenerator* gen = game.scene().FindObjectOfType<MapGenerator>(true);
    if (!gen) return out;  // a level built without the map generator: no map to walk
    const int capacity = PlayerTowerCapacity();
    int towersSoFar = 0;  // tower plots of the islands up to the bridge's, all of them his by then
    for (size_t b = 0; b < l.Islands.size(); ++b) {
        auto* island = l.Islands[b] ? l.Islands[b]->GetComponent<Island>() : nullptr;
        if (!island) continue;
        const std::string name = "island " + std::to_string(b);
        const std::map<Cell, bool> land = LandFromSpawn(*gen, *island);
        auto reached = [&](const GameObject& o) {
            const MapCell c = CellOf(*gen, o.transform().position());
            auto it = land.find({c.column, c.row});
            return it != land.end() && it->second;
        };
        int towers = 0, reachableTowers = 0, reachableForSale = 0;
        std::vector<std::string> cutTowers, cutForSale;
        for (const Handle<Ground>& g : island->ListGrounds) {
            const Ground* ground = g.Get();
            if (!ground) continue;
            const bool tower = ground->Types == Ground::Type::Tower;
            const bool ok = reached(ground->gameObject());
            towers += tower;
            reachableTowers += tower && ok;
            reachableForSale += !ground->Free && ok;
            if (!ok) {
                const std::string tile = DescribeTile(*gen, ground->gameObject(), ground->Name);
                if (tower) cutTowers.push_back(tile);
                if (!ground->Free) cutForSale.push_back(tile);
                if (ground->Types == Ground::Type::Market)
                    out.push_back(name + ": its market, " + tile +
                                  ", is cut off from the spawn point by water: nobody can sell there");
            }
        }
        towersSoFar += towers;
        if (b >= l.Bridge.size() || !l.Bridge[b]) continue;
        const GameObject& bridgeTile = *l.Bridge[b];
        const auto* bridge = bridgeTile.GetComponent<Bridge>();
        const std::string where =
            name + ": bridge " + DescribeTile(*gen, bridgeTile, bridge ? bridge->Name : "?");
        // The bridge's near end lies on the plot beside it: that plot must join the spawn point.
        const MapCell bc = CellOf(*gen, bridgeTile.transform().position());
        if (auto it = land.find({bc.column - 1, bc.row}); it == land.end() || !it->second)
            out.push_back(where + ": its near end is cut off from the spawn point by water");
        const int T = l.UnlockTowers[b], G = l.UnlockGrounds[b], S = l.UnlockSoldiers[b];
        auto cutOffNote = [](const std::vector<std::string>& tiles) {
            std::string note;
            for (const std::string& t : tiles) note += (note.empty() ? " (cut off by water: " : ", ") + t;
            return note.empty() ? note : note + ")";
        };
        if (T > reachableTowers)
            out.push_back(where + " asks for " + std::to_string(T) + " towers; " + name + " has " +
                          std::to_string(reachableTowers) + " tower plots its spawn point reaches" +
                          cutOffNote(cutTowers));
        if (G > reachableForSale)
            out.push_back(where + " asks for " + std::to_string(G) + " plots bought; " + name + " has " +
                          std::to_string(reachableForSale) + " plots for sale its spawn point reaches" +
                          cutOffNote(cutForSale));
        if (S > towersSoFar * capacity)
            out.push_back(where + " asks for " + std::to_string(S) +
                          " soldiers; the player's towers on islands 0 to " + std::to_string(b) +
                          " hold at most " + std::to_string(towersSoFar * capacity) + " (" +
                          std::to_string(towersSoFar) + " tower plots, " + std::to_string(capacity) +
                          " soldiers a tower)");
    }
    return out;
}

}  // namespace bh
