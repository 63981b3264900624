#pragma once
// The player's commander: the figure the player steers. It restores itself from the saved game,
// runs under the stick, keeps the record of money, bricks, soldiers and diamonds, carries the
// brick stack on its back, smashes stones, and tells what it walks into.
//
// Sections: data | restore and record | the stick | stones and the brick stack | money |
//           what it walks into

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"

#include "game/GameServices.h"
#include "game/Revenge.h"

namespace bh {

class AudioSource;
class Animator;
class NavAgent;
class Outline;
class Rigidbody;

class Character : public Behaviour<Character>, public BunkerRunner {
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
    std::vector<Handle<GameObject>> ListBrick;  // at least LengthBricksAppear + 1 slots
    int CapacityTowers = 10;
    float Timer = 0.2f;  // seconds between two bricks taken from a brick table
    Handle<GameObject> BrickHolder, CarryBag, Hammer, Model;
    Handle<GameObject> BrickFollowBody, BrickUnfollowBody;
    Handle<MeshRenderer> SMR;  // the skin
    Handle<Texture> Icon;

    // ---- state ----
    float Rate = 0;
    bool DischargeTableBrick = false;
    Handle<GameObject> DefaultTableBrick;
    bool StopMove = false;
    bool IsCraft = false;
    bool IsBuild = false;
    bool GoToEscape = false;
    Handle<GameObject> Stone;
    int NumberBrokenStone = 0;
    // On a reward model's catapult seat; his stored position is then SeatLeave, the plot's edge,
    // so that a restart puts him outside the model's entry volume.
    bool Seated = false;
    Vec3 SeatLeave{};
    // Reward coins still flying: their money is stored already and joins Money as each lands.
    int CoinsInFlight = 0;

    static constexpr auto Fields() {
        return std::tuple{Field{"LengthBricksAppear", &Character::LengthBricksAppear},
                          Field{"ListBrick", &Character::ListBrick},
                          Field{"CapacityTowers", &Character::CapacityTowers},
                          Field{"Timer", &Character::Timer},
                          Field{"BrickHolder", &Character::BrickHolder},
                          Field{"CarryBag", &Character::CarryBag},
                          Field{"Hammer", &Character::Hammer},
                          Field{"Model", &Character::Model},
                          Field{"BrickFollowBody", &Character::BrickFollowBody},
                          Field{"BrickUnfollowBody", &Character::BrickUnfollowBody},
                          Field{"SMR", &Character::SMR},
                          Field{"Icon", &Character::Icon}};
    }
    // Operations the swing animation calls by name.
    static constexpr auto Operations() {
        return std::array{Operation{"CrackingStone", &Character::CrackingStone},
                          Operation{"ResetAfterCraft", &Character::ResetAfterCraft}};
    }

    // ---- restore and record ----
    void Awake() override;   // GetPosition
    void Start() override;   // set-up
    void Update() override;  // brick table pick-up
    // Grants the free soldiers once per saved game (only the first value is used).
    void ManagePlayerData(int ValueFreeSoldiers, int ValueLimitedGround, int ValueLimitedBuilding,
                          int ValueLimitedSoldiers, int ValueSoldierPrice);
    void GetPosition();
    void GetData();

    // ---- the stick ----
    // Starts (true) or stops (false) the running state; stores position and rotation.
    void Move(bool Value);
    // After Delay seconds hands the commander to war control (true) or back to the stick (false).
    Routine FreezePlayer(float Delay, bool Value);
    // Runs for Bunker on the navigation mesh (an enemy vehicle is coming): on entering it (or at
    // the end of his way, or at a give-up time) he stops on its spot, shown through its walls,
    // until the war gives him the stick back; a war over before he is in hands it back there.
    void ManageEscape(Handle<GameObject> Bunker) override;
    Handle<GameObject> Point_Escape;  // the bunker he runs for

    // ---- stones and the brick stack ----
    void StoneDetected(GameObject& stone);
    void CrackingStone();
    void ResetAfterCraft();
    void ChargeBrick(int Length);
    void DischargeBrick(int Length);

    // ---- money ----
    void SaveDataMoney();
    void SellBrick(int Length);
    void CollectMoney(int Length);
    void CollectDiamonds(float Value);
    void PurchaseGround(int Value);
    // Pays Value for one soldier: the stored soldier count rises by one, money is stored.
    void PurchaseSoldiers(int Value);

    // ---- the catapult seat ----
    // After Delay seconds seats him on PointChair (Value true: agent off, tools and stack hidden,
    // "Seated") or takes him off it (false: back at LeaveAt, tools and stack shown).
    Routine ManageCatapult(float Delay, bool Value, Handle<GameObject> PointChair, Vec3 LeaveAt);

    // ---- building and soldiers ----
    // Starts (true) or stops (false) the building state: standing still he plays "Build".
    void ManageBuild(bool Value);
    // Spreads his soldiers over his finished towers, island by island in the level's order, each
    // tower up to CapacityTowers; soldiers beyond the room stay in his count, in no tower.
    void UpdateCapacityTowers();

    // ---- what it walks into ----
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // A stone he walks into stops him (StoneDetected), and he steps back to just clear of it.
    void OnCollisionEnter(const Collision& contact) override;
    void StepOutOf(const Collision& contact);
    // What it does on entering and leaving things by their tag (the rows of its reaction table).
    // A locked bridge's panel opens while he stands on it.
    void EnterBridge(GameObject& bridge);
    void ExitBridge(GameObject& bridge);
    void EnterBuilding(GameObject& site);
    void ExitBuilding(GameObject& site);
    // In a bunker or a barn his stack hides and his outline shows him through the walls.
    void EnterShelter(GameObject& shelter);
    void ExitShelter(GameObject& shelter);
    // At a brick table that holds bricks he takes one transfer at once, then one a Timer while he
    // stays (Update).
    void EnterTableBrick(GameObject& table);
    void LeaveTableBrick(GameObject& table);
    void EnterRewardModel(GameObject& model);

    // The components found at set-up.
    AudioSource* Sound() const;
    Animator* Anim() const;
    Rigidbody* Body() const;
    GameServices* Game() const;
    // The outline effect among his children (off but inside shelters); null when he has none.
    Outline* OutlineEffect() const;

  private:
    void FindParts();
    // To the war (true) or to the stick (false), at once.
    void HandOver(bool Value);
    // The end of his run for his bunker: he stands on its spot (null: where he is).
    void Shelter(GameObject* bunker);
    bool sheltered_ = false;        // his run for his bunker is over
    bool releaseInBunker_ = false;  // the war let go of him on the way: the stick once he is in
    float escapeStarted_ = 0;
    Handle<AudioSource> as_;
    Handle<Animator> am_;
    Handle<Rigidbody> rb_;
    Handle<NavAgent> nma_;
    Handle<Outline> outline_;
    GameServicesRef game_;
};

// The stick controller on the player's commander.
class PlayerController : public Behaviour<PlayerController> {
  public:
    float Speed = 6;    // units per second at full stick
    bool Drag = false;  // the stick is held

    static constexpr auto Fields() { return std::tuple{Field{"Speed", &PlayerController::Speed}}; }

    void Start() override;
    void Update() override;

  private:
    void MovementStep(Vec2 stick);
    Handle<Character> character_;
};

}  // namespace bh
