#pragma once
// The cannon: the first revenge vehicle of the cycle. Its rival pushes it (riding as a child of
// Point_Captain, shown, "Pushing") to the middle of the player's launch bridge, where, without
// driving further, it turns its barrel to each standing tower of the launch island in plot order
// and fires a missile at it, aiming again 2 s after each hit. Then it is pushed to the bridge's
// far end, leaves a blinking land mine at the middle, has the bridge blown 1 s later and
// withdraws to the bunker; the rival steps off before the cannon goes.
//
// Its barrel may be raised: it aims by the horizontal part of the barrel's direction, and fires
// anyway after AimGiveUp seconds of turning. Every walk ends on arrival, on the end of its path,
// or after GiveUp seconds.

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

class Cannon : public Behaviour<Cannon>, public ScenarioVehicle, public TowerSearch {
  public:
    // ---- editor-set ----
    Handle<GameObject> Missile, LandMine;  // templates
    Handle<GameObject> Gun;                // the barrel
    Handle<GameObject> Point_Captain;      // where its rival stands to push
    Handle<GameObject> Point_Shot;
    std::vector<Handle<GameObject>> Wheels;
    std::vector<Handle<MeshRenderer>> Mesh;  // painted in the captain's colour
    float AimDot = 0.99f;  // how closely the barrel points before it fires (horizontal parts)
    float AimGiveUp = 3;   // it fires after turning this long, whatever its aim
    float GiveUp = 30;     // the longest one walk lasts

    static constexpr auto Fields() {
        return std::tuple{Field{"Missile", &Cannon::Missile},
                          Field{"LandMine", &Cannon::LandMine},
                          Field{"Gun", &Cannon::Gun},
                          Field{"Point_Captain", &Cannon::Point_Captain},
                          Field{"Point_Shot", &Cannon::Point_Shot},
                          Field{"Wheels", &Cannon::Wheels},
                          Field{"Mesh", &Cannon::Mesh},
                          Field{"AimDot", &Cannon::AimDot},
                          Field{"AimGiveUp", &Cannon::AimGiveUp},
                          Field{"GiveUp", &Cannon::GiveUp}};
    }
    static constexpr auto Operations() {
        return std::array{Operation{"ExplodeBridge", &Cannon::ExplodeBridge}};
    }

    // ---- ScenarioVehicle ----
    void SetData(const VehicleOrders& Data) override;

    // ---- TowerSearch: its missile's hit asks for the next tower 2 s later ----
    void SearchNextTower(float Timer) override { StartRoutine(ManageCalculeEnemyTower(Timer)); }
    Routine ManageCalculeEnemyTower(float Timer);

    void Update() override;

    // ---- state ----
    Handle<GameObject> Target;
    std::vector<Handle<GameObject>> ListTowers;
    int NextTower = 0;
    bool LookToTarget = false, GoToBridge = false, GoToBunker = false, GoToPointBridge = false;
    Handle<GameObject> DefaultLandMine;
    int Shots() const { return shots_; }

  private:
    void ShotMissile();
    void QuitBridge();
    void ReturnToBunker();
    void ExplodeBridge();
    void FinishedWar();
    void Pushing(bool Value);
    NavAgent* Agent();

    VehicleOrders data_;
    vehicle::Trip trip_;
    float aimStarted_ = 0;
    int shots_ = 0;
};

}  // namespace bh
