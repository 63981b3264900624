#include "rivals/Competitors.h"

#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "world/common/SaveKeys.h"

namespace bh {

void Competitors::ManagePlayerData(int ValueFreeSoldiers, int ValueLimitedGround, int ValueLimitedBuilding,
                                   int ValueCapacityTowers, int ValueSoldierPrice) {
    LimiteGround = ValueLimitedGround;
    LimiteBuilding = ValueLimitedBuilding;
    CapacityTowers = ValueCapacityTowers;
    SoldierPrice = ValueSoldierPrice;
    LimiteSoldiers = LimiteBuilding * CapacityTowers;
    Store* store = scene().FindService<Store>();
    if (!store || store->HasKey(SaveKeys::FreeSoldiers(Name))) return;
    store->SetInt(SaveKeys::LengthSoldiers(Name), ValueFreeSoldiers);
    store->SetString(SaveKeys::FreeSoldiers(Name), SaveFlags::Done);
}

void Competitors::CheckIsland() { ++CheckCount; }

void Competitors::ChargeBrick(int Length) {
    LengthBricks += Length;
    if (Store* store = scene().FindService<Store>()) store->SetInt(SaveKeys::LengthBrick(Name), LengthBricks);
}

}  // namespace bh
