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

// A key and the values the game stores under it.
struct KeyOf {
    KeyOf(std::string key, KeyValues values = {}) : Key(std::move(key)), Values(std::move(values)) {}
    std::string Key;
    KeyValues Values;
};

KeyValues Ints(int min, int max = INT_MAX) { return {true, min, max, {}}; }
KeyValues Texts(std::vector<std::string> texts) { return {false, INT_MIN, INT_MAX, std::move(texts)}; }
const KeyValues kCount = Ints(0);
const std::string kDone(SaveFlags::Done), kTrue(SaveFlags::True), kFalse(SaveFlags::False);

void AddAll(std::vector<LevelKey>& out, const std::string& writer, std::initializer_list<KeyOf> keys,
            bool sameWriter = false) {
    const int id = out.empty() ? 0 : out.back().WriterId + (sameWriter ? 0 : 1);
    for (const KeyOf& k : keys) out.push_back({k.Key, writer, id, k.Values});
}

void AddCommander(std::vector<LevelKey>& out, const std::string& owner, bool rival) {
    namespace K = SaveKeys;
    const std::string writer = "commander " + owner;
    AddAll(out, writer,
           {{K::LengthBrick(owner), kCount},
            {K::LengthSoldiers(owner), kCount},
            {K::FreeSoldiers(owner), Texts({kDone})}});
    if (rival)
        AddAll(out, writer,
               {{K::RivalMoney(owner), kCount},
                {K::LengthMissions(owner), Ints(0, 4)},
                {K::LimitedGround(owner), kCount},
                {K::LimitedBuilding(owner), kCount},
                {K::CommanderState(owner), Texts({owner, std::string(SaveFlags::Death)})}},
               /*sameWriter=*/true);
}

void AddGround(std::vector<LevelKey>& out, const Ground& g, size_t island,
               const std::vector<std::string>& owners) {
    namespace K = SaveKeys;
    const std::string& n = g.Name;
    const std::string writer =
        "plot " + n + " (island " + std::to_string(island) + ", " + g.gameObject().name() + ")";
    AddAll(out, writer,
           {{K::GroundState(n), Texts({n, std::string(SaveFlags::Locked), std::string(SaveFlags::Unlocked)})},
            {K::GroundPrice(n), kCount},
            {K::GroundOwner(n), Texts(owners)}});
    switch (g.Types) {
        case Ground::Type::Tower:
            AddAll(out, writer,
                   {{K::StatusBuilding(n), Texts({std::string(SaveFlags::Complete), ""})},
                    {K::LengthBricksBuilding(n), kCount},
                    {K::Capacity(n), kCount}},
                   true);
            break;
        case Ground::Type::TableBrick:
            AddAll(out, writer, {{K::LengthTableBricks(n), kCount}}, true);
            break;
        case Ground::Type::Prison:
            AddAll(out, writer, {{K::Prison(n), Texts({std::string(SaveFlags::Empty)})}}, true);
            break;
        case Ground::Type::RewardModel:
            AddAll(out, writer, {{K::RewardModel(n), Texts({std::string(SaveFlags::Rewarded)})}}, true);
            break;
        default:
            break;
    }
}

KeyValues GameWideValues(std::string_view k) {
    namespace K = SaveKeys;
    if (k == K::Money || k == K::RewardModelCard) return kCount;
    if (k == K::StartWar) return Ints(0, 1);
    if (k == K::Tutorial) return Ints(0, 9);
    if (k == K::EscapeScenario) return Ints(0, 4);
    if (k == K::AttackScenario) return Ints(0, 3);
    if (k == K::ActiveTutorial || k == K::GoldenStone) return Texts({kTrue, kFalse});
    if (k == K::FirstStone || k == K::FirstSell || k == K::FirstGroundPurchased ||
        k == K::FirstBuildComplete || k == K::FirstRewardModel || k == K::GenerateIslandPrice)
        return Texts({kDone});
    return {};
}

}  // namespace

std::vector<LevelKey> LevelKeys(const MainGame& game) {
    namespace K = SaveKeys;
    std::vector<LevelKey> out;
    for (std::string_view k : K::GameWide) out.push_back({std::string(k), "the game", 0, GameWideValues(k)});
    if (game.LevelGenerators.empty()) return out;
    const LevelGenerator& l = game.LevelGenerators.front();
    std::vector<std::string> owners{std::string(K::Principal)};
    for (size_t i = 1; i < l.Islands.size(); ++i)
        owners.push_back(K::CompetitorsName(l.NameWorld, static_cast<int>(i)));
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool home = i == 0;
        AddCommander(out, home ? std::string(K::Principal) : K::CompetitorsName(l.NameWorld, index), !home);
        GameObject* root = l.Islands[i].Get();
        auto* island = root ? root->GetComponent<Island>() : nullptr;
        if (!island) continue;
        if (!home) {
            const std::string name = IslandNameOf(l, i);
            AddAll(out, "island " + std::to_string(i),
                   {{K::IslandState(name), Texts({name, std::string(SaveFlags::WasColonized)})}});
        }
        if (island->Prison) {
            const std::string group = K::LoggerGroupName(l.NameWorld, index);
            AddAll(out, "worker group " + group,
                   {{K::LoggerFree(group), Texts({kDone})}, {K::LoggerLengthBrick(group), kCount}});
        }
        for (const auto& g : island->ListGrounds)
            if (const Ground* ground = g.Get()) AddGround(out, *ground, i, owners);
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
               {{K::BridgeState(n),
                 Texts({n, std::string(SaveFlags::Locked), std::string(SaveFlags::Unlocked)})},
                {K::BridgeUnlockedForever(n), Texts({kTrue})},
                {K::StatusBuilding(n), Texts({std::string(SaveFlags::Complete), ""})},
                {K::LengthBricksBuilding(n), kCount}});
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
