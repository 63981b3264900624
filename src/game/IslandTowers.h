#pragma once
// The towers of an island that the saved game counts as standing: what a war sends its soldiers
// from and to, and what a revenge or an escape aims at.

#include <vector>

#include "game/Island.h"

namespace bh {

class Store;

// The tower plots of `island` whose stored state is "Unlocked" and whose site's status is
// "Complete", in the island's plot order (its ListGrounds, not nearest first). A plot that is
// gone, or a tower plot without a site, is left out.
std::vector<PlotFacts> FinishedTowers(const Island& island, const Store& store);

}  // namespace bh
