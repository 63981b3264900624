#include "economy/Ground.h"

#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/Store.h"
#include "rewards/RewardModel.h"
#include "war/Prison.h"
#include "world/Island.h"
#include "world/OwnerColors.h"
#include "world/SaveKeys.h"

namespace bh {

void Ground::Start() {
    Store* store = scene().FindService<Store>();
    if (!store) return;
    auto* island = Island ? Island->GetComponent<bh::Island>() : nullptr;
    // 1. First start: a free plot is owned by its island's first owner; the others are for sale.
    const std::string state = SaveKeys::GroundState(Name);
    if (!store->HasKey(state)) {
        if (Free) {
            store->SetString(state, SaveFlags::Unlocked);
            store->SetString(SaveKeys::GroundOwner(Name), island ? island->OriginalOwner : std::string());
        } else {
            store->SetString(state, SaveFlags::Locked);
            store->SetInt(SaveKeys::GroundPrice(Name), Price);
        }
    }
    // 2. What stands on it.
    switch (Types) {
        case Type::Normal:
            if (GameObject* floor = Floor.Get())
                floor->transform().SetLocalRotation(Quat::Euler(0, 90.0f * static_cast<float>(Rand().Range(0, 4)), 0));
            break;
        case Type::Stone: ManageStone(); break;
        case Type::Prison:
            if (auto* p = Prison ? Prison->GetComponentInChildren<bh::Prison>(true) : nullptr)
                p->GeneratePrisonniers(Name, Island);
            break;
        case Type::RewardModel:
            if (auto* m = RewardModel ? RewardModel->GetComponentInChildren<bh::RewardModel>(true) : nullptr)
                m->GenerateModel(Name, Island);
            break;
        default: break;
    }
    // 3. Its look from the stored state.
    if (store->GetString(state) == SaveFlags::Locked) {
        if (GameObject* o = ObjectLocked.Get()) o->SetActive(true);
        if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(false);
        Price = store->GetInt(SaveKeys::GroundPrice(Name));
    } else {
        OwnerName = store->GetString(SaveKeys::GroundOwner(Name));
        if (GameObject* o = ObjectLocked.Get()) o->SetActive(false);
        if (GameObject* o = ObjectUnlocked.Get()) o->SetActive(true);
        ManageColors();
    }
}

void Ground::ManageStone() {
    std::vector<GameObject*> places;
    for (auto& h : AllStones)
        if (GameObject* o = h.Get()) places.push_back(o);
    int n = Rand().Range(2, 5);
    for (int i = 0; i < n && !places.empty(); ++i) {
        size_t k = static_cast<size_t>(Rand().Range(0, static_cast<int>(places.size())));
        places[k]->SetActive(true);
        places.erase(places.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void Ground::ManageColors() {
    Material* owner = OwnerMaterial(scene(), OwnerName);
    if (!owner) return;
    if (GameObject* border = Border.Get())
        if (auto* r = border->GetComponentInChildren<MeshRenderer>(true)) r->SetSharedMaterial(owner);
    if (Types == Type::Bunker)
        if (GameObject* bunker = Bunker.Get())
            if (auto* r = bunker->GetComponentInChildren<MeshRenderer>(true)) r->GetMaterial()->Color = owner->Color;
}

void Ground::OwnerChange() {
    OwnerName = std::string(SaveKeys::Principal);
    if (Store* store = scene().FindService<Store>()) store->SetString(SaveKeys::GroundOwner(Name), OwnerName);
    ManageColors();
}

void Ground::ManageAntenne(int Length) {
    if (Length >= 0 && static_cast<size_t>(Length) < AllAntenne.size())
        if (GameObject* a = AllAntenne[static_cast<size_t>(Length)].Get()) a->SetActive(true);
}

}  // namespace bh
