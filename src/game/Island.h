#pragma once
// One island of the level's chain: the references to what stands on it, and who holds it.
// Every folder reads it; its hand-over and antenna choice touch every kind of thing on the island,
// so they are the composition root's (world/Island.cpp).

#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace bh {

class Ground;

// What the island's bridge counts of one of its plots, without knowing the plot class.
struct PlotFacts {
    const std::string* Name = nullptr;  // the key of its stored state (and of its tower site's)
    bool Tower = false;                 // a tower plot
    bool Free = false;                  // owned from the start, never bought
    // What a rival's missions look at.
    bool Stone = false;                          // a stone field
    GameObject* Object = nullptr;                // the plot itself
    GameObject* Site = nullptr;                  // a tower plot's building site
    std::span<const Handle<GameObject>> Stones;  // a stone field's stone places
    bool Normal = false;                         // a plain plot (no tower, stones or building)
};

class Island : public Behaviour<Island> {
  public:
    // ---- editor-set (or linked by the level-building step) ----
    Handle<GameObject> Market;
    Handle<GameObject> Bridge;  // the bridge that starts from this island; may be empty
    Handle<GameObject> Bunker;
    Handle<GameObject> Barn;                  // may be empty
    Handle<GameObject> Prison;                // may be empty
    Handle<GameObject> RewardModel;           // may be empty
    Handle<GameObject> TableBrick;            // may be empty
    std::vector<Handle<Ground>> ListGrounds;  // fixed order: it drives pricing and the antenna choice
    std::vector<Handle<GameObject>> ListAnimals;
    Handle<GameObject> Point_Competitors;  // where the island's commander is created
    int Mask = -1;                         // the island's own layer ("Island " + number)

    // ---- set at level start ----
    std::string OriginalOwner;        // owner name of the island
    Handle<GameObject> Island_Owner;  // the commander that holds it now
    std::string Island_Name;          // "Island" + (index + 1) + NameWorld; none on the home island

    // Plot i of ListGrounds; none for a plot that is gone.
    std::optional<PlotFacts> PlotAt(size_t i) const;
    size_t PlotCount() const { return ListGrounds.size(); }

    // Chooses the plots that carry antennas; runs once, when the island becomes active.
    void ManageAntenne();
    // Hands the island to the player (the player won its war).
    void OwnerChange();
    void Start() override { ManageAntenne(); }

    static constexpr auto Fields() {
        return std::tuple{Field{"Market", &Island::Market},
                          Field{"Bridge", &Island::Bridge},
                          Field{"Bunker", &Island::Bunker},
                          Field{"Barn", &Island::Barn},
                          Field{"Prison", &Island::Prison},
                          Field{"RewardModel", &Island::RewardModel},
                          Field{"TableBrick", &Island::TableBrick},
                          Field{"ListGrounds", &Island::ListGrounds},
                          Field{"ListAnimals", &Island::ListAnimals},
                          Field{"Point_Competitors", &Island::Point_Competitors},
                          Field{"Mask", &Island::Mask}};
    }
};

}  // namespace bh
