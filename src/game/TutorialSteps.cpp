/*
 * Records a finished tutorial action in the store, removes the guide marker and starts the
 * following step on the caller; the stored key keeps an action from counting twice.
 */
#include "game/TutorialSteps.h"

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "game/SaveKeys.h"
#include "game/WayPoints.h"

namespace bh {

bool TutorialOn(const Store& store) { return store.GetString(SaveKeys::ActiveTutorial) == SaveFlags::True; }

bool TutorialActionDone(Component& caller, std::string_view Key) {
    Store* store = caller.scene().FindService<Store>();
    // The key's presence decides, not its value, so a repeated report stops here before the
    // counter moves.
    if (!store || !TutorialOn(*store) || store->HasKey(Key)) return false;
    store->Group([&] {
        store->SetString(Key, SaveFlags::Done);
        store->SetInt(SaveKeys::Tutorial, store->GetInt(SaveKeys::Tutorial) + 1);
    });
    if (WayPoints* guide = FindWayPoints(caller.scene()).Get()) guide->DestroyWayPoint();
    TutorialSteps* tutorial = FindTutorialSteps(caller.scene()).Get();
    // The action is already stored by now, so the result is true even with no director to start a
    // step.
    if (!tutorial) return true;
    if (Key == SaveKeys::FirstStone)
        caller.StartRoutine(tutorial->TutorialMarket(1.0f));
    else if (Key == SaveKeys::FirstSell)
        caller.StartRoutine(tutorial->TutorialGround(2.0f));
    else if (Key == SaveKeys::FirstGroundPurchased)
        caller.StartRoutine(tutorial->TutorialTower(2.0f));
    else if (Key == SaveKeys::FirstBuildComplete)
        caller.StartRoutine(tutorial->TutorialSoldier(1.0f));
    return true;
}

}  // namespace bh
