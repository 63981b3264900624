#pragma once
// The guide marker: one marker on the HUD over the next thing to do (a stone, the market, a plot,
// a tower site, a bridge, a prison, a reward model). While its goal is off the screen it sticks
// to the screen's edge with an arrow toward the goal and the distance to it. Asking for a marker
// replaces the one shown; whoever sees the goal reached removes it.
//
// Objects take the guide once (FindWayPoints, or a WayPointsRef member) and keep it.

#include <optional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/ServiceRef.h"

namespace bh {

class Scene;

// The kinds of goal; each has its own icon in the marker.
enum class WayPointType { Stone, Market, Ground, Tower, Bridge, Prison, RewardModel };

// "Stone", "Market", "Ground", "Tower", "Bridge", "Prison", "RewardModel"; none for another text.
std::optional<WayPointType> WayPointTypeByName(std::string_view name);
std::string_view WayPointTypeName(WayPointType type);

class WayPoints {
  public:
    virtual ~WayPoints() = default;
    // A marker of that kind over Goal, in place of the one shown, if any.
    virtual void ManageWayPoint(WayPointType Type, GameObject& Goal) = 0;
    // No marker (nothing happens when none is shown).
    virtual void DestroyWayPoint() = 0;
    // The marker shown now; null when none is.
    virtual GameObject* CurrentWayPoint() const = 0;
};

using WayPointsRef = ServiceRef<WayPoints>;

inline void ProvideWayPoints(Scene& scene, Component& owner, WayPoints& api) {
    WayPointsRef::Provide(scene, owner, api);
}
inline WayPointsRef FindWayPoints(const Scene& scene) { return WayPointsRef::Find(scene); }

}  // namespace bh
