#pragma once
// The level design record: per-island (or per-bridge) prices, limits and targets of one level,
// set in the level file. MainGame uses the first record of its LevelGenerators.

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace bh {

struct LevelGenerator {
    enum class TypeCharacter : int { Principal = 0, Competitor = 1, Boss = 2 };

    Handle<GameObject> World;  // root of all world content; inactive until MainGame switches it on
    Handle<GameObject> Water;
    std::vector<Handle<GameObject>> Islands;  // by island index; 0 is the home island
    std::vector<Handle<GameObject>> Bridge;   // by bridge index
    std::vector<Handle<GameObject>> Animals;  // barn animal templates
    std::vector<int> SoldierPrice;
    std::vector<int> LimiteGround;
    std::vector<int> LimiteBuilding;
    std::vector<int> CapacityTowers;
    std::vector<int> UnlockTowers;    // by bridge index
    std::vector<int> UnlockGrounds;   // by bridge index
    std::vector<int> UnlockSoldiers;  // by bridge index
    std::vector<int> NumberPrisoners;
    std::vector<int> NumberModels;
    std::vector<int> MinPriceNormalGround, MaxPriceNormalGround;
    std::vector<int> MinPriceStoneGround, MaxPriceStoneGround;
    std::vector<int> MinPriceTowerGround, MaxPriceTowerGround;
    std::vector<int> Bosses_Health;
    std::string NameWorld;
    std::vector<TypeCharacter> TypeCharacters;

    static constexpr auto Fields() {
        return std::tuple{Field{"World", &LevelGenerator::World},
                          Field{"Water", &LevelGenerator::Water},
                          Field{"Islands", &LevelGenerator::Islands},
                          Field{"Bridge", &LevelGenerator::Bridge},
                          Field{"Animals", &LevelGenerator::Animals},
                          Field{"SoldierPrice", &LevelGenerator::SoldierPrice},
                          Field{"LimiteGround", &LevelGenerator::LimiteGround},
                          Field{"LimiteBuilding", &LevelGenerator::LimiteBuilding},
                          Field{"CapacityTowers", &LevelGenerator::CapacityTowers},
                          Field{"UnlockTowers", &LevelGenerator::UnlockTowers},
                          Field{"UnlockGrounds", &LevelGenerator::UnlockGrounds},
                          Field{"UnlockSoldiers", &LevelGenerator::UnlockSoldiers},
                          Field{"NumberPrisoners", &LevelGenerator::NumberPrisoners},
                          Field{"NumberModels", &LevelGenerator::NumberModels},
                          Field{"MinPriceNormalGround", &LevelGenerator::MinPriceNormalGround},
                          Field{"MaxPriceNormalGround", &LevelGenerator::MaxPriceNormalGround},
                          Field{"MinPriceStoneGround", &LevelGenerator::MinPriceStoneGround},
                          Field{"MaxPriceStoneGround", &LevelGenerator::MaxPriceStoneGround},
                          Field{"MinPriceTowerGround", &LevelGenerator::MinPriceTowerGround},
                          Field{"MaxPriceTowerGround", &LevelGenerator::MaxPriceTowerGround},
                          Field{"Bosses_Health", &LevelGenerator::Bosses_Health},
                          Field{"NameWorld", &LevelGenerator::NameWorld},
                          Field{"TypeCharacters", &LevelGenerator::TypeCharacters}};
    }
};

// Name of island i (from 1 on): "Island" + (i + 1) + NameWorld.
std::string IslandNameOf(const LevelGenerator& level, size_t island);

// The highest price, soldier price included, a level may set.
constexpr int kMaxLevelPrice = 1'000'000'000;

// Checks that every array indexed by island is at least as long as Islands and every array
// indexed by bridge at least as long as Bridge, that every entry lies in its range (prices
// 0..kMaxLevelPrice, counts 0..10000, targets and health 0..100000, TypeCharacters 0..2) and
// that no minimum price is above its maximum. Returns one problem per faulty array.
std::vector<std::string> CheckLevelRecord(const LevelGenerator& level);

}  // namespace bh
