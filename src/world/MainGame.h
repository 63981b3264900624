#pragma once
// The game controller: one per level. It turns the level and its design record into a playable
// level, in two phases:
//   created (Awake):       commanders, owners and names, bridge thresholds, prices once per save;
//   before the first frame (Start): the world switches on and sets itself up against them, then
//                          prisons, reward models, advertising and analytics.
// It also hands islands over to the player and wakes rivals.
//
// The class grows with the game; its aspects live in MainGame_<aspect>.cpp, and each aspect
// lists its own editor-set fields (SetupFields, HudFields, ...): Fields() joins the lists, so a new
// aspect adds a list and one name below without touching another aspect's lines.
//
// The rest of the game reaches it only through game/GameServices.h.

#include <array>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"
#include "game/LevelGenerator.h"
#include "game/SoundClips.h"
#include "war/WarFlow.h"

namespace bh {

class AudioSource;
class Boss;
class Character;
class Ground;
class Store;

class MainGame : public Behaviour<MainGame>, public GameServices {
  public:
    // ---- editor-set ----
    std::vector<LevelGenerator> LevelGenerators;         // the first record is the level's
    std::vector<Handle<GameObject>> CommanderTemplates;  // commander templates by island index
    Handle<GameObject> Boss;                             // the boss template
    std::vector<Handle<Material>> CompetitorsMaterials;  // owner colour of each island's commander
    Handle<GameObject> IMG_HatPlayer;                    // HUD image tinted with the player's colour
    Handle<GameObject> Soldiers_Icon_Principal;          // HUD image showing the player's icon

    // ---- set at start-up ----
    Handle<Character> PrincipalCharacter;
    CameraRequestsRef MainCamera;  // the camera director

    static constexpr auto SetupFields() {
        return std::tuple{Field{"LevelGenerators", &MainGame::LevelGenerators},
                          Field{"CommanderTemplates", &MainGame::CommanderTemplates},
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
    void ManageCompetitors() override;
    // Gives every worker (tagged "Logger") the order.
    void ManageLoggers(LoggerOrder Type) override;
    GameObject* Principal() const override;
    // The navigation restore after a missile strike: water, locked plots and bridges shown again,
    // obstacles of owned plots and buildings off. Only Value false without a ground is defined.
    void ManageNavigation(bool Value, Ground* AvoidGround);

    // ============================== HUD ==============================
    // Counters, floating texts, named sounds and collect effects (MainGame_Hud.cpp).
    // ---- editor-set ----
    Handle<GameObject> Text_Money, Text_Bricks, Text_Diamonds, Text_Soldiers, Text_EnemySoldiers;
    Handle<GameObject> Text_TowerBrick, Text_BridgeBrick, Text_RewardModel;  // text labels
    Handle<GameObject> Progress_RewardModel;                                 // fill image
    Handle<GameObject> Rect_Coins;    // the money icon: coins fly there
    Handle<GameObject> Rect_Diamond;  // the diamond icon
    Handle<GameObject> RectFXText;    // where floating texts appear
    Handle<GameObject> FX_Text;       // template: a box with a text label inside
    Handle<GameObject> FX_IMGMoney;   // template: a coin icon carrying a Collect
    Handle<GameObject> CollectFX;     // template: a world collect effect carrying a Collect
    Handle<AudioSource> AS;           // the game's own sound source
    // The clips ManageSound plays, each under the name of its field (the clip file's name by default).
#define BH_CLIP_FIELD(name) std::string name = #name;
    BH_SOUND_CLIPS(BH_CLIP_FIELD)
#undef BH_CLIP_FIELD
    // ---- state ----
    Handle<GameObject> DefaultFX_Text;  // the floating text now on screen, if any

    static constexpr auto HudFields() {
        return std::tuple{Field{"Text_Money", &MainGame::Text_Money},
                          Field{"Text_Bricks", &MainGame::Text_Bricks},
                          Field{"Text_Diamonds", &MainGame::Text_Diamonds},
                          Field{"Text_Soldiers", &MainGame::Text_Soldiers},
                          Field{"Text_EnemySoldiers", &MainGame::Text_EnemySoldiers},
                          Field{"Text_TowerBrick", &MainGame::Text_TowerBrick},
                          Field{"Text_BridgeBrick", &MainGame::Text_BridgeBrick},
                          Field{"Text_RewardModel", &MainGame::Text_RewardModel},
                          Field{"Progress_RewardModel", &MainGame::Progress_RewardModel},
                          Field{"Rect_Coins", &MainGame::Rect_Coins},
                          Field{"Rect_Diamond", &MainGame::Rect_Diamond},
                          Field{"RectFXText", &MainGame::RectFXText},
                          Field{"FX_Text", &MainGame::FX_Text},
                          Field{"FX_IMGMoney", &MainGame::FX_IMGMoney},
                          Field{"CollectFX", &MainGame::CollectFX},
                          Field{"AS", &MainGame::AS},
#define BH_CLIP_FIELD_ENTRY(name) Field{#name, &MainGame::name},
                          BH_SOUND_CLIPS(BH_CLIP_FIELD_ENTRY)
#undef BH_CLIP_FIELD_ENTRY
        };
    }

    // Counters: Value abbreviated (1.5k, 12k, 2M); from 10,000,000 up the label keeps its text.
    void UpdateMoney(float Value) override;
    void UpdateBricks(float Value) override;
    void UpdateSoldiers(float Value) override;
    void UpdateEnemySoldiers(float Value) override;
    // "0 $", "12.25 $", "1.5k $"; empty from 10,000,000 up.
    void UpdateDiamonds(float Value) override;
    // The bricks still missing (Length - Value) on the tower or the bridge counter.
    void UpdateBuildingBricks(float Value, float Length, BuildingCounter Type) override;
    // By name: "Tower" feeds the tower counter, any other text the bridge counter.
    void UpdateBuildingBricks(float Value, float Length, const std::string& Type);
    // Value 0..1 fills the bar; the label shows the cut percentage.
    void UpdateProgressRewardModel(float Value) override;
    // A floating text under Rect at Position, its boxes grown by Scale; gone after 1 second.
    // Returns the text (also kept in DefaultFX_Text), or null without a template or an anchor.
    GameObject* ManageFX_Text(const std::string& Text, Color Color, Handle<GameObject> Rect, Vec3 Position,
                              Vec2 Scale) override;
    GameObject* ManageFX_Refusal(const std::string& Text, Handle<GameObject> Rect) override;
    Handle<GameObject> FXTextAnchor() const override { return RectFXText; }
    // Plays the clip of the field of Clip once on AS, over whatever plays there.
    void ManageSound(AudioSource* AS, SoundClip Clip) override;
    // By the field's name; an unlisted or empty name plays nothing.
    void ManageSound(AudioSource* AS, const std::string& ClipName);
    AudioSource* SoundSource() const override { return AS.Get(); }
    // A coin ("Coins") or diamond ("Diamond") that flies from Point in the world to its HUD icon,
    // only shown ("World" only).
    void CollectEffect(Environment Where, CollectKind Type, Vec3 Point, float ValueSpeed,
                       Color DefaultColor) override;
    void CollectEffect(const std::string& Environment, const std::string& Type, Vec3 Point, float ValueSpeed,
                       Color DefaultColor);
    // Count reward coins ("Coins" only) that burst out of Rect and fly to the money icon. The stored
    // money takes all of them at once; the money in play rises by CollectValue as each one lands.
    void ManageFX_IMG(CollectKind Type, int Count, Handle<GameObject> Rect, Vec3 OffSet, int CollectValue,
                      float ValueSpeed) override;
    void ManageFX_IMG(const std::string& Type, int Count, Handle<GameObject> Rect, Vec3 OffSet,
                      int CollectValue, float ValueSpeed);
    // A landed reward coin pays the player (without storing: the store has it already).
    void CollectMoney(int Length) override;
    // ============================ end of HUD ============================

    // ============================== soldiers ==============================
    // The building bars and the soldier purchase panel (MainGame_Soldiers.cpp).
    // ---- editor-set ----
    Handle<GameObject> Bar_Tower, Bar_Bridge;       // HUD bars of a site's missing bricks
    Handle<GameObject> PanelPurchaseSoldiers;       // the purchase panel
    Handle<GameObject> Text_CapacitySoldiers;       // its fill label: "4 / 10" or "FULL"
    Handle<GameObject> Progress_CapacitySoldiers;   // its fill bar (an Image)
    Handle<GameObject> Rect_ButtonPurchaseSoldier;  // the purchase panel's refusals float up from it
    // The buy button (an Image) and its colours: ready, or dimmed while he cannot pay or the tower
    // is full, so that it looks unavailable before he presses it.
    Handle<GameObject> Button_PurchaseSoldier;
    Color PurchaseReadyTint{0.18f, 0.62f, 0.27f, 1}, PurchaseUnavailableTint{0.42f, 0.45f, 0.5f, 1};
    // ---- state: the pair the open panel sells for; empty while it is closed ----
    Handle<GameObject> DefaultBuyer, DefaultTower;

    static constexpr auto SoldierFields() {
        return std::tuple{Field{"Bar_Tower", &MainGame::Bar_Tower},
                          Field{"Bar_Bridge", &MainGame::Bar_Bridge},
                          Field{"PanelPurchaseSoldiers", &MainGame::PanelPurchaseSoldiers},
                          Field{"Text_CapacitySoldiers", &MainGame::Text_CapacitySoldiers},
                          Field{"Progress_CapacitySoldiers", &MainGame::Progress_CapacitySoldiers},
                          Field{"Rect_ButtonPurchaseSoldier", &MainGame::Rect_ButtonPurchaseSoldier},
                          Field{"Button_PurchaseSoldier", &MainGame::Button_PurchaseSoldier},
                          Field{"PurchaseReadyTint", &MainGame::PurchaseReadyTint},
                          Field{"PurchaseUnavailableTint", &MainGame::PurchaseUnavailableTint}};
    }
    // The panel's buttons call these by name.
    static constexpr auto Operations() {
        return std::array{Operation{"PurchaseSoldiers", &MainGame::PurchaseSoldiers},
                          Operation{"ExitPanelPurchaseSoldiers", &MainGame::ExitPanelPurchaseSoldiers},
                          Operation{"ExitPanelBridge", &MainGame::ExitPanelBridge}};
    }

    void ShowBuildingBar(BuildingCounter Type, bool Value) override;
    // Value true: remembers the pair, fills the panel ("FULL" once the tower holds the buyer's
    // CapacityTowers or more, else "4 / 10"; the bar at count / 10, full at most; the buy button
    // dimmed when a press would be refused) and shows it.
    // Value false: forgets the pair and hides the panel.
    void ManagePanelPurchaseSoldiers(GameObject* ObjectBuyer, GameObject* ObjectTower, bool Value) override;
    // The buy button: one soldier for 100 money into the open panel's tower, refused with
    // "CAPACITY FULL" or "NOT ENOUGH MONEY" (shown only while no other floating text is up).
    // Without an open panel it does nothing.
    void PurchaseSoldiers();
    // The close button.
    void ExitPanelPurchaseSoldiers();
    void UpdateBridge() override;
    std::span<const Handle<GameObject>> Islands() const override;
    // ============================ end of soldiers ============================

    // ============================== bridges ==============================
    // The bridge info panel a locked bridge opens, and the war its finished site starts
    // (MainGame_Bridges.cpp).
    // ---- editor-set ----
    Handle<GameObject> PanelBridgeInfo;                                             // the info panel
    Handle<GameObject> Text_BridgeTowers, Text_BridgeGrounds, Text_BridgeSoldiers;  // its lines (Text)
    Handle<GameObject> Progress_BridgeTowers, Progress_BridgeGrounds,
        Progress_BridgeSoldiers;                                          // fill bars (Image)
    Handle<GameObject> BuildMoreTowers, BuyMoreGrounds, BuyMoreSoldiers;  // hints, shown for what is missing

    static constexpr auto BridgeFields() {
        return std::tuple{Field{"PanelBridgeInfo", &MainGame::PanelBridgeInfo},
                          Field{"Text_BridgeTowers", &MainGame::Text_BridgeTowers},
                          Field{"Text_BridgeGrounds", &MainGame::Text_BridgeGrounds},
                          Field{"Text_BridgeSoldiers", &MainGame::Text_BridgeSoldiers},
                          Field{"Progress_BridgeTowers", &MainGame::Progress_BridgeTowers},
                          Field{"Progress_BridgeGrounds", &MainGame::Progress_BridgeGrounds},
                          Field{"Progress_BridgeSoldiers", &MainGame::Progress_BridgeSoldiers},
                          Field{"BuildMoreTowers", &MainGame::BuildMoreTowers},
                          Field{"BuyMoreGrounds", &MainGame::BuyMoreGrounds},
                          Field{"BuyMoreSoldiers", &MainGame::BuyMoreSoldiers}};
    }
    // Each line reads "1 / 3" with its hint shown while its count is below its target, else
    // "Done" with its hint hidden; each bar at count / target, full once the target is met.
    void ShowPanelBridgeInfo(bool Show, int ValueLengthTowers, int ValueUnlockTowers, int ValueLengthGrounds,
                             int ValueUnlockGrounds, int ValueLengthSoldiers,
                             int ValueUnlockSoldiers) override;
    // The panel's close button.
    void ExitPanelBridge();
    // Show or hide one of the panel's objects (a hint's details).
    void MoreBridgeInfo(GameObject* Panel);
    void ExitBridgeInfo(GameObject* Panel);
    // The player finished the site of Bridge: the war flow starts the war for the next island.
    void StartWar(GameObject* Bridge) override;
    // ============================ end of bridges ============================

    // ============================== reward models ==============================
    // The reward model's progress bar and the reward cards panel (MainGame_Hud.cpp).
    // ---- editor-set ----
    Handle<GameObject>
        BarProgressRewardModel;           // the bar over Progress_RewardModel, shown while one is played
    Handle<GameObject> PanelRewardModel;  // the cards panel (carries a MainRewardModel)

    static constexpr auto RewardFields() {
        return std::tuple{Field{"BarProgressRewardModel", &MainGame::BarProgressRewardModel},
                          Field{"PanelRewardModel", &MainGame::PanelRewardModel}};
    }
    void ShowBarProgressRewardModel(bool Value) override;
    GameObject* RewardPanel() const override { return PanelRewardModel.Get(); }
    // ============================ end of reward models ============================

    // ============================== war ==============================
    // The war a finished bridge starts is run by the war flow (war/WarFlow.h); the controller
    // holds what it shows (MainGame_War.cpp).
    // ---- editor-set ----
    Handle<GameObject> Soldiers;      // template: the player's soldier
    Handle<GameObject> Panel_Fight;   // the versus panel, shown the war's first 3 s
    Handle<GameObject> IMG_HatEnemy;  // versus panel image tinted with the opponent's colour
    Handle<GameObject> ClothFighter_01,
        ClothFighter_02;              // its two sides, in the player's and the opponent's colour
    Handle<GameObject> VS_01, VS_02;  // the VS's two halves, in the same colours
    Handle<GameObject> Soldiers_IconFight_01, Soldiers_IconFight_02;  // the two commanders' Icon pictures
    Handle<GameObject> Text_FightSoldiers_01, Text_FightSoldiers_02;  // the two sides' soldier counts
    Handle<GameObject> Soldiers_Icon_Opponent;     // the enemy counter's icon: the opponent's Icon
    Handle<GameObject> Bar_EnemySoldiers;          // the enemy counter's bar, shown while fighting
    Handle<GameObject> PanelYouWin, PanelYouLose;  // result panels, from 2 s to 4 s after the end

    static constexpr auto WarFields() {
        return std::tuple{Field{"Soldiers", &MainGame::Soldiers},
                          Field{"Panel_Fight", &MainGame::Panel_Fight},
                          Field{"IMG_HatEnemy", &MainGame::IMG_HatEnemy},
                          Field{"ClothFighter_01", &MainGame::ClothFighter_01},
                          Field{"ClothFighter_02", &MainGame::ClothFighter_02},
                          Field{"VS_01", &MainGame::VS_01},
                          Field{"VS_02", &MainGame::VS_02},
                          Field{"Soldiers_IconFight_01", &MainGame::Soldiers_IconFight_01},
                          Field{"Soldiers_IconFight_02", &MainGame::Soldiers_IconFight_02},
                          Field{"Text_FightSoldiers_01", &MainGame::Text_FightSoldiers_01},
                          Field{"Text_FightSoldiers_02", &MainGame::Text_FightSoldiers_02},
                          Field{"Soldiers_Icon_Opponent", &MainGame::Soldiers_Icon_Opponent},
                          Field{"Bar_EnemySoldiers", &MainGame::Bar_EnemySoldiers},
                          Field{"PanelYouWin", &MainGame::PanelYouWin},
                          Field{"PanelYouLose", &MainGame::PanelYouLose}};
    }
    // The war's flow, made on this object when it is created (Awake) and handed the fields above.
    Handle<WarFlow> War;
    // The player finished a bridge's site, the war's scenes ended, the island at war: the flow's.
    void FinishedWar(std::string_view Result) override;
    GameObject* OccupiedIsland() const override;
    // ============================ end of war ============================

    LevelGenerator& Level() { return LevelGenerators.front(); }
    Store& SaveStore() const;

    // Every aspect's editor-set fields. It stands after every aspect's list, which it reads.
    static constexpr auto Fields() {
        return std::tuple_cat(SetupFields(), HudFields(), SoldierFields(), BridgeFields(), RewardFields(),
                              WarFields());
    }

  private:
    // Makes the war flow and hands it the war's fields (MainGame_War.cpp).
    void ManageWarFlow();
    // The owner colour: pixel (0, 0) of the new commander's skin texture, into entry i of
    // CompetitorsMaterials. Returns the commander's own copy of its skin material.
    Material* ManageColors(size_t island, Handle<MeshRenderer> smr);
    GameObject* Spawn(const GameObject& original, size_t island);
};

}  // namespace bh
