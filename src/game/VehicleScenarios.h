#pragma once
// The stored scenario counters as rows of one table: which vehicle a revenge attack sends
// ("Attack Scenario") and how a beaten rival leaves ("Escape Scenario"). The rows live with the
// vehicles (vehicles/VehicleScenarios.cpp), which register them where their folder registers its
// components; the war and the rivals look a stored value up here and never switch on it.
//
// A row's vehicle is a template whose root carries a ScenarioVehicle component. LaunchScenario
// makes it, hands it its orders, has the camera frame it the way the row's camera kind does (one
// row of the camera director's framing table) and stores the counter's next value, so adding a
// vehicle adds rows and its class, and no branch anywhere.

#include <optional>
#include <span>
#include <string_view>

#include "platform/core/GameObject.h"

#include "game/CameraRequests.h"

namespace bh {

class Scene;
class Store;

// The counter a row is chosen by.
enum class ScenarioKey { Attack, Escape };
// The stored key of that counter ("Attack Scenario", "Escape Scenario").
std::string_view ScenarioSaveKey(ScenarioKey key);

struct VehicleScenario {
    ScenarioKey Key = ScenarioKey::Attack;
    int Value = 0;                     // the stored value that chooses this row
    std::string_view Vehicle;          // the name of its vehicle's template; empty: it sends none
    std::string_view Scene;            // an escape's scene as the rival takes it ("Destroy", "Boat", ...)
    int Next = -1;                     // the counter's value once the row has run; -1 leaves it alone
    bool TowerShot = false;            // the camera watches the end from a soldier at an enemy tower
    std::optional<CameraKind> Camera;  // how the camera frames the vehicle once made; none: not at all
    FrameMove CameraMove{};            // and with which delay, follow, look and speeds
};

// What a scenario's vehicle is handed right after it is made.
struct VehicleOrders {
    Handle<GameObject> Captain;          // the commander who sends or rides it
    Handle<GameObject> PlayerPrincipal;  // the player's commander
    Handle<GameObject> Bunker;           // the captain's bunker
    Handle<GameObject> Bridge;           // the player's launch bridge: a revenge's mine lies at its middle
    Handle<GameObject> BridgeHead;       // its far end (the bridge's Point_Competitors), where it blows
    Handle<GameObject> LaunchIsland;     // the island the player launched his war from
};

// The component on a vehicle template's root that takes its orders.
class ScenarioVehicle {
  public:
    virtual ~ScenarioVehicle() = default;
    virtual void SetData(const VehicleOrders& Orders) = 0;
};

// Adds rows to the table (a row whose key and value are taken already replaces that one).
void RegisterVehicleScenarios(std::span<const VehicleScenario> rows);
// The row of that counter's value; null when none is registered.
const VehicleScenario* FindScenario(ScenarioKey key, int value);

// Runs the row: makes its vehicle from the template of that name among Templates at At
// (unrotated), hands it Orders, starts the camera's framing of it (a request of the vehicle's own,
// dropped with it), and stores the row's Next under its key. Returns the vehicle;
// null when the row sends none, or none of Templates bears its name (then nothing is stored).
GameObject* LaunchScenario(Scene& scene, Store& store, const VehicleScenario& row,
                           std::span<const Handle<GameObject>> Templates, Vec3 At,
                           const VehicleOrders& Orders);

}  // namespace bh
