/*
 * Forms island names and checks that a level record's lists are long enough to be indexed by
 * island or by bridge. Problems are gathered instead of stopping at the first, so one call can
 * report several.
 */
#include "world/common/LevelGenerator.h"

namespace bh {

// The index counts from 0 and the name from 1: island 0 gives "Island1" followed by NameWorld.
std::string IslandNameOf(const LevelGenerator& level, size_t island) {
    return "Island" + std::to_string(island + 1) + level.NameWorld;
}

std::vector<std::string> CheckLevelRecord(const LevelGenerator& l) {
    std::vector<std::string> problems;
    const size_t islands = l.Islands.size();
    // Longer lists pass. Four islands with three SoldierPrice entries give: field "SoldierPrice":
    // expected at least 4 entries (one per island), got 3.
    auto need = [&](const char* name, size_t have, size_t want, const char* what) {
        if (have < want)
            problems.push_back(std::string("field \"") + name + "\": expected at least " + std::to_string(want) +
                               " entries (one per " + what + "), got " + std::to_string(have));
    };
    need("TypeCharacters", l.TypeCharacters.size(), islands, "island");
    need("SoldierPrice", l.SoldierPrice.size(), islands, "island");
    need("LimiteGround", l.LimiteGround.size(), islands, "island");
    need("LimiteBuilding", l.LimiteBuilding.size(), islands, "island");
    need("CapacityTowers", l.CapacityTowers.size(), islands, "island");
    need("NumberPrisoners", l.NumberPrisoners.size(), islands, "island");
    need("NumberModels", l.NumberModels.size(), islands, "island");
    need("MinPriceNormalGround", l.MinPriceNormalGround.size(), islands, "island");
    need("MaxPriceNormalGround", l.MaxPriceNormalGround.size(), islands, "island");
    need("MinPriceStoneGround", l.MinPriceStoneGround.size(), islands, "island");
    need("MaxPriceStoneGround", l.MaxPriceStoneGround.size(), islands, "island");
    need("MinPriceTowerGround", l.MinPriceTowerGround.size(), islands, "island");
    need("MaxPriceTowerGround", l.MaxPriceTowerGround.size(), islands, "island");
    need("Bosses_Health", l.Bosses_Health.size(), islands, "island");
    // The number of bridges is taken from the Bridge list itself and is not compared with the
    // number of islands.
    const size_t bridges = l.Bridge.size();
    need("UnlockTowers", l.UnlockTowers.size(), bridges, "bridge");
    need("UnlockGrounds", l.UnlockGrounds.size(), bridges, "bridge");
    need("UnlockSoldiers", l.UnlockSoldiers.size(), bridges, "bridge");
    // Empty entries count towards the size above, so they have to be looked for one by one.
    for (size_t i = 0; i < islands; ++i)
        if (!l.Islands[i]) problems.push_back("field \"Islands\": entry " + std::to_string(i) + " is empty");
    // The guard keeps index 0 valid; a list that is empty although there are islands was already
    // reported above.
    if (!l.TypeCharacters.empty() && l.TypeCharacters[0] != LevelGenerator::TypeCharacter::Principal)
        problems.push_back("field \"TypeCharacters\": entry 0 (the home island) must be Principal (0)");
    return problems;
}

}  // namespace bh
