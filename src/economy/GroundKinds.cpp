/*
 * Keeps one constant table with a row for each value of Ground::Type and answers lookups by value
 * or by name. Rows sit at the enum's own number, so KindOf can index straight into the table, and
 * a compile-time check keeps the two in step. GroundKinds and KindOf hand out views of this static
 * data, so their results stay valid for the whole run.
 */
#include "economy/GroundKinds.h"

#include <array>

namespace bh {

namespace {
using T = Ground::Type;
// A member that a row leaves out keeps its default from GroundKind: a null pointer, false or empty
// text.
constexpr std::array<GroundKind, 9> kKinds = {{
    {.Type = T::Normal,
     .Name = "Normal",
     .SetUp = &Ground::TurnFloor,
     .TagIcon = "Kind_Land",
     .TagCaption = "LAND"},
    {.Type = T::Stone,
     .Name = "Stone",
     .SetUp = &Ground::ManageStone,
     .TagIcon = "Kind_Stone",
     .TagCaption = "STONES"},
    {.Type = T::Tower,
     .Name = "Tower",
     .Held = &Ground::Building,
     .TagIcon = "Kind_Tower",
     .TagCaption = "TOWER"},
    {.Type = T::Market,
     .Name = "Market",
     .Held = &Ground::Market,
     .IslandLink = &Island::Market,
     .TagIcon = "Kind_Market",
     .TagCaption = "MARKET"},
    {.Type = T::Bunker,
     .Name = "Bunker",
     .Held = &Ground::Bunker,
     .IslandLink = &Island::Bunker,
     .PaintsHeld = true,
     .ObstacleOffOnRestore = true,
     .TagCaption = "BUNKER"},
    {.Type = T::Barn,
     .Name = "Barn",
     .HeldIsTile = true,
     .IslandLink = &Island::Barn,
     .ObstacleOffOnRestore = true,
     .TagCaption = "BARN"},
    {.Type = T::Prison,
     .Name = "Prison",
     .Held = &Ground::Prison,
     .IslandLink = &Island::Prison,
     .ObstacleOffOnRestore = true,
     .TagCaption = "PRISON"},
    {.Type = T::RewardModel,
     .Name = "RewardModel",
     .Held = &Ground::RewardModel,
     .IslandLink = &Island::RewardModel,
     .ObstacleOffOnRestore = true,
     .TagCaption = "MODEL"},
    {.Type = T::TableBrick,
     .Name = "TableBrick",
     .Held = &Ground::TableBrick,
     .IslandLink = &Island::TableBrick,
     .ObstacleOffOnRestore = true,
     .TagCaption = "BRICKS"},
}};

// Rows stand in the order of the enum's values, so a kind is found by its value.
constexpr bool InEnumOrder() {
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (static_cast<size_t>(kKinds[i].Type) != i) return false;
    return true;
}
static_assert(InEnumOrder(), "ground kinds stand in the order of Ground::Type");
}  // namespace

std::span<const GroundKind> GroundKinds() { return kKinds; }

const GroundKind& KindOf(Ground::Type type) {
    // A negative value becomes a huge index here, so the single bound check below catches both
    // ends and falls back to the Normal row.
    auto i = static_cast<size_t>(type);
    return i < kKinds.size() ? kKinds[i] : kKinds[0];
}

std::optional<Ground::Type> GroundTypeByName(std::string_view name) {
    // The match is exact, case included, and an unknown name gives nullopt rather than the Normal
    // row.
    for (const GroundKind& k : kKinds)
        if (k.Name == name) return k.Type;
    return std::nullopt;
}

}  // namespace bh
