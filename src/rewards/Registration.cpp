/*
 * Registers the four reward component types under their string names, setting each type's numeric
 * bounds right after its registration.
 */
#include "rewards/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "rewards/Catapult.h"
#include "rewards/MainRewardModel.h"
#include "rewards/RewardModel.h"

namespace bh {

void RegisterRewardComponents(ComponentRegistry& registry) {
    registry.Register<RewardModel>("RewardModel");
    registry.SetRange("RewardModel", "Timer", 0.05, 60);
    registry.Register<Catapult>("Catapult");
    registry.SetRange("Catapult", "AngleRope", -1000, 1000);
    registry.SetRange("Catapult", "ScaleRope", -10000, 10000);
    // The bounds span the whole signed 32-bit range, and as doubles they are computed without
    // integer overflow.
    registry.SetRange("Catapult", "Mask", -2147483647.0 - 1, 2147483647.0);
    registry.Register<Bullet>("Bullet");
    registry.Register<MainRewardModel>("MainRewardModel");
    registry.SetRange("MainRewardModel", "ValueCard", 0, 4);
    registry.SetRange("MainRewardModel", "RewardMoney", 0, 1000000);
}

}  // namespace bh
