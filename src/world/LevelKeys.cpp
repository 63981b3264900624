#include "world/LevelKeys.h"

#include <map>
#include <set>
#include <unordered_map>

#include "economy/Ground.h"
#include "game/Island.h"
#include "game/IslandRules.h"
#include "game/SaveKeys.h"
#include "war/Bridge.h"
#include "world/Level.h"
#include "world/MainGame.h"
#include "world/MapGenerator.h"

namespace bh {

namespace {

// The keys one writer stores; `identity` names the writer whatever it is called (its cell, its
// island), each key's place among the writer's keys completes it.
void AddAll(std::vector<LevelKey>& out, const std::string& writer, std::initializer_list<std::string> keys,
            bool sameWriter = false, int island = -1, const std::string& identity = "") {
    const int id = out.empty() ? 0 : out.back().WriterId + (sameWriter ? 0 : 1);
    int slot = 0;
    if (sameWriter)
        for (auto it = out.rbegin(); it != out.rend() && it->WriterId == id; ++it) ++slot;
    for (const std::string& k : keys)
        out.push_back({k, writer, id, island, identity.empty() ? k : identity + " #" + std::to_string(slot++)});
}

// Where a tile lies on the map, for its keys' identity.
std::string TileIdentity(const char* kind, const GameObject& tile) {
    const MapGenerator* gen = tile.scene().FindObjectOfType<MapGenerator>(true);
    if (!gen) return {};
    const MapCell c = CellOf(*gen, tile.transform().position());
    return std::string(kind) + " at column " + std::to_string(c.column) + ", row " + std::to_string(c.row);
}

void AddCommander(std::vector<LevelKey>& out, const std::string& owner, bool rival, int island) {
    namespace K = SaveKeys;
    const std::string writer = "commander " + owner;
    const std::string identity = "commander of island " + std::to_string(island);
    AddAll(out, writer, {K::LengthBrick(owner), K::LengthSoldiers(owner), K::FreeSoldiers(owner)}, false, island,
           identity);
    if (rival)
        AddAll(out, writer,
               {K::RivalMoney(owner), K::LengthMissions(owner), K::LimitedGround(owner),
                K::LimitedBuilding(owner), K::CommanderState(owner)},
               /*sameWriter=*/true, island, identity);
}

void AddGround(std::vector<LevelKey>& out, const Ground& g, size_t island) {
    namespace K = SaveKeys;
    const std::string& n = g.Name;
    const std::string writer =
        "plot " + n + " (island " + std::to_string(island) + ", " + g.gameObject().name() + ")";
    const int i = static_cast<int>(island);
    const std::string identity = TileIdentity("plot", g.gameObject());
    AddAll(out, writer, {K::GroundState(n), K::GroundPrice(n), K::GroundOwner(n)}, false, i, identity);
    switch (g.Types) {
        case Ground::Type::Tower:
            AddAll(out, writer, {K::StatusBuilding(n), K::LengthBricksBuilding(n), K::Capacity(n)}, true, i, identity);
            break;
        case Ground::Type::TableBrick:
            AddAll(out, writer, {K::LengthTableBricks(n)}, true, i, identity);
            break;
        case Ground::Type::Prison:
            AddAll(out, writer, {K::Prison(n)}, true, i, identity);
            break;
        case Ground::Type::RewardModel:
            AddAll(out, writer, {K::RewardModel(n)}, true, i, identity);
            break;
        default:
            break;
    }
}

}  // namespace

std::vector<LevelKey> LevelKeys(const MainGame& game) {
    namespace K = SaveKeys;
    std::vector<LevelKey> out;
    for (std::string_view k : K::GameWide) out.push_back({std::string(k), "the game", 0, -1, std::string(k)});
    if (game.LevelGenerators.empty()) return out;
    const LevelGenerator& l = game.LevelGenerators.front();
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool home = i == 0;
        AddCommander(out, home ? std::string(K::Principal) : K::CompetitorsName(l.NameWorld, index), !home, index);
        GameObject* root = l.Islands[i].Get();
        auto* island = root ? root->GetComponent<Island>() : nullptr;
        if (!island) continue;
        const std::string islandName = "island " + std::to_string(i);
        if (!home) AddAll(out, islandName, {K::IslandState(IslandNameOf(l, i))}, false, index, islandName);
        if (island->Prison) {
            const std::string group = K::LoggerGroupName(l.NameWorld, index);
            AddAll(out, "worker group " + group, {K::LoggerFree(group), K::LoggerLengthBrick(group)}, false, index,
                   "workers of " + islandName);
        }
        for (const auto& g : island->ListGrounds)
            if (const Ground* ground = g.Get()) AddGround(out, *ground, i);
        for (const auto& a : island->ListAnimals)
            if (const GameObject* animal = a.Get()) {
                const std::string& n = animal->name();
                AddAll(out, "barn animal " + n + " (island " + std::to_string(i) + ")",
                       {K::AnimalX(n), K::AnimalY(n), K::AnimalZ(n), K::AnimalRotation(n)}, false, index);
            }
    }
    for (size_t b = 0; b < l.Bridge.size(); ++b) {
        const GameObject* tile = l.Bridge[b].Get();
        const auto* bridge = tile ? tile->GetComponent<Bridge>() : nullptr;
        if (!bridge) continue;
        const std::string& n = bridge->Name;
        AddAll(out, "bridge " + n + " (" + tile->name() + ")",
               {K::BridgeState(n), K::BridgeUnlockedForever(n), K::StatusBuilding(n),
                K::LengthBricksBuilding(n)},
               false, static_cast<int>(b), TileIdentity("bridge", *tile));
    }
    return out;
}

std::string ListLevelKeys(const MainGame& game) {
    std::string out;
    for (const LevelKey& k : LevelKeys(game))
        out += k.Key + "\t" + (k.Island < 0 ? std::string("-") : "island " + std::to_string(k.Island)) + "\t" +
               k.Writer + "\n";
    return out;
}

std::vector<std::string> CompareLevelKeys(const MainGame& before, const MainGame& after) {
    std::map<std::string, const LevelKey*> now;
    const std::vector<LevelKey> was = LevelKeys(before), is = LevelKeys(after);
    for (const LevelKey& k : is) now.emplace(k.Identity, &k);
    std::vector<std::string> out;
    std::set<std::string> kept;
    for (const LevelKey& k : was) {
        auto it = now.find(k.Identity);
        if (it == now.end()) {
            out.push_back("dropped " + k.Key + " (" + k.Writer + ")");
            continue;
        }
        kept.insert(it->first);
        if (it->second->Key != k.Key)
            out.push_back("renamed " + k.Key + " -> " + it->second->Key + " (" + k.Writer + " is now " +
                          it->second->Writer + ")");
    }
    int added = 0;
    for (const LevelKey& k : is) added += !kept.count(k.Identity);
    if (added > 0) out.push_back("added " + std::to_string(added) + " keys");
    return out;
}

std::string FindKeyCollision(const MainGame& game) {
    std::unordered_map<std::string_view, const LevelKey*> first;
    const std::vector<LevelKey> keys = LevelKeys(game);
    for (const LevelKey& k : keys) {
        auto [it, fresh] = first.emplace(k.Key, &k);
        if (!fresh && it->second->WriterId != k.WriterId)
            return "two objects would store under the same save key \"" + k.Key +
                   "\": " + it->second->Writer + " and " + k.Writer + "; rename one of them";
    }
    return {};
}

}  // namespace bh
