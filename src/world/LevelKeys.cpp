/*
 * Builds the list of save keys a loaded level would write, and answers questions from it: what the
 * keys are, what an edit changes and whether two writers share one. LevelKeys starts with the
 * game-wide keys, then walks the islands and the bridges of the first level record. For each
 * object it notes the list's size, appends the keys through AddAll, and has Place stamp that new
 * tail with an island and an identity. AddAll derives writer numbers from the last entry, so the
 * order of appending matters. Comparison matches keys by identity, while the collision search
 * matches them by key text and writer number.
 */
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

// A key and the values the game stores under it.
struct KeyOf {
    // Not explicit on purpose of use: a bare key string can stand in AddAll's list, as the barn
    // animals' keys do, and then has default values, meaning any value of its kind.
    KeyOf(std::string key, KeyValues values = {}) : Key(std::move(key)), Values(std::move(values)) {}
    std::string Key;
    KeyValues Values;
};

// The fields are filled by position (Int, Min, Max, Texts), so their order in KeyValues must not
// change without these two helpers. Both bounds are inclusive.
KeyValues Ints(int min, int max = INT_MAX) { return {true, min, max, {}}; }
KeyValues Texts(std::vector<std::string> texts) { return {false, INT_MIN, INT_MAX, std::move(texts)}; }
const KeyValues kCount = Ints(0);
const std::string kDone(SaveFlags::Done), kTrue(SaveFlags::True), kFalse(SaveFlags::False);

// With sameWriter the keys continue the number of the last entry, so such a call must directly
// follow the same object's previous one. Otherwise the number goes up by one: after the game's
// keys, which carry 0, the first commander gets 1, for its rival keys as well.
void AddAll(std::vector<LevelKey>& out, const std::string& writer, std::initializer_list<KeyOf> keys,
            bool sameWriter = false) {
    const int id = out.empty() ? 0 : out.back().WriterId + (sameWriter ? 0 : 1);
    for (const KeyOf& k : keys) out.push_back({k.Key, writer, id, k.Values});
}

// Gives the keys from `from` on their island and identity (none: each key is its own).
void Place(std::vector<LevelKey>& out, size_t from, int island, const std::string& identity = "") {
    // The number after # is the key's place among those added since from. A plot's state, price
    // and owner keys become #0, #1 and #2, and the first key of its type #3. Two levels are
    // comparable because both are numbered by this same order.
    for (size_t k = from; k < out.size(); ++k) {
        out[k].Island = island;
        out[k].Identity = identity.empty() ? out[k].Key : identity + " #" + std::to_string(k - from);
    }
}

// Where a tile lies on the map, for its keys' identity.
std::string TileIdentity(const char* kind, const GameObject& tile) {
    const MapGenerator* gen = tile.scene().FindObjectOfType<MapGenerator>(true);
    // Without a map there is no cell to name; the empty text makes Place fall back to the key
    // itself as identity.
    if (!gen) return {};
    const MapCell c = CellOf(*gen, tile.transform().position());
    return std::string(kind) + " at column " + std::to_string(c.column) + ", row " + std::to_string(c.row);
}

void AddCommander(std::vector<LevelKey>& out, const std::string& owner, bool rival) {
    namespace K = SaveKeys;
    const std::string writer = "commander " + owner;
    AddAll(out, writer,
           {{K::LengthBrick(owner), kCount},
            {K::LengthSoldiers(owner), kCount},
            {K::FreeSoldiers(owner), Texts({kDone})}});
    // Only rivals store these keys; the player's commander stops at the three above. They are the
    // same writer's, so they keep its number.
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
    // The keys common to all plots go first, which keeps their identity numbers the same whatever
    // the plot's type adds after them.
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
    // A game-wide key not named above gets no limits.
    return {};
}

}  // namespace

std::vector<LevelKey> LevelKeys(const MainGame& game) {
    namespace K = SaveKeys;
    std::vector<LevelKey> out;
    // Island and Identity are left at their defaults, so these keys belong to no island (-1).
    // Their shared number 0 makes them one writer.
    for (std::string_view k : K::GameWide) out.push_back({std::string(k), "the game", 0, GameWideValues(k)});
    if (game.LevelGenerators.empty()) return out;
    const LevelGenerator& l = game.LevelGenerators.front();
    // A plot may be owned by the player or by the commander of any island from 1 on, so each
    // plot's owner key gets this whole list.
    std::vector<std::string> owners{std::string(K::Principal)};
    for (size_t i = 1; i < l.Islands.size(); ++i)
        owners.push_back(K::CompetitorsName(l.NameWorld, static_cast<int>(i)));
    for (size_t i = 0; i < l.Islands.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool home = i == 0;
        const std::string islandName = "island " + std::to_string(i);
        size_t from = out.size();
        // The commander's keys are added before the island object is looked at, so an island slot
        // with no object still contributes them.
        AddCommander(out, home ? std::string(K::Principal) : K::CompetitorsName(l.NameWorld, index), !home);
        Place(out, from, index, "commander of " + islandName);
        GameObject* root = l.Islands[i].Get();
        auto* island = root ? root->GetComponent<Island>() : nullptr;
        if (!island) continue;
        // The first island is the player's home and has no state key; the others can be colonized.
        if (!home) {
            const std::string name = IslandNameOf(l, i);
            from = out.size();
            AddAll(out, islandName,
                   {{K::IslandState(name), Texts({name, std::string(SaveFlags::WasColonized)})}});
            Place(out, from, index, islandName);
        }
        if (island->Prison) {
            const std::string group = K::LoggerGroupName(l.NameWorld, index);
            from = out.size();
            AddAll(out, "worker group " + group,
                   {{K::LoggerFree(group), Texts({kDone})}, {K::LoggerLengthBrick(group), kCount}});
            // NumberPrisoners may be shorter than the island list; a missing entry counts as none.
            // With 3 prisoners the group has its two keys plus one for each of 0, 1 and 2: five
            // keys, #0 to #4.
            const int prisoners = i < l.NumberPrisoners.size() ? l.NumberPrisoners[i] : 0;
            for (int k = 0; k < prisoners; ++k)
                AddAll(out, "worker group " + group, {{K::LoggerLengthBrick(group, k), kCount}}, true);
            Place(out, from, index, "workers of " + islandName);
        }
        for (const auto& g : island->ListGrounds)
            if (const Ground* ground = g.Get()) {
                from = out.size();
                AddGround(out, *ground, i, owners);
                Place(out, from, index, TileIdentity("plot", ground->gameObject()));
            }
        for (const auto& a : island->ListAnimals)
            if (const GameObject* animal = a.Get()) {
                const std::string& n = animal->name();
                from = out.size();
                AddAll(out, "barn animal " + n + " (island " + std::to_string(i) + ")",
                       {K::AnimalX(n), K::AnimalY(n), K::AnimalZ(n), K::AnimalRotation(n)});
                // No identity is given, so an animal is known by its name alone: renaming one
                // shows up as four dropped keys and four added ones, not as renamed.
                Place(out, from, index);
            }
    }
    for (size_t k = 0; k < l.Bridge.size(); ++k) {
        const GameObject* b = l.Bridge[k].Get();
        const auto* bridge = b ? b->GetComponent<Bridge>() : nullptr;
        if (!bridge) continue;
        const std::string& n = bridge->Name;
        const size_t from = out.size();
        // The last two keys are formed by the same functions as a tower plot's, so a bridge and a
        // tower plot of one name would meet on them; their different writer numbers let
        // FindKeyCollision tell.
        AddAll(out, "bridge " + n + " (" + b->name() + ")",
               {{K::BridgeState(n),
                 Texts({n, std::string(SaveFlags::Locked), std::string(SaveFlags::Unlocked)})},
                {K::BridgeUnlockedForever(n), Texts({kTrue})},
                {K::StatusBuilding(n), Texts({std::string(SaveFlags::Complete), ""})},
                {K::LengthBricksBuilding(n), kCount}});
        Place(out, from, static_cast<int>(k), TileIdentity("bridge", *b));
    }
    // Comparison looks keys up by identity, so none may stay empty here.
    for (LevelKey& k : out)
        if (k.Identity.empty()) k.Identity = k.Key;  // the game's own keys
    return out;
}

std::string ListLevelKeys(const MainGame& game) {
    std::string out;
    for (const LevelKey& k : LevelKeys(game))
        out += k.Key + "\t" + (k.Island < 0 ? std::string("-") : "island " + std::to_string(k.Island)) +
               "\t" + k.Writer + "\n";
    return out;
}

std::vector<std::string> CompareLevelKeys(const MainGame& before, const MainGame& after) {
    // The pointers refer to elements of the list is, which must not grow or be reordered while
    // this map is in use.
    std::map<std::string, const LevelKey*> now;
    const std::vector<LevelKey> was = LevelKeys(before), is = LevelKeys(after);
    for (const LevelKey& k : is) now.emplace(k.Identity, &k);
    std::vector<std::string> out;
    std::set<std::string> kept;
    for (const LevelKey& k : was) {
        // A tile that keeps its cell but gets another name is found here and reported as renamed.
        // A tile moved to a free cell is not found: its keys are dropped, and those at the new
        // cell count as added.
        auto it = now.find(k.Identity);
        if (it == now.end()) {
            out.push_back("dropped " + k.Key + " (" + k.Writer + ")");
            continue;
        }
        // Renamed keys are marked too, so they are not counted again as added below.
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
    // The views point into the strings of keys, so that list must stay unchanged while the map is
    // searched.
    std::unordered_map<std::string_view, const LevelKey*> first;
    const std::vector<LevelKey> keys = LevelKeys(game);
    for (const LevelKey& k : keys) {
        auto [it, fresh] = first.emplace(k.Key, &k);
        // Numbers are compared, not the writers' texts, since two objects may be described alike.
        // One writer repeating its own key is no collision.
        if (!fresh && it->second->WriterId != k.WriterId)
            return "two objects would store under the same save key \"" + k.Key +
                   "\": " + it->second->Writer + " and " + k.Writer + "; rename one of them";
    }
    return {};
}

}  // namespace bh
