/*
 * Names islands and checks a level's design record before its numbers are relied on.
 * CheckLevelRecord gathers readable problems in one list instead of stopping at the first, so a
 * level file can be corrected in one go. It tests list lengths first, then the range of the
 * entries, then each minimum price against its maximum, and last the island handles and the home
 * island's type. An empty result means that every test passed.
 */
#include "game/LevelGenerator.h"

namespace bh {

// The index counts from 0 and the name from 1: island 0 of a world named "A" is "Island1A".
std::string IslandNameOf(const LevelGenerator& level, size_t island) {
    return "Island" + std::to_string(island + 1) + level.NameWorld;
}

std::vector<std::string> CheckLevelRecord(const LevelGenerator& l) {
    std::vector<std::string> problems;
    const size_t islands = l.Islands.size();
    // Only a list that is too short is a problem; extra entries pass here, though the range checks
    // below still read them. With 4 islands, a list of 3 is reported and a list of 5 is not.
    auto need = [&](const char* name, size_t have, size_t want, const char* what) {
        if (have < want)
            problems.push_back(std::string("field \"") + name + "\": expected at least " +
                               std::to_string(want) + " entries (one per " + what + "), got " +
                               std::to_string(have));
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
    // These three lists run by bridge, so their length is measured against Bridge and not against
    // Islands.
    const size_t bridges = l.Bridge.size();
    need("UnlockTowers", l.UnlockTowers.size(), bridges, "bridge");
    need("UnlockGrounds", l.UnlockGrounds.size(), bridges, "bridge");
    need("UnlockSoldiers", l.UnlockSoldiers.size(), bridges, "bridge");
    // Every entry within its range (content/README.md lists them), every minimum price at most its
    // maximum: prices, counts and health are never negative, and sums of them stay far from the
    // ends of an int.
    auto within = [&](const char* name, const auto& list, long long lo, long long hi) {
        for (size_t i = 0; i < list.size(); ++i) {
            // The cast lets one check serve both the int lists and TypeCharacters, whose enum
            // class does not convert to a number by itself.
            const long long v = static_cast<long long>(list[i]);
            if (v < lo || v > hi) {
                problems.push_back(std::string("field \"") + name + "[" + std::to_string(i) +
                                   "]\": expected a number in " + std::to_string(lo) + ".." +
                                   std::to_string(hi) + ", got " + std::to_string(v));
                // Stops at the first bad entry, so a list that is wrong throughout adds one range
                // problem and not one per entry.
                return;
            }
        }
    };
    constexpr long long kPrice = kMaxLevelPrice, kCount = 10'000, kTarget = 100'000;
    within("TypeCharacters", l.TypeCharacters, 0, 2);
    within("SoldierPrice", l.SoldierPrice, 0, kPrice);
    within("LimiteGround", l.LimiteGround, 0, kCount);
    within("LimiteBuilding", l.LimiteBuilding, 0, kCount);
    within("CapacityTowers", l.CapacityTowers, 0, kTarget);
    within("NumberPrisoners", l.NumberPrisoners, 0, kCount);
    within("NumberModels", l.NumberModels, 0, kCount);
    within("Bosses_Health", l.Bosses_Health, 0, kTarget);
    within("UnlockTowers", l.UnlockTowers, 0, kTarget);
    within("UnlockGrounds", l.UnlockGrounds, 0, kTarget);
    within("UnlockSoldiers", l.UnlockSoldiers, 0, kTarget);
    // Runs the three price tests for one kind of ground. The field names are put together from the
    // kind, so "Stone" reports as MinPriceStoneGround and MaxPriceStoneGround and must match the
    // record's spelling.
    auto prices = [&](const char* kind, const std::vector<int>& min, const std::vector<int>& max) {
        const std::string minName = std::string("MinPrice") + kind + "Ground",
                          maxName = std::string("MaxPrice") + kind + "Ground";
        within(minName.c_str(), min, 0, kPrice);
        within(maxName.c_str(), max, 0, kPrice);
        // Compares only the indices both lists have, since they may differ in length; a list too
        // short for the islands was reported above. Minimums 50, 300 against maximums 100, 200
        // fail at index 1, because 300 is above 200. Equal prices pass.
        for (size_t i = 0; i < min.size() && i < max.size(); ++i)
            if (min[i] > max[i]) {
                problems.push_back("field \"" + minName + "[" + std::to_string(i) +
                                   "]\": the minimum price " + std::to_string(min[i]) +
                                   " is above the maximum " + std::to_string(max[i]) + " of " + maxName);
                return;
            }
    };
    prices("Normal", l.MinPriceNormalGround, l.MaxPriceNormalGround);
    prices("Stone", l.MinPriceStoneGround, l.MaxPriceStoneGround);
    prices("Tower", l.MinPriceTowerGround, l.MaxPriceTowerGround);
    for (size_t i = 0; i < islands; ++i)
        if (!l.Islands[i]) problems.push_back("field \"Islands\": entry " + std::to_string(i) + " is empty");
    // The emptiness test guards the read of entry 0. A level without islands may have an empty
    // list here, which is no problem.
    if (!l.TypeCharacters.empty() && l.TypeCharacters[0] != LevelGenerator::TypeCharacter::Principal)
        problems.push_back("field \"TypeCharacters\": entry 0 (the home island) must be Principal (0)");
    return problems;
}

}  // namespace bh
