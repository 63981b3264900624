#pragma once
// A rival commander: the computer-controlled owner of a rival island. This holds its owner data
// and the limits it is created with; its economy loop wakes it along the island chain.

#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace bh {

class Competitors : public Behaviour<Competitors> {
public:
    std::string Name;
    Handle<GameObject> Island;
    Handle<Material> Original_Material;
    Handle<Material> Mesh_Material;

    int Money = 0;
    int LengthBricks = 0;
    int LengthSoldiers = 0;
    int SoldierPrice = 0;
    int LimiteGround = 0;
    int LimiteBuilding = 0;
    int CapacityTowers = 0;
    int LimiteSoldiers = 0;
    // How many times the rival was asked to re-check its island (its economy decides what to do).
    int CheckCount = 0;

    // ---- editor-set ----
    Handle<MeshRenderer> SMR;
    Handle<GameObject> Model;
    int LengthBricksAppear = 20;

    static constexpr auto Fields() {
        return std::tuple{Field{"SMR", &Competitors::SMR}, Field{"Model", &Competitors::Model},
                          Field{"LengthBricksAppear", &Competitors::LengthBricksAppear}};
    }

    // Grants the free soldiers once per saved game and takes the island's limits.
    void ManagePlayerData(int ValueFreeSoldiers, int ValueLimitedGround, int ValueLimitedBuilding,
                          int ValueCapacityTowers, int ValueSoldierPrice);
    // Wakes the rival if its time has come.
    void CheckIsland();
    // Adds bricks to the rival's load (its stack has no pieces to show yet) and stores them.
    void ChargeBrick(int Length);
};

}  // namespace bh
