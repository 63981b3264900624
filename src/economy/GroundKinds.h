#pragma once
// The kinds of ground plot, in one table: what each is called in content and in `level check`,
// which of the plot's fields holds what stands on it, where its island records that, and what
// the plot does for it at set-up. A new kind of plot is a new row here (and its enum value).

#include <optional>
#include <span>
#include <string_view>

#include "economy/Ground.h"
#include "game/Island.h"

namespace bh {

struct GroundKind {
    Ground::Type Type;
    std::string_view Name;
    // The plot's field that holds its building; null for a plot that holds none, or whose whole
    // tile is the building (HeldIsTile).
    Handle<GameObject> Ground::*Held = nullptr;
    bool HeldIsTile = false;
    // The island's field that records the building; null when the island keeps no record of it.
    Handle<GameObject> bh::Island::*IslandLink = nullptr;
    // The plot's own set-up of what stands on it (the floor's turn, the stones), before its look.
    void (Ground::*SetUp)() = nullptr;
    // The building's first renderer takes the owner colour along with the rim.
    bool PaintsHeld = false;
    // After a missile strike, the building's navigation obstacle is switched off again.
    bool ObstacleOffOnRestore = false;
    // The badge on the price tag of a plot for sale: what the buyer gets (a picture of
    // content/sprites and a short caption).
    std::string_view TagIcon;
    std::string_view TagCaption;
};

std::span<const GroundKind> GroundKinds();
// The row of a kind; every value of Ground::Type has one.
const GroundKind& KindOf(Ground::Type type);
std::optional<Ground::Type> GroundTypeByName(std::string_view name);

}  // namespace bh
