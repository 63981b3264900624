#include "war/Bridge.h"

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "world/common/SaveKeys.h"

namespace bh {

void Bridge::Start() {
    Store* store = scene().FindService<Store>();
    if (!store) return;
    const std::string state = SaveKeys::BridgeState(Name);
    if (!store->HasKey(state)) store->SetString(state, SaveFlags::Locked);
    bool unlocked = store->GetString(state) == SaveFlags::Unlocked;
    if (GameObject* o = ObjectLocked.Get()) o->SetActive(!unlocked);
    if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(unlocked);
    UpdateProgress();
}

void Bridge::UpdateProgress() {
    // The bridge's counting of towers, plots and soldiers comes with the building sites.
}

}  // namespace bh
