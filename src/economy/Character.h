#pragma once
// The player's commander: the figure the player steers. This holds its record (money, bricks,
// soldiers, diamonds), its owner data and its restore from the saved game.

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

namespace bh {

class Character : public Behaviour<Character> {
public:
    // ---- set at creation by MainGame ----
    std::string Name;  // "Principal"
    Handle<GameObject> Island;
    Handle<Material> Original_Material;  // the owner colour
    Handle<Material> Mesh_Material;      // own copy of the skin material

    // ---- record ----
    int Money = 0;
    int LengthBricks = 0;
    int LengthSoldiers = 0;
    float DiamondsValue = 0;

    // ---- editor-set ----
    int LengthBricksAppear = 20;
    std::vector<Handle<GameObject>> ListBrick;
    int CapacityTowers = 10;
    float Timer = 0.2f;
    Handle<MeshRenderer> SMR;  // the skin
    Handle<Texture> Icon;
    Handle<GameObject> Model;

    static constexpr auto Fields() {
        return std::tuple{Field{"LengthBricksAppear", &Character::LengthBricksAppear},
                          Field{"ListBrick", &Character::ListBrick},
                          Field{"CapacityTowers", &Character::CapacityTowers},
                          Field{"Timer", &Character::Timer},
                          Field{"SMR", &Character::SMR},
                          Field{"Icon", &Character::Icon},
                          Field{"Model", &Character::Model}};
    }

    // Grants the free soldiers once per saved game (only the first value is used).
    void ManagePlayerData(int ValueFreeSoldiers, int ValueLimitedGround, int ValueLimitedBuilding,
                          int ValueLimitedSoldiers, int ValueSoldierPrice);
    // Moves the commander to its stored position and rotation, if a position was stored.
    void GetPosition();
    // Restores money, bricks, soldiers and diamonds from the saved game.
    void GetData();

    void Awake() override;
    void Start() override;
};

}  // namespace bh
