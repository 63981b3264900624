#pragma once
// The player's missile launcher, his answer to a rival fleeing by helicopter. Made at his launch
// island's bridge, it drives at Speed (5) toward its firing point until it stands within 0.1 of it
// (or the drive gives up), tilts its rack (MissileCarrier) to the pose of its marker
// (PositionMissileCarrier) at RackSpeed (100 degrees a second) the shorter way round, and fires
// one missile at the helicopter from one of its launch points drawn at random. Its missile
// destroys it at the hit.

#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

#include "game/Arrival.h"

namespace bh {

class MissileLauncher : public Behaviour<MissileLauncher> {
  public:
    // ---- editor-set ----
    Handle<GameObject> Missile;                 // template, kind MissileLauncher
    Handle<GameObject> MissileCarrier;          // the rack that tilts up
    Handle<GameObject> PositionMissileCarrier;  // a marker: its local x angle is the rack's firing pose
    std::vector<Handle<GameObject>> MissilesPoint;
    std::vector<Handle<MeshRenderer>> Mesh;  // painted in the player's colour
    float Speed = 5;
    float RackSpeed = 100;  // degrees a second
    float GiveUp = 20;      // the longest its drive lasts

    static constexpr auto Fields() {
        return std::tuple{Field{"Missile", &MissileLauncher::Missile},
                          Field{"MissileCarrier", &MissileLauncher::MissileCarrier},
                          Field{"PositionMissileCarrier", &MissileLauncher::PositionMissileCarrier},
                          Field{"MissilesPoint", &MissileLauncher::MissilesPoint},
                          Field{"Mesh", &MissileLauncher::Mesh},
                          Field{"Speed", &MissileLauncher::Speed},
                          Field{"RackSpeed", &MissileLauncher::RackSpeed},
                          Field{"GiveUp", &MissileLauncher::GiveUp}};
    }

    // Aims at Helicopter on behalf of Player: turns to face Point (heights ignored) and drives there.
    void SetData(Handle<GameObject> Helicopter, Handle<GameObject> Player, Handle<GameObject> Point);
    // Stops the drive where it is and tilts the rack at once.
    void FireTheMissile();
    void FixedUpdate() override;

    // ---- state ----
    Handle<GameObject> HelicopterTarget, Captain, PointLauncher;
    bool GoToDirection = false;
    bool Open_MissileCarrier = false;
    int Shots() const { return shots_; }

    // The rack's angle after one step of at most Step degrees from Current toward Target, the
    // shorter way round (angles in degrees, any range; the result in -180..180).
    static float TurnRack(float Current, float Target, float Step);

  private:
    void Fire();
    float started_ = 0;
    int shots_ = 0;
};

}  // namespace bh
