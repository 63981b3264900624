#pragma once
// A worker: a prisoner the player set free. It works for him on his newest island: it smashes
// stones (10 bricks each) until it carries BrickCanCollect, walks to the brick table of the
// highest island of his that has one and unloads there (one brick a Timer while the table shows
// fewer bricks than it has places, else all it can take at once), and goes gathering again. A war
// sends it into its island's bunker; the next mission order, once no war runs, sends it back to
// work. Until its group is stored free ("LoggerFree" + Name) it is a prisoner and ignores every
// order.
//
// It walks as a rival does (rivals/Gathering.h); its decisions are its own: one pending mission
// and one pending stone search at a time, each re-arming cancelling the last.
//
// Sections: data | start-up and release | missions | gathering | the brick table | war | walking

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"

#include "game/GameServices.h"
#include "game/Workers.h"

namespace bh {

class Animator;
class Island;
class NavAgent;
class Rigidbody;
class Store;

class Logger : public Behaviour<Logger>, public Worker {
  public:
    // ---- set by its prison ----
    std::string Name;  // the group's key name: "Logger" + NameWorld + the prison's island index
    int Index = 0;     // its place among the prison's prisoners
    // ---- state ----
    Handle<GameObject> Island;  // the island it works on: the player's newest
    int LengthBricks = 0;       // stored as "LengthBrick" + Name + "_" + Index
    float Rate = 0;             // game time of the next brick unloaded one by one
    bool StopMove = false;      // busy at a stone, or fleeing
    bool GoToCraft = false, GoToBricksWareHouse = false, GoEscape = false, Discharge = false;
    bool WaitAtBunker = false;  // loaded, with no brick table on any island of the player's
    Handle<GameObject> Available_Stone, Stone;

    // ---- editor-set ----
    Handle<MeshRenderer> SMR;  // the body, in the player's skin
    Handle<GameObject> Model;
    int LengthBricksAppear = 10;
    std::vector<Handle<GameObject>> ListBrick;  // the stack's figures, bottom first
    Handle<GameObject> BrickHolder, CarryBag, Hammer;
    Handle<GameObject> BrickFollowBody, BrickUnfollowBody;
    int BrickCanCollect = 20;  // the load it gathers before it goes to the table
    float Timer = 0.2f;        // seconds between two bricks unloaded one by one

    static constexpr auto Fields() {
        return std::tuple{Field{"SMR", &Logger::SMR},
                          Field{"Model", &Logger::Model},
                          Field{"LengthBricksAppear", &Logger::LengthBricksAppear},
                          Field{"ListBrick", &Logger::ListBrick},
                          Field{"BrickHolder", &Logger::BrickHolder},
                          Field{"CarryBag", &Logger::CarryBag},
                          Field{"Hammer", &Logger::Hammer},
                          Field{"BrickFollowBody", &Logger::BrickFollowBody},
                          Field{"BrickUnfollowBody", &Logger::BrickUnfollowBody},
                          Field{"BrickCanCollect", &Logger::BrickCanCollect},
                          Field{"Timer", &Logger::Timer}};
    }
    static constexpr auto Operations() {
        return std::array{Operation{"ManageMission", &Logger::RunMission},
                          Operation{"ManageStones", &Logger::ManageStones},
                          Operation{"CrackingStone", &Logger::CrackingStone},
                          Operation{"ResetAfterCraft", &Logger::ResetAfterCraft}};
    }

    // ---- start-up and release ----
    // Its load from the store, the player's skin; a freed worker starts on his newest island.
    void Start() override;
    void Update() override;
    void SetPrisoner(std::string Group, int ValueIndex) override;
    void ReleaseHim(Handle<GameObject> ObjectIsland) override;
    bool IsFree() const;

    // ---- orders (the controller's ManageLoggers) ----
    void Order(LoggerOrder Type) override;

    // ---- missions ----
    // The next mission Timer seconds from now, in place of one still pending.
    void ManageMission(float Timer);
    // Only for a freed worker while no war runs: on to the newest island (placed at its point when
    // that changed), then gathering or the table.
    void RunMission();

    // ---- gathering ----
    // One of the reachable stones of its island at random; with none, again in 1 s (one search
    // pending at a time).
    void ManageStones();
    void CrackingStone();
    void ResetAfterCraft();
    void ChargeBrick(int Length) override;
    void OnCollisionEnter(const Collision& contact) override;

    // ---- the brick table ----
    // The table of the highest island of the player's that has one; null when none has.
    BrickStock* Table() const;
    void ManageBricksWareHouse();
    void ArriveAtTable();
    // Count true: one brick of the one-by-one unloading; false: Length bricks at once. The table
    // takes what it has room for; the rest stays on its back.
    void DischargeBrick(int Length, bool Count);
    void BricksWareHouseIsEmpty();

    // ---- war ----
    void Escape();
    void OnTriggerEnter(Collider& other) override;

    // ---- walking ----
    void Move(bool Value);

  private:
    void FindParts();
    Store* SaveStore() const;
    bh::Island* OwnIsland() const;
    // The player's island with the highest index; null before the controller exists.
    GameObject* NewestIsland() const;
    // Stands the worker at p (the agent moved with it).
    void Place(Vec3 p);
    void ManageMovement(GameObject& Target);
    // In its island's bunker: it stands there until the next mission.
    void EnterBunker(GameObject& bunker);
    void ShowSlots(int From, int To, bool Value);
    void SaveBricks();

    Handle<Animator> am_;
    Handle<NavAgent> nma_;
    Handle<Rigidbody> rb_;
    GameServicesRef game_;
    Random random_;  // its own draws (the stone it walks to): the game's stream stays as it was
    bool walking_ = false;
    Handle<GameObject> walkTarget_;
    float walkSince_ = 0;
};

}  // namespace bh
