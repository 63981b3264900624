#pragma once
// The rival's revenge as its vehicles see it. A rival that beat off an attack sends one vehicle
// (a cannon, a jeep, a tank or a fighter aircraft) across the player's launch bridge; it blows up
// his finished towers with missiles, has the bridge blown and withdraws. The vehicles and their
// missiles reach the commanders through these interfaces alone:
//   RevengeCaptain  the rival who sent the vehicle (its bridge blast, its end, its poses)
//   BunkerRunner    the player's commander, who runs for his bunker when a vehicle comes
// A vehicle takes its orders as a ScenarioVehicle (game/VehicleScenarios.h); a tower is blown up
// through its site (BuildingSite::ExplodeTower).

#include <string_view>
#include <vector>

#include "platform/core/GameObject.h"

#include "game/VehicleScenarios.h"

namespace bh {

class Island;

// The rival commander who sent a revenge vehicle.
class RevengeCaptain {
  public:
    virtual ~RevengeCaptain() = default;
    // The vehicle (or its last missile) reached the bridge: the war ends as lost for the player
    // and the bridge blows up.
    virtual void ManageExplodeBridge() = 0;
    // The vehicle is done and gone: the rival resumes its economy at mission 0.
    virtual void FinishedWar() = 0;
    // Its bool animation parameter Clip ("Pushing", "Driving").
    virtual void AnimationClip(std::string_view Clip, bool Value) = 0;
    // How it rides its vehicle: shown or hidden, and standing at Seat (a child of it, facing its
    // way) or, with no seat, where it is.
    virtual void Ride(GameObject* Seat, bool Shown) = 0;
};

// The player's commander under orders.
class BunkerRunner {
  public:
    virtual ~BunkerRunner() = default;
    // Runs for Bunker (the one of the island he launched the war from) and waits inside it.
    virtual void ManageEscape(Handle<GameObject> Bunker) = 0;
};

// The plots of `island` whose tower stands now, in the island's plot order (not nearest first):
// the targets of a revenge. A lost war stores these towers as unbuilt before the vehicle comes,
// so this reads what stands in the scene, not the store.
std::vector<Handle<GameObject>> StandingTowerPlots(const Island& island);

}  // namespace bh
