#pragma once
// A ground plot: plain land, a stone field, a tower site or the site of an island building.
// A plot is free from the start or for sale; its state is stored under its Name.

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace bh {

class Ground : public Behaviour<Ground> {
public:
    enum class Type : int {
        Normal = 0,
        Stone = 1,
        Tower = 2,
        Market = 3,
        Bunker = 4,
        Barn = 5,
        Prison = 6,
        RewardModel = 7,
        TableBrick = 8,
    };

    // ---- editor-set ----
    std::string Name;  // unique plot name: the key of all its stored state
    Type Types = Type::Normal;
    bool Free = false;  // owned from the start, never for sale, never priced
    Handle<GameObject> Island;
    Handle<GameObject> ObjectLocked;    // the for-sale look, with the price label
    Handle<GameObject> ObjectUnlocked;  // the owned look
    Handle<GameObject> Floor;           // carries the unlock animation
    Handle<GameObject> Border;          // the rim painted in the owner's colour
    Handle<GameObject> Market;
    Handle<GameObject> Bunker;
    Handle<GameObject> Building;
    Handle<GameObject> Prison;
    Handle<GameObject> RewardModel;
    Handle<GameObject> TableBrick;
    std::vector<Handle<GameObject>> AllStones;  // stone places of a Stone plot
    Handle<GameObject> Parent_Stone;
    std::vector<Handle<GameObject>> AllAntenne;  // antennas of a Normal plot, inactive until chosen

    // ---- set at level start ----
    int Price = 0;          // the first start's drawn price, then the stored remaining price
    std::string OwnerName;  // owner name of the holder

    static constexpr auto Fields() {
        return std::tuple{Field{"Name", &Ground::Name},
                          Field{"Types", &Ground::Types},
                          Field{"Free", &Ground::Free},
                          Field{"Island", &Ground::Island},
                          Field{"ObjectLocked", &Ground::ObjectLocked},
                          Field{"ObjectUnlocked", &Ground::ObjectUnlocked},
                          Field{"Floor", &Ground::Floor},
                          Field{"Border", &Ground::Border},
                          Field{"Market", &Ground::Market},
                          Field{"Bunker", &Ground::Bunker},
                          Field{"Building", &Ground::Building},
                          Field{"Prison", &Ground::Prison},
                          Field{"RewardModel", &Ground::RewardModel},
                          Field{"TableBrick", &Ground::TableBrick},
                          Field{"AllStones", &Ground::AllStones},
                          Field{"Parent_Stone", &Ground::Parent_Stone},
                          Field{"AllAntenne", &Ground::AllAntenne}};
    }
};

}  // namespace bh
