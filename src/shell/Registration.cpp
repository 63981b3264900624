#include "shell/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "shell/AdManager.h"

namespace bh {

void RegisterShellComponents(ComponentRegistry& registry) {
    registry.Register<AdManager>("AdManager");
    registry.SetRanges({{"AdManager", "InterstitialTimer", 0, 86'400}});
}

}  // namespace bh
