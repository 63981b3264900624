#include "world/Island.h"

#include "economy/Character.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"
#include "war/Bridge.h"
#include "world/common/IslandRules.h"
#include "world/MainGame.h"
#include "world/common/SaveKeys.h"

namespace bh {

namespace {
std::optional<Vec3> PositionOf(const Handle<GameObject>& h) {
    if (GameObject* o = h.Get()) return o->transform().position();
    return std::nullopt;
}
Ground* GroundUnder(const Handle<GameObject>& h) {
    GameObject* o = h.Get();
    return o ? o->GetComponentInParent<Ground>() : nullptr;
}
}  // namespace

void Island::ManageAntenne() {
    std::vector<AntennaPlot> plots;
    for (auto& g : ListGrounds) {
        Ground* ground = g.Get();
        if (!ground) {
            plots.push_back({});
            continue;
        }
        plots.push_back({ground->transform().position(), ground->Types == Ground::Type::Normal,
                         static_cast<int>(ground->AllAntenne.size())});
    }
    for (const AntennaChoice& c : ChooseAntennas(plots, PositionOf(Bridge), PositionOf(Bunker), PositionOf(Prison)))
        ListGrounds[c.plot]->ManageAntenne(c.antenna);
}

void Island::OwnerChange() {
    Store* store = scene().FindService<Store>();
    if (!store) return;
    for (auto& g : ListGrounds) {
        Ground* ground = g.Get();
        if (!ground || store->GetString(SaveKeys::GroundState(ground->Name)) != SaveFlags::Unlocked) continue;
        ground->SetEnabled(true);
        ground->OwnerChange();
    }
    OriginalOwner = std::string(SaveKeys::Principal);
    auto* game = scene().FindObjectOfType<MainGame>();
    if (game && game->PrincipalCharacter) Island_Owner = &game->PrincipalCharacter->gameObject();
    for (const Handle<GameObject>* h : {&Market, &Bunker, &Barn, &Prison, &RewardModel})
        if (Ground* ground = GroundUnder(*h)) ground->OwnerChange();
    if (GameObject* b = Bridge.Get())
        if (auto* bridge = b->GetComponent<bh::Bridge>()) bridge->UpdateProgress();
    if (Ground* ground = GroundUnder(TableBrick)) ground->OwnerChange();
    if (!Island_Name.empty()) store->SetString(SaveKeys::IslandState(Island_Name), SaveFlags::WasColonized);
}

}  // namespace bh
