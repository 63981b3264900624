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

#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "world/common/LevelGenerator.h"

namespace bh {

class AudioSource;
class Character;
class Ground;
class Store;

class MainGame : public Behaviour<MainGame> {
public:
    // ---- editor-set ----
    std::vector<LevelGenerator> LevelGenerators;   // the first record is the level's
    std::vector<Handle<GameObject>> CommanderTemplates;  // commander templates by island index
    Handle<GameObject> Boss;                        // the boss template
    std::vector<Handle<Material>> CompetitorsMaterials;  // owner colour of each island's commander
    Handle<GameObject> IMG_HatPlayer;               // HUD image tinted with the player's colour
    Handle<GameObject> Soldiers_Icon_Principal;     // HUD image showing the player's icon

    // ---- set at start-up ----
    Handle<Character> PrincipalCharacter;
    Handle<GameObject> MainCamera;

    static constexpr auto Fields() {
        return std::tuple{Field{"LevelGenerators", &MainGame::LevelGenerators},
                          Field{"CommanderTemplates", &MainGame::CommanderTemplates},
                          Field{"Boss", &MainGame::Boss},
                          Field{"CompetitorsMaterials", &MainGame::CompetitorsMaterials},
                          Field{"IMG_HatPlayer", &MainGame::IMG_HatPlayer},
                          Field{"Soldiers_Icon_Principal", &MainGame::Soldiers_Icon_Principal},
                          // HUD
                          Field{"Text_Money", &MainGame::Text_Money}, Field{"Text_Bricks", &MainGame::Text_Bricks},
                          Field{"Text_Diamonds", &MainGame::Text_Diamonds},
                          Field{"Text_Soldiers", &MainGame::Text_Soldiers},
                          Field{"Text_EnemySoldiers", &MainGame::Text_EnemySoldiers},
                          Field{"Text_TowerBrick", &MainGame::Text_TowerBrick},
                          Field{"Text_BridgeBrick", &MainGame::Text_BridgeBrick},
                          Field{"Text_RewardModel", &MainGame::Text_RewardModel},
                          Field{"Progress_RewardModel", &MainGame::Progress_RewardModel},
                          Field{"Rect_Coins", &MainGame::Rect_Coins}, Field{"Rect_Diamond", &MainGame::Rect_Diamond},
                          Field{"RectFXText", &MainGame::RectFXText}, Field{"FX_Text", &MainGame::FX_Text},
                          Field{"FX_IMGMoney", &MainGame::FX_IMGMoney}, Field{"CollectFX", &MainGame::CollectFX},
                          Field{"AS", &MainGame::AS}, Field{"Clip_Coins", &MainGame::Clip_Coins},
                          Field{"Clip_Rocks", &MainGame::Clip_Rocks},
                          Field{"Clip_StartWar", &MainGame::Clip_StartWar},
                          Field{"Clip_Explode", &MainGame::Clip_Explode},
                          Field{"Clip_Typing", &MainGame::Clip_Typing},
                          Field{"Clip_FootSteps", &MainGame::Clip_FootSteps},
                          Field{"Clip_BasicGun", &MainGame::Clip_BasicGun},
                          Field{"Clip_Batle", &MainGame::Clip_Batle},
                          Field{"Clip_Building", &MainGame::Clip_Building},
                          Field{"Clip_Diamond", &MainGame::Clip_Diamond},
                          Field{"Clip_MissileToAir", &MainGame::Clip_MissileToAir},
                          Field{"Clip_GunToAir", &MainGame::Clip_GunToAir}, Field{"Clip_Win", &MainGame::Clip_Win},
                          Field{"Clip_Lose", &MainGame::Clip_Lose}, Field{"Clip_NewLand", &MainGame::Clip_NewLand},
                          Field{"Clip_SpaceshipMove", &MainGame::Clip_SpaceshipMove}};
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

    // ============================== HUD ==============================
    // Counters, floating texts, named sounds and collect effects (MainGame_Hud.cpp).
    // ---- editor-set ----
    Handle<GameObject> Text_Money, Text_Bricks, Text_Diamonds, Text_Soldiers, Text_EnemySoldiers;
    Handle<GameObject> Text_TowerBrick, Text_BridgeBrick, Text_RewardModel;  // text labels
    Handle<GameObject> Progress_RewardModel;  // fill image
    Handle<GameObject> Rect_Coins;            // the money icon: coins fly there
    Handle<GameObject> Rect_Diamond;          // the diamond icon
    Handle<GameObject> RectFXText;            // where floating texts appear
    Handle<GameObject> FX_Text;               // template: a box with a text label inside
    Handle<GameObject> FX_IMGMoney;           // template: a coin icon carrying a Collect
    Handle<GameObject> CollectFX;             // template: a world collect effect carrying a Collect
    Handle<AudioSource> AS;                   // the game's own sound source
    // The clips ManageSound plays, each under the name of its field.
    std::string Clip_Coins = "Clip_Coins", Clip_Rocks = "Clip_Rocks", Clip_StartWar = "Clip_StartWar",
                Clip_Explode = "Clip_Explode", Clip_Typing = "Clip_Typing", Clip_FootSteps = "Clip_FootSteps",
                Clip_BasicGun = "Clip_BasicGun", Clip_Batle = "Clip_Batle", Clip_Building = "Clip_Building",
                Clip_Diamond = "Clip_Diamond", Clip_MissileToAir = "Clip_MissileToAir",
                Clip_GunToAir = "Clip_GunToAir", Clip_Win = "Clip_Win", Clip_Lose = "Clip_Lose",
                Clip_NewLand = "Clip_NewLand", Clip_SpaceshipMove = "Clip_SpaceshipMove";
    // ---- state ----
    Handle<GameObject> DefaultFX_Text;  // the floating text now on screen, if any

    // Counters: Value abbreviated (1.5k, 12k, 2M); from 10,000,000 up the label keeps its text.
    void UpdateMoney(float Value);
    void UpdateBricks(float Value);
    void UpdateSoldiers(float Value);
    void UpdateEnemySoldiers(float Value);
    // "0 $", "12.25 $", "1.5k $"; empty from 10,000,000 up.
    void UpdateDiamonds(float Value);
    // The bricks still missing (Length - Value) on the tower counter for Type "Tower", else on the
    // bridge counter.
    void UpdateBuildingBricks(float Value, float Length, const std::string& Type);
    // Value 0..1 fills the bar; the label shows the cut percentage.
    void UpdateProgressRewardModel(float Value);
    // A floating text under Rect at Position, its boxes grown by Scale; gone after 1 second.
    // Returns the text (also kept in DefaultFX_Text), or null without a template or an anchor.
    GameObject* ManageFX_Text(const std::string& Text, Color Color, Handle<GameObject> Rect, Vec3 Position,
                              Vec2 Scale);
    // Plays the clip of the field named ClipName once on AS, over whatever plays there; an
    // unlisted or empty name plays nothing.
    void ManageSound(AudioSource* AS, const std::string& ClipName);
    // A coin ("Coins") or diamond ("Diamond") that flies from Point in the world to its HUD icon,
    // only shown ("World" only).
    void CollectEffect(const std::string& Envirenement, const std::string& Type, Vec3 Point, float ValueSpeed,
                       Color DefaultColor);
    // Count reward coins ("Coins" only) that burst out of Rect and fly to the money icon. The stored
    // money takes all of them at once; the money in play rises by CollectValue as each one lands.
    void ManageFX_IMG(const std::string& Type, int Count, Handle<GameObject> Rect, Vec3 OffSet, int CollectValue,
                      float ValueSpeed);
    // A landed reward coin pays the player (without storing: the store has it already).
    void CollectMoney(int Length);
    // ============================ end of HUD ============================

    LevelGenerator& Level() { return LevelGenerators.front(); }
    Store& SaveStore() const;

private:
    // The owner colour: pixel (0, 0) of the new commander's skin texture, into entry i of
    // CompetitorsMaterials. Returns the commander's own copy of its skin material.
    Material* ManageColors(size_t island, Handle<MeshRenderer> smr);
    GameObject* Spawn(const GameObject& original, size_t island);
};

}  // namespace bh
