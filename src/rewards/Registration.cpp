#include "rewards/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "rewards/RewardModel.h"

namespace bh {

void RegisterRewardComponents(ComponentRegistry& registry) { registry.Register<RewardModel>("RewardModel"); }

}  // namespace bh
