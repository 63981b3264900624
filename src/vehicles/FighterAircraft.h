#pragma once
// The fighter aircraft. Its kind Island is the rival's, the last revenge vehicle of the cycle: it
// lifts off from the rival, flies at its cruise Height over each standing tower of the player's
// launch island in plot order firing a missile at each from within 40 (planar), fires at the
// bridge from within 20 (its missile blows the bridge), then flies home and lands at the rival's
// bunker, hands the rival back and is gone. The player's kinds (Jetski, Boat) hunt a rival's
// escape craft: lifted off from the player, they chase it at cruise height and fire exactly one
// missile at it 5 s after reaching that height, caught up or not, then break away up and ahead at
// 75 and are gone 5 s later.
//
// It fires a second apart at least, and at the bridge only once its last
// tower's missile has hit. Its missiles leave from its launch points in turn. After each shot its turn rate
// starts again from 0 and reaches 10 x SpeedForward degrees a second in a second.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

#include "game/Revenge.h"
#include "game/Watercraft.h"
#include "vehicles/Missile.h"

namespace bh {

class FighterAircraft : public Behaviour<FighterAircraft>, public ScenarioVehicle, public EscapeHunter {
  public:
    enum class Type : int32_t { Island = 0, Jetski = 1, Boat = 2 };

    // ---- editor-set ----
    Handle<GameObject> Missile;  // template, kind FighterAircraft
    std::vector<Handle<GameObject>> MissilesPoint;
    Handle<GameObject> Point_Camera;
    int Height = 14;                                        // cruise height
    float Speedup = 6;                                      // climb speed
    float SpeedForward = 14;                                // cruise speed
    float RotationSpeed = 0;                                // turn rate now, degrees a second
    float LandingSpeed = 6;                                 // its descent onto the bunker
    std::vector<Handle<MeshRenderer>> MeshFighterAirCraft;  // painted in the owner's colour
    Type Types = Type::Island;
    float FireDistance = 40;    // planar distance to a tower it fires from
    float BridgeDistance = 20;  // and to the bridge
    float GiveUp = 40;          // the longest one leg of its flight lasts

    static constexpr auto Fields() {
        return std::tuple{Field{"Missile", &FighterAircraft::Missile},
                          Field{"MissilesPoint", &FighterAircraft::MissilesPoint},
                          Field{"Point_Camera", &FighterAircraft::Point_Camera},
                          Field{"Height", &FighterAircraft::Height},
                          Field{"Speedup", &FighterAircraft::Speedup},
                          Field{"SpeedForward", &FighterAircraft::SpeedForward},
                          Field{"RotationSpeed", &FighterAircraft::RotationSpeed},
                          Field{"LandingSpeed", &FighterAircraft::LandingSpeed},
                          Field{"MeshFighterAirCraft", &FighterAircraft::MeshFighterAirCraft},
                          Field{"Types", &FighterAircraft::Types},
                          Field{"FireDistance", &FighterAircraft::FireDistance},
                          Field{"BridgeDistance", &FighterAircraft::BridgeDistance},
                          Field{"GiveUp", &FighterAircraft::GiveUp}};
    }

    // ---- ScenarioVehicle: takes off at once ----
    void SetData(const VehicleOrders& Data) override;
    // True: the climb starts; false: the climb is over (the player runs, the towers come).
    void GoTakeOff(bool Value);
    Routine ManageCalculeEnemyTower(float Timer);
    // ---- EscapeHunter: the player's kinds take off after Prey at once ----
    void Hunt(Handle<GameObject> Player, Handle<GameObject> Prey) override;
    void Quit() override {}  // it leaves on its own once it has fired

    void FixedUpdate() override;

    // ---- state ----
    Handle<GameObject> Target;  // the tower plot, then the bridge
    std::vector<Handle<GameObject>> ListTowers;
    int NextTower = 0;
    int NextMissilesPoint = 0;
    bool TakeOff = false, GoToTarget = false, GoToBridge = false, GoToBunker = false;
    Handle<GameObject> Prey;  // the player's kinds: the jetski or boat it hunts
    bool GoToPrey = false, GoToFakePoint = false;
    Vec3 Finished_Point{};
    int Shots() const { return shots_; }
    // The LastMissile of its latest shot.
    bool LastShotWasLast() const { return lastWasLast_; }

  private:
    Routine Shoot(float Timer, Handle<GameObject> Aim, std::string Value, bool Last);
    void FlyToward(Vec3 Point, float dt);
    // Its last shot is long enough ago.
    bool CanShoot() const;
    // Its latest missile at a tower has hit (or there was none).
    bool TowersHit() const;
    void ReturnToBunker();
    // The player's kinds: the chase after the climb, and away after the shot.
    void Chase();
    void ManageFakePoint();
    bool Hunter() const { return Types != Type::Island; }
    void FinishedWar();

    VehicleOrders data_;
    float legStarted_ = 0;
    int shots_ = 0;
    bool lastWasLast_ = false;
    float lastShotAt_ = -1e9f;
    Handle<bh::Missile> lastTowerMissile_;
};

}  // namespace bh
