#pragma once
// The tank and the jeep: one design of ground vehicle that a rival sends across the player's
// launch bridge in its revenge. It drives (a navigation agent) to each standing tower of the
// player's launch island in the island's plot order, fires a missile at it from within 15, then
// drives back to the bridge, leaves a blinking land mine at its middle, blows the bridge at its
// far end and withdraws to the rival's bunker, where it is removed and the rival resumes.
//
// Where the two differ is one row of a table (Tank.cpp, kStyles): the tank fires on the move (it
// picks its next tower at once) with the trigger "Tank_Shot"; the jeep waits for each hit and its
// missile restarts the search 1 s later, its wheels spin while it drives and stop while it waits,
// its driver wears the rival's look and the rival's "Driving" pose is on while it is out.
//
// Every walk ends on arrival, on the end of its path, or after GiveUp seconds.

#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

#include "game/Revenge.h"
#include "vehicles/Missile.h"
#include "vehicles/VehicleParts.h"

namespace bh {

class NavAgent;

class Tank : public Behaviour<Tank>, public ScenarioVehicle, public TowerSearch {
  public:
    enum class Type : int32_t { Tank = 0, Jeep = 1 };

    // ---- editor-set ----
    Type Types = Type::Tank;
    Handle<GameObject> Missile;   // template, of its kind (Tank or Jeep)
    Handle<GameObject> LandMine;  // template
    Handle<GameObject> Gun;       // the turret, turned toward the target once on the bridge
    Handle<GameObject> Point_Shot;
    std::vector<Handle<MeshRenderer>> Mesh;  // painted in the captain's colour
    Handle<MeshRenderer> Jeep_Soldier;       // the jeep's driver, in the captain's look
    std::vector<Handle<GameObject>> Wheels;  // spun while it drives (jeep)
    float FireDistance = 15;                 // planar distance to a tower it fires from
    float ReturnSpeed = 15;                  // its agent's speed on the way back
    float GiveUp = 30;                       // the longest one walk lasts

    static constexpr auto Fields() {
        return std::tuple{Field{"Types", &Tank::Types},
                          Field{"Missile", &Tank::Missile},
                          Field{"LandMine", &Tank::LandMine},
                          Field{"Gun", &Tank::Gun},
                          Field{"Point_Shot", &Tank::Point_Shot},
                          Field{"Mesh", &Tank::Mesh},
                          Field{"Jeep_Soldier", &Tank::Jeep_Soldier},
                          Field{"Wheels", &Tank::Wheels},
                          Field{"FireDistance", &Tank::FireDistance},
                          Field{"ReturnSpeed", &Tank::ReturnSpeed},
                          Field{"GiveUp", &Tank::GiveUp}};
    }
    static constexpr auto Operations() {
        return std::array{Operation{"ExplodeBridge", &Tank::ExplodeBridge}};
    }

    // ---- ScenarioVehicle ----
    void SetData(const VehicleOrders& Data) override;

    // ---- TowerSearch: the jeep's missile asks for the next tower after its hit ----
    void SearchNextTower(float Timer) override { StartRoutine(ManageCalculeEnemyTower(Timer)); }
    Routine ManageCalculeEnemyTower(float Timer);
    // Back to the bridge's far end, at ReturnSpeed.
    void ReturnToBridge();

    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // ---- state ----
    Handle<GameObject> Target;  // the tower plot it is after
    std::vector<Handle<GameObject>> ListTowers;
    int NextTower = 0;
    bool GoToTarget = false, GoToBridge = false, GoToBunker = false, CheckBridge = false;
    Handle<GameObject> DefaultLandMine;
    int Shots() const { return shots_; }

  private:
    void NextTowerNow();
    void Fire();
    void ExplodeBridge();
    // The blinking mine at the bridge's middle.
    void DropMine();
    void FinishedWar();
    // The player's commander runs for his bunker (once): as it comes onto the bridge, or at its
    // first shot if that comes first.
    void SendPlayerRunning();
    NavAgent* Agent();

    VehicleOrders data_;
    vehicle::Trip trip_;
    bool atHead_ = false;
    bool playerSent_ = false;
    int shots_ = 0;
};

}  // namespace bh
