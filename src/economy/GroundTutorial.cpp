/*
 * Switches off one object of a plot, picked by the plot's type and by the tutorial progress read
 * from the store, which it never writes.
 */
#include "economy/GroundTutorial.h"

#include "platform/store/Store.h"

#include "economy/Ground.h"
#include "economy/Market.h"
#include "game/Island.h"
#include "game/SaveKeys.h"
#include "game/TutorialSteps.h"

namespace bh {

void HideUntilTaught(Ground& ground, const Store& store) {
    if (!TutorialOn(store)) return;
    auto* island = ground.Island ? ground.Island->GetComponent<Island>() : nullptr;
    // The test is on the island's first owner, so plots of an island the player won later are left
    // alone.
    if (!island || island->OriginalOwner != SaveKeys::Principal) return;
    auto hide = [](const Handle<GameObject>& o) {
        if (GameObject* g = o.Get(); g && g->activeSelf()) g->SetActive(false);
    };
    switch (ground.Types) {
        case Ground::Type::Stone:
            // Any stored value of FirstStone lets the stones show, while the market case below
            // waits for the value Done.
            if (!store.HasKey(SaveKeys::FirstStone)) hide(ground.Parent_Stone);
            break;
        case Ground::Type::Tower:
            // Both must hold: a tower plot still for sale is not touched.
            if (store.GetString(SaveKeys::GroundState(ground.Name)) == SaveFlags::Unlocked &&
                store.GetString(SaveKeys::FirstGroundPurchased) != SaveFlags::Done)
                hide(ground.Building);
            break;
        case Ground::Type::Market:
            if (store.GetString(SaveKeys::FirstStone) != SaveFlags::Done)
                if (GameObject* m = ground.Market.Get())
                    if (auto* market = m->GetComponentInChildren<Market>(true)) hide(market->Selling_Point);
            break;
        default:
            break;
    }
}

}  // namespace bh
