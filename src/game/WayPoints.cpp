/*
 * Converts marker kinds to names and back through one array indexed by the enum's value.
 */
#include "game/WayPoints.h"

#include <array>

namespace bh {

namespace {
// The order must follow WayPointType: "Ground" at index 2 becomes the enumerator of value 2.
constexpr std::array<std::string_view, 7> kWayPointNames = {"Stone",  "Market", "Ground",     "Tower",
                                                            "Bridge", "Prison", "RewardModel"};
}

std::optional<WayPointType> WayPointTypeByName(std::string_view name) {
    for (size_t i = 0; i < kWayPointNames.size(); ++i)
        if (kWayPointNames[i] == name) return static_cast<WayPointType>(i);
    return std::nullopt;
}

std::string_view WayPointTypeName(WayPointType type) {
    auto i = static_cast<size_t>(type);
    // A value outside the enum gives an empty view instead of a read past the array.
    return i < kWayPointNames.size() ? kWayPointNames[i] : std::string_view{};
}

}  // namespace bh
