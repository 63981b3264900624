#include "world/LevelKeys.h"

#include <unordered_map>

#include "economy/Ground.h"
#include "game/Island.h"
#include "game/IslandRules.h"
#include "game/SaveKeys.h"
#include "war/Bridge.h"
#include "world/MainGame.h"

namespace bh {

namespace {

void AddAll(std::vector<LevelKey>& out, const std::string& writer, std::initializer_list<std::string> keys,
            bool sameWriter = false) {
    const int id = out.empty() ? 0 : out.back().WriterId + (sameWriter ? 0 : 1);
    for (const std::string& k : keys) out.push_back({k, writer, id});
}

void AddCommander(std::vector<LevelKey>& out, const std::string& owner, bool rival) {
    namespace K = SaveKeys;
    const std::string writer = "commander " + owner;
    AddAll(out, writer, {K::LengthBrick(owner), K::LengthSoldiers(owner), K::FreeSoldiers(owner)});
    if (rival)
        AddAll(out, writer,
               {K::RivalMoney(owner), K::LengthMissions(owner), K::LimitedGround(owner),
                K::LimitedBuilding(owner), K::CommanderState(owner)},
               /*sameWriter=*/true);
}

void AddGround(std::vector<LevelKey>& out, const Ground& g, size_t island) {
    namespace K = SaveKeys;
    const std::string& n = g.Name;
    const std::string writer =
        "plot " + n + " (island " + std::to_string(island) + ", " + g.gameObject().name() + ")";
    AddAll(out, writer, {K::GroundState(n), K::GroundPrice(n), K::GroundOwner(n)});
    switch (g.Types) {
        case Ground::Type::Tower:
            AddAll(out, writer, {K::StatusBuilding(n), K::LengthBricksBuilding(n), K::Capacity(n)}, true);
            break;
        case Ground::Type::TableBrick:
            AddAll(out, writer, {K::LengthTableBricks(n)}, true);
            break;
        case Ground::Type::Prison:
            AddAll(out, writer, {K::Prison(n)}, true);
            break;
        case Ground::Type::RewardModel:
            AddAll(out, writer, {K::RewardModel(n)}, true);
            break;
        default:
            break;
    }
}

}  // namespace

std::vector<LevelKey> LevelKeys(const MainGame& game) {
    namespace K = SaveKeys;
    std::vector<LevelKey> out;
    for (std::string_view k : K::GameWide) out.push_back({std::string(k), "the game", 0});
    if (game.LevelGenerators.empty()) return out;
    const LevelGenerator& l = game.LevelGenerators.front();
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool home = i == 0;
        AddCommander(out, home ? std::string(K::Principal) : K::CompetitorsName(l.NameWorld, index), !home);
        GameObject* root = l.Islands[i].Get();
        auto* island = root ? root->GetComponent<Island>() : nullptr;
        if (!island) continue;
        if (!home) AddAll(out, "island " + std::to_string(i), {K::IslandState(IslandNameOf(l, i))});
        if (island->Prison) {
            const std::string group = K::LoggerGroupName(l.NameWorld, index);
            AddAll(out, "worker group " + group, {K::LoggerFree(group), K::LoggerLengthBrick(group)});
            const int prisoners = i < l.NumberPrisoners.size() ? l.NumberPrisoners[i] : 0;
            for (int k = 0; k < prisoners; ++k)
                AddAll(out, "worker group " + group, {K::LoggerLengthBrick(group, k)}, true);
        }
        for (const auto& g : island->ListGrounds)
            if (const Ground* ground = g.Get()) AddGround(out, *ground, i);
        for (const auto& a : island->ListAnimals)
            if (const GameObject* animal = a.Get()) {
                const std::string& n = animal->name();
                AddAll(out, "barn animal " + n + " (island " + std::to_string(i) + ")",
                       {K::AnimalX(n), K::AnimalY(n), K::AnimalZ(n), K::AnimalRotation(n)});
            }
    }
    for (const auto& b : l.Bridge) {
        const auto* bridge = b ? b->GetComponent<Bridge>() : nullptr;
        if (!bridge) continue;
        const std::string& n = bridge->Name;
        AddAll(out, "bridge " + n + " (" + b->name() + ")",
               {K::BridgeState(n), K::BridgeUnlockedForever(n), K::StatusBuilding(n),
                K::LengthBricksBuilding(n)});
    }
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
