/*
 * Carries out the island's work on its plots and landmarks: describing a plot as plain facts,
 * choosing which plots get an antenna, and handing the island to the player. ListGrounds is shared
 * by all three, and a plot's index in it is its number. The handover reads from the store which
 * plots are unlocked and writes the island's new state back as its last step.
 */
#include "game/Island.h"

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "economy/Ground.h"
#include "game/GameServices.h"
#include "game/IslandRules.h"
#include "game/PlotContent.h"
#include "game/SaveKeys.h"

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

std::optional<PlotFacts> Island::PlotAt(size_t i) const {
    const Ground* ground = i < ListGrounds.size() ? ListGrounds[i].Get() : nullptr;
    if (!ground) return std::nullopt;
    return PlotFacts{&ground->Name,         ground->Types == Ground::Type::Tower,
                     ground->Free,          ground->Types == Ground::Type::Stone,
                     &ground->gameObject(), ground->Building.Get(),
                     ground->AllStones,     ground->Types == Ground::Type::Normal};
}

void Island::ManageAntenne() {
    std::vector<AntennaPlot> plots;
    for (auto& g : ListGrounds) {
        Ground* ground = g.Get();
        if (!ground) {
            // A plot that is gone still takes an entry, so a chosen index means the same plot in
            // both lists: with plot 1 of three gone, choice 2 is still ListGrounds[2].
            plots.push_back({});
            continue;
        }
        plots.push_back({ground->transform().position(), ground->Types == Ground::Type::Normal,
                         static_cast<int>(ground->AllAntenne.size())});
    }
    for (const AntennaChoice& c :
         ChooseAntennas(plots, PositionOf(Bridge), PositionOf(Bunker), PositionOf(Prison)))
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
    // Set even when no player is found; Island_Owner then keeps its old value.
    OriginalOwner = std::string(SaveKeys::Principal);
    if (GameServices* game = FindGameServices(scene()).Get())
        if (GameObject* player = game->Principal()) Island_Owner = player;
    // These plots change hands whatever the store says of them, so a plot that is also in the
    // unlocked list can get OwnerChange twice.
    for (const Handle<GameObject>* h : {&Market, &Bunker, &Barn, &Prison, &RewardModel})
        if (Ground* ground = GroundUnder(*h)) ground->OwnerChange();
    UpdateIslandProgress(&gameObject());
    if (Ground* ground = GroundUnder(TableBrick)) ground->OwnerChange();
    if (!Island_Name.empty()) store->SetString(SaveKeys::IslandState(Island_Name), SaveFlags::WasColonized);
}

}  // namespace bh
