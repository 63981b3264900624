/*
 * Makes the tutorial's four component types known to the registry by name, then sets numeric
 * limits on some of their fields.
 */
#include "tutorial/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "tutorial/GoalTracker.h"
#include "tutorial/MainTutorial.h"
#include "tutorial/WayPoint.h"

namespace bh {

void RegisterTutorialComponents(ComponentRegistry& registry) {
    // The range rows below repeat these names as plain strings, so a renamed component must change
    // in both places; the compiler cannot notice a mismatch.
    registry.Register<MainTutorial>("MainTutorial");
    registry.Register<WayPoint>("WayPoint");
    registry.Register<WayPointGuide>("WayPointGuide");
    registry.Register<GoalTracker>("GoalTracker");
    constexpr double kFar = 10'000;
    // A row is component, field, lowest, highest: TimerWriteText's default of 0.03 lies within its
    // 0 to 10.
    registry.SetRanges({
        {"MainTutorial", "PositionHand", -kFar, kFar},
        {"MainTutorial", "RotationHand", -360, 360},
        {"MainTutorial", "TimerWriteText", 0, 10},
        {"MainTutorial", "OffSet_Stone", -kFar, kFar},
        {"MainTutorial", "OffSet_Market", -kFar, kFar},
        {"MainTutorial", "OffSet_Ground", -kFar, kFar},
        {"MainTutorial", "OffSet_Tower", -kFar, kFar},
        {"MainTutorial", "OffSet_Soldier", -kFar, kFar},
        {"MainTutorial", "OffSet_CapacityTower", -kFar, kFar},
        {"MainTutorial", "OffSet_Bridge", -kFar, kFar},
        {"MainTutorial", "OffSet_Prison", -kFar, kFar},
        {"WayPoint", "OffSet", -kFar, kFar},
        {"WayPoint", "DistanceRadius", 0, kFar},
        {"GoalTracker", "Interval", 0, 10},
    });
}

}  // namespace bh
