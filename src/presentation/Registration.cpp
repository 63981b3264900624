/*
 * Ties the name MainCamera to its component type, then gives bounds for its two masks and nine
 * offsets, keyed by the same strings that MainCamera::Fields() lists.
 */
#include "presentation/Registration.h"

#include <limits>

#include "platform/content/ComponentRegistry.h"

#include "presentation/MainCamera.h"

namespace bh {

void RegisterPresentationComponents(ComponentRegistry& registry) {
    registry.Register<MainCamera>("MainCamera");
    // A double holds a 32-bit int exactly, so -kAnyInt - 1 is the lowest int, -2147483648, and the
    // every-layer mask -1 stays in range.
    constexpr double kAnyInt = std::numeric_limits<int>::max();
    constexpr double kFar = 10'000;
    registry.SetRanges({
        {"MainCamera", "Everthing_Mask", -kAnyInt - 1, kAnyInt},
        {"MainCamera", "UI_Mask", -kAnyInt - 1, kAnyInt},
        {"MainCamera", "OffSet", -kFar, kFar},
        {"MainCamera", "OffSetJetski", -kFar, kFar},
        {"MainCamera", "OffSetBoat", -kFar, kFar},
        {"MainCamera", "OffSetTank", -kFar, kFar},
        {"MainCamera", "OffSetJeep", -kFar, kFar},
        {"MainCamera", "OffSetCannon", -kFar, kFar},
        {"MainCamera", "OffSetTower", -kFar, kFar},
        {"MainCamera", "OffSetHelicopter", -kFar, kFar},
        {"MainCamera", "OffSetFighterAircraft", -kFar, kFar},
    });
}

}  // namespace bh
