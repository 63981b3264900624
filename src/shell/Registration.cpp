/*
 * Binds content names to their component classes and sets a range of 0 to 86,400 on one AdManager
 * field.
 */
#include "shell/Registration.h"

#include "platform/content/ComponentRegistry.h"

#include "shell/AdManager.h"
#include "shell/HouseAds.h"

namespace bh {

void RegisterShellComponents(ComponentRegistry& registry) {
    registry.Register<AdManager>("AdManager");
    registry.Register<HouseAds>("HouseAds");
    registry.SetRanges({{"AdManager", "InterstitialTimer", 0, 86'400}});
}

}  // namespace bh
