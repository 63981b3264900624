#pragma once
// A missile: the one place where a strike's effect is decided. A launcher (a tank, a jeep, a
// cannon, an aircraft) makes it from its template, hands it its target and slots (SetData) in the
// same frame, and only aims and fires; the missile homes onto the target (a turn capped at
// RotationSpeed, at constant Speed), and on arrival applies the row of its result table that
// belongs to its launcher kind and target: a tower blown up, the bridge blown, the launcher told
// to pick its next tower, the camera back on the launcher.
//
// A homing missile with a capped turn circles a target inside its turn radius, and one slower than
// a fleeing craft never catches it: a missile whose distance has not shrunk for StallTime, or that
// has flown LifeTime, snaps onto its aim point and explodes. A kind/target pair with no row is
// destroyed at the hit, never left flying.
//
// Sections: data | launch and homing | the hit

#include <array>
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"

namespace bh {

// A launcher that aims again only once its missile has hit (the jeep, the cannon): the hit asks
// it, after Timer seconds, for its next tower.
class TowerSearch {
  public:
    virtual ~TowerSearch() = default;
    virtual void SearchNextTower(float Timer) = 0;
};

class Missile : public Behaviour<Missile> {
  public:
    // The launcher kind, editor-set on each missile template.
    enum class Types : int32_t {
        MissileLauncher = 0,
        FighterAircraft = 1,
        Tank = 2,
        Cannon = 3,
        Jeep = 4,
        Boat = 5
    };

    // What its launcher hands it, in the frame it is made.
    struct Data {
        Handle<GameObject> Target;   // a tower's ground plot, a bridge, an escape craft
        Handle<GameObject> Captain;  // the commander on whose behalf it fires
        Handle<GameObject> DefaultMissileLauncher, DefaultFighterAircraft, DefaultTank, DefaultCannon,
            DefaultJeep;           // the launcher, in the slot of its kind
        std::string TypeTarget;    // "Tower", "Bridge", "Jetski", "Boat" or empty
        bool LastMissile = false;  // the camera does not go back to the launcher after this hit
    };

    // ---- editor-set ----
    Handle<GameObject> Child;     // the visible body: spins, hidden at the hit
    Handle<GameObject> FX_Smoke;  // shown while homing, left behind at the hit
    Handle<GameObject> FX_Trail;
    float Speed = 30;           // units per second
    float RotationSpeed = 360;  // most degrees it turns in a second
    Vec3 OffSet;                // added to the target's position: the aim point
    Types Type = Types::Tank;
    float LifeTime = 6;   // the longest it flies
    float StallTime = 1;  // the longest its distance may stop shrinking
    float ArriveDistance = 2;
    // The launcher's kind (MissileLauncher) climbs first: along its launch direction until it
    // reaches ClimbHeight or has climbed for ClimbTime, drops its booster (DownPart) 0.25 s later
    // and homes from 0.5 s after the climb; it counts as arrived by planar distance alone.
    Handle<GameObject> DownPart;
    float ClimbHeight = 15;
    float ClimbTime = 2;
    // The other kinds may leave their launcher nosed up by this many degrees and arc over onto
    // their target (their turn still capped): a longer flight the camera rides, from RideView
    // (behind and above it, turning with it) once a shot at a tower homes, until the launcher
    // takes the camera back after the hit.
    float LaunchClimb = 0;
    Vec3 RideView{0, 2.5f, -9};

    static constexpr auto Fields() {
        return std::tuple{Field{"Child", &Missile::Child},
                          Field{"FX_Smoke", &Missile::FX_Smoke},
                          Field{"FX_Trail", &Missile::FX_Trail},
                          Field{"Speed", &Missile::Speed},
                          Field{"RotationSpeed", &Missile::RotationSpeed},
                          Field{"OffSet", &Missile::OffSet},
                          Field{"Type", &Missile::Type},
                          Field{"LifeTime", &Missile::LifeTime},
                          Field{"StallTime", &Missile::StallTime},
                          Field{"ArriveDistance", &Missile::ArriveDistance},
                          Field{"DownPart", &Missile::DownPart},
                          Field{"ClimbHeight", &Missile::ClimbHeight},
                          Field{"ClimbTime", &Missile::ClimbTime},
                          Field{"LaunchClimb", &Missile::LaunchClimb},
                          Field{"RideView", &Missile::RideView}};
    }

    void SetData(Data Value);
    void Start() override;
    void FixedUpdate() override;

    const Data& Slots() const { return data_; }
    bool FollowTarget() const { return FollowTarget_; }
    bool Exploded() const { return exploded_; }
    bool Climbing() const { return climbing_; }

  private:
    Routine StartHoming();
    // The climb is over: the booster drops, then homing starts.
    Routine Separate();
    // Its distance to the aim point as its kind measures it (planar for the launcher's).
    float DistanceTo(Vec3 here, Vec3 aim) const;
    void Explode();
    void StopAndLeaveSmoke();
    Vec3 AimPoint() const;

    Data data_;
    bool FollowTarget_ = false;
    bool exploded_ = false;
    bool climbing_ = false, coasting_ = false, comingToExplode_ = false;
    float climbed_ = 0;
    float flown_ = 0, best_ = 0, sinceCloser_ = 0;
    GameServicesRef game_;
    CameraRequestsRef camera_;
};

// The hit on a rival's escape craft (its jetski or boat) by the player's answer: the craft blows
// up, the player's craft that fired is done, and the war is won. A launcher without a missile
// calls it itself, so that the escape still ends.
void EscapeHit(Scene& scene, const Missile::Data& Slots);

// Makes a missile in `scene` from `Template` at `At` turned `Turn` and hands it `Value`; null
// without a template (or one that holds no Missile, which is then destroyed).
Missile* LaunchMissile(Scene& scene, const Handle<GameObject>& Template, Vec3 At, Quat Turn,
                       Missile::Data Value);

}  // namespace bh
