#include "economy/Character.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "world/SaveKeys.h"

namespace bh {

namespace {
Store* StoreOf(const Component& c) { return c.scene().FindService<Store>(); }
}  // namespace

void Character::Awake() { GetPosition(); }

void Character::Start() { GetData(); }

void Character::ManagePlayerData(int ValueFreeSoldiers, int, int, int, int) {
    Store* store = StoreOf(*this);
    if (!store || store->HasKey(SaveKeys::FreeSoldiers(Name))) return;
    store->SetInt(SaveKeys::LengthSoldiers(Name), ValueFreeSoldiers);
    store->SetString(SaveKeys::FreeSoldiers(Name), SaveFlags::Done);
}

void Character::GetPosition() {
    Store* store = StoreOf(*this);
    if (!store) return;
    Vec3 p = bh::GetPosition(*store, SaveKeys::PlayerPosition);
    // A stored position of exactly zero means none was stored.
    if (p == Vec3{}) return;
    transform().SetPosition(p);
    transform().SetRotation(bh::GetRotation(*store, SaveKeys::PlayerRotation));
}

void Character::GetData() {
    Store* store = StoreOf(*this);
    if (!store) return;
    int bricks = store->GetInt(SaveKeys::LengthBrick(Name));
    if (bricks > 0) {
        LengthBricks = bricks;
        for (int i = 0; i < std::min(LengthBricks, LengthBricksAppear) && i < static_cast<int>(ListBrick.size()); ++i)
            if (GameObject* slot = ListBrick[static_cast<size_t>(i)].Get()) slot->SetActive(true);
    }
    DiamondsValue = store->GetFloat(SaveKeys::DiamondsValue);
    LengthSoldiers = store->GetInt(SaveKeys::LengthSoldiers(Name));
    Money = store->GetInt(SaveKeys::Money);
    if (MeshRenderer* skin = SMR.Get(); skin && Mesh_Material) skin->SetSharedMaterial(Mesh_Material);
}

}  // namespace bh
