#pragma once
// The game controller: one per level. It turns the level and its design record into a playable
// level, in two phases:
//   created (Awake):       commanders, owners and names, bridge thresholds, prices once per save;
//   before the first frame (Start): the world switches on and sets itself up against them, then
//                          prisons, reward models, advertising and analytics.
// It also hands islands over to the player and wakes rivals.
//
// The class grows with the game; its aspects live in MainGame_<aspect>.cpp.

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "world/LevelGenerator.h"

namespace bh {

class AudioSource;
class Character;
class Ground;
class Store;

class MainGame : public Behaviour<MainGame> {
public:
    // ---- editor-set ----
    std::vector<LevelGenerator> LevelGenerators;   // the first record is the level's
    std::vector<Handle<GameObject>> Miniclout;      // commander templates by island index
    Handle<GameObject> Boss;                        // the boss template
    std::vector<Handle<Material>> CompetitorsMaterials;  // owner colour of each island's commander
    Handle<GameObject> IMG_HatPlayer;               // HUD image tinted with the player's colour
    Handle<GameObject> Soldiers_Icon_Principal;     // HUD image showing the player's icon

    // ---- set at start-up ----
    Handle<Character> PrincipalCharacter;
    Handle<GameObject> MainCamera;

    static constexpr auto Fields() {
        return std::tuple{Field{"LevelGenerators", &MainGame::LevelGenerators},
                          Field{"Miniclout", &MainGame::Miniclout},
                          Field{"Boss", &MainGame::Boss},
                          Field{"CompetitorsMaterials", &MainGame::CompetitorsMaterials},
                          Field{"IMG_HatPlayer", &MainGame::IMG_HatPlayer},
                          Field{"Soldiers_Icon_Principal", &MainGame::Soldiers_Icon_Principal}};
    }

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    // ---- set-up, in the order they run ----
    void ManageCharacters();
    void ManageIslands();
    void ManageBridge();
    void ManageIslandPrice();
    void ManageWorld();
    void ManagePrison();
    void ManageRewardModel();

    // ---- services to the rest of the game ----
    // Asks every living rival to re-check its island.
    void ManageCompetitors();
    // The navigation restore after a missile strike: water, locked plots and bridges shown again,
    // obstacles of owned plots and buildings off. Only Value false without a ground is defined.
    void ManageNavigation(bool Value, Ground* AvoidGround);

    // ---- HUD ----
    Handle<GameObject> Text_Money, Text_Bricks, Text_Diamonds, Text_Soldiers, Text_EnemySoldiers;
    Handle<GameObject> RectFXText;  // where floating texts appear
    Handle<AudioSource> AS;         // the game's own sound source
    void UpdateMoney(float Value);
    void UpdateBricks(float Value);
    void UpdateSoldiers(float Value);
    void UpdateEnemySoldiers(float Value);
    void UpdateDiamonds(float Value);
    void ManageFX_Text(const std::string& Text, Color Color, Handle<GameObject> Rect, Vec3 Position, Vec2 Scale);
    void ManageSound(AudioSource* AS, const std::string& ClipName);
    void CollectEffect(const std::string& Envirenement, const std::string& Type, Vec3 Point, float ValueSpeed,
                       Color DefaultColor);

    LevelGenerator& Level() { return LevelGenerators.front(); }
    Store& SaveStore() const;

private:
    // The owner colour: pixel (0, 0) of the new commander's skin texture, into entry i of
    // CompetitorsMaterials. Returns the commander's own copy of its skin material.
    Material* ManageColors(size_t island, Handle<MeshRenderer> smr);
    GameObject* Spawn(const GameObject& original, size_t island);
};

}  // namespace bh
