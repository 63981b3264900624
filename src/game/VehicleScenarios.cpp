/*
 * Keeps the scenario rows in one table for the whole process and launches a chosen one. A row must
 * be registered before a lookup can find it; launching it may store a new counter value, which
 * selects a different row at a later lookup.
 */
#include "game/VehicleScenarios.h"

#include <algorithm>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "game/SaveKeys.h"

namespace bh {

namespace {
// Built on the first call, so registering works even during another file's static initialisation.
std::vector<VehicleScenario>& Table() {
    static std::vector<VehicleScenario> rows;
    return rows;
}
}  // namespace

std::string_view ScenarioSaveKey(ScenarioKey key) {
    return key == ScenarioKey::Attack ? SaveKeys::AttackScenario : SaveKeys::EscapeScenario;
}

void RegisterVehicleScenarios(std::span<const VehicleScenario> rows) {
    auto& table = Table();
    for (const VehicleScenario& row : rows) {
        auto same = [&](const VehicleScenario& r) { return r.Key == row.Key && r.Value == row.Value; };
        if (auto it = std::find_if(table.begin(), table.end(), same); it != table.end())
            *it = row;
        else
            table.push_back(row);
    }
}

// The pointer leads into the vector: a later registration that adds rows can move them and leave
// it dangling.
const VehicleScenario* FindScenario(ScenarioKey key, int value) {
    for (const VehicleScenario& row : Table())
        if (row.Key == key && row.Value == value) return &row;
    return nullptr;
}

GameObject* LaunchScenario(Scene& scene, Store& store, const VehicleScenario& row,
                           std::span<const Handle<GameObject>> Templates, Vec3 At,
                           const VehicleOrders& Orders) {
    if (row.Vehicle.empty()) return nullptr;
    const GameObject* original = nullptr;
    for (const Handle<GameObject>& t : Templates)
        if (const GameObject* o = t.Get(); o && o->name() == row.Vehicle) {
            original = o;
            break;
        }
    if (!original) return nullptr;
    GameObject& vehicle = scene.Instantiate(*original, At, Quat::Identity());
    auto* orders = vehicle.GetComponent<ScenarioVehicle>();
    if (orders) orders->SetData(Orders);
    // ScenarioVehicle is not itself a Component, so a cross-cast finds the component that runs the
    // routine; null orders give null here.
    if (auto* self = dynamic_cast<Component*>(orders); self && row.Camera)
        if (CameraRequests* camera = FindCameraRequests(scene).Get())
            self->StartRoutine(camera->Frame(*row.Camera, vehicle, row.CameraMove));
    // Reached only once a vehicle is made: an Attack row with Next 2 stores 2 under the attack
    // key.
    if (row.Next >= 0) store.SetInt(ScenarioSaveKey(row.Key), row.Next);
    return &vehicle;
}

}  // namespace bh
