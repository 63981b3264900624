#pragma once
// A building site that a commander fills with bricks: a tower on its ground plot, or the site of
// a bridge. While a commander stands in its trigger volume it takes one brick from his stack
// every Timer seconds and shows it laid; full, it turns into the finished building. A finished
// tower holds soldiers and shows how many; a missile blows it back to an empty, muddy site.
//
// The site keeps its state under its Name (the plot's or the bridge's): "StatusBuilding" + Name,
// "LengthBricksBuilding" + Name, "Capacity" + Name.
//
// Sections: data | restore | building | finishing | capacity | explosion and reset | colours

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/render/MeshRenderer.h"

#include "game/BuildingSite.h"
#include "game/GameServices.h"
#include "game/PlotContent.h"

namespace bh {

class Store;

class Building : public Behaviour<Building>, public PlotContent, public BuildingSite {
  public:
    enum class Type : int { Tower = 0, Bridge = 1 };

    // ---- editor-set ----
    Type Types = Type::Tower;
    Handle<GameObject> Island;                   // a tower's is set by its plot at level start
    Handle<GameObject> Building_Complete;        // the finished building; pops up when shown by building
    Handle<GameObject> Mud;                      // shown while the site is unfinished
    Handle<GameObject> Purchase_Point;           // a tower's soldier purchase spot
    Handle<GameObject> CapacityFlag;             // the flag carrying a tower's fill label
    Handle<GameObject> BridgeOpen, BridgeClose;  // a bridge site's walkway and barrier
    Handle<GameObject>
        CellFracture_Building;  // template: the building in pieces (each a child with a collider and a body)
    Handle<GameObject> FX_Explode;   // template: a tower's explosion effect
    Handle<GameObject> FX_Complete;  // a burst (a ParticleEffect) played as the finished building pops up
    // The brick pieces in laying order. Each one's first child is the piece that drops into
    // place: laid, it flies in from the builder and comes to rest at local (0, 0, 0), scale 1.
    // The last one is never laid on its own: laying the one before it finishes the site.
    std::vector<Handle<GameObject>> AllBricks;
    std::vector<Handle<GameObject>>
        PointSoldiers;                      // standing points around a tower, tagged "Empty" or "Full"
    Handle<GameObject> DoorPoint_Soldiers;  // the tower's door soldiers come out of
    int LengthBricks = 0;                   // bricks laid so far
    int LengthSoldiers = 0;                 // soldiers stationed in this tower
    float Timer = 0.2f;                     // seconds between two bricks
    std::string Name;                       // the key of the stored state: the plot's or the bridge's Name
    bool Already_Built = false;             // finished from the first start of a game
    bool Complete = false;
    std::vector<Handle<MeshRenderer>> Sprites;  // take the owner's colour
    std::vector<Handle<MeshRenderer>> Meshes;   // take the owner's material
    Handle<Collider> ColliderBridge;            // a bridge site's barrier while unfinished
    Handle<Collider> TriggerPurchaseSoldier;    // a finished tower's purchase trigger
    Handle<Collider> TriggerTower;              // an unfinished tower's construction trigger
    Handle<GameObject> TM_Capacity;             // the fill label (a Text), "3/10"

    static constexpr auto Fields() {
        return std::tuple{Field{"Types", &Building::Types},
                          Field{"Island", &Building::Island},
                          Field{"Building_Complete", &Building::Building_Complete},
                          Field{"Mud", &Building::Mud},
                          Field{"Purchase_Point", &Building::Purchase_Point},
                          Field{"CapacityFlag", &Building::CapacityFlag},
                          Field{"BridgeOpen", &Building::BridgeOpen},
                          Field{"BridgeClose", &Building::BridgeClose},
                          Field{"CellFracture_Building", &Building::CellFracture_Building},
                          Field{"FX_Explode", &Building::FX_Explode},
                          Field{"FX_Complete", &Building::FX_Complete},
                          Field{"AllBricks", &Building::AllBricks},
                          Field{"PointSoldiers", &Building::PointSoldiers},
                          Field{"DoorPoint_Soldiers", &Building::DoorPoint_Soldiers},
                          Field{"Timer", &Building::Timer},
                          Field{"Name", &Building::Name},
                          Field{"Already_Built", &Building::Already_Built},
                          Field{"Sprites", &Building::Sprites},
                          Field{"Meshes", &Building::Meshes},
                          Field{"ColliderBridge", &Building::ColliderBridge},
                          Field{"TriggerPurchaseSoldier", &Building::TriggerPurchaseSoldier},
                          Field{"TriggerTower", &Building::TriggerTower},
                          Field{"TM_Capacity", &Building::TM_Capacity}};
    }
    static constexpr auto Operations() {
        return std::array{Operation{"DisableAnimatorBuilding", &Building::DisableAnimatorBuilding}};
    }

    // ---- restore ----
    // A tower's plot hands over its name and island and the site restores itself at once; a
    // bridge site takes its bridge's name when it starts.
    void OnPlotStart(const std::string& GroundName, Handle<GameObject> IslandObject) override;
    void Start() override;
    // Restores the site from the store; runs once.
    void GetData();

    // ---- building ----
    // A commander starts (true) or stops (false) building here.
    void Detected(bool Value, GameObject* Commander) override;
    int BricksToFinish() const override;
    // One brick every Timer seconds while a commander builds.
    void Update() override;

    // ---- capacity ----
    void UpdateCapacity(int Value) override;
    void ResetCapacity() override;
    int StationedSoldiers() const override { return LengthSoldiers; }

    // ---- explosion and reset ----
    // After Timer seconds the tower blows up: an empty site again, its mud back 5 s later.
    Routine ExplodeTower(float Timer) override;
    // A finished bridge site blows apart and is empty again, its mud back 3 s later.
    void ResetBridge();

    // ---- the plot's and the island's questions ----
    // The island passed to a new owner: a finished tower pops up again in the new colours.
    void OnPlotOwnerChange() override { OwnerChange(); }
    void OwnerChange();
    BuildingCounter SiteKind() const override {
        return Types == Type::Tower ? BuildingCounter::Tower : BuildingCounter::Bridge;
    }
    bool IsComplete() const override;
    // The finished building stands in the scene, whatever the store says: a lost war stores its
    // towers as unbuilt at once, and the revenge then blows up the ones still standing.
    bool IsStanding() const override { return Complete; }

    // The commander building here now, if any.
    GameObject* Builder() const { return Player.Get(); }
    bool IsBuilding() const { return StartBuild; }
    // A settling walk of the laid bricks is under way (at most one at a time).
    bool Settling() const;
    // The stored laid count, clamped to the bricks a site can hold laid (0 .. AllBricks - 1).
    int StoredLengthBricks(const Store& store) const;

    void DisableAnimatorBuilding();

  private:
    void ManageBuilding();
    // A brick can still be laid: the site is not yet full (AllBricks - 1 laid).
    bool RoomForBrick() const;
    // Bricks still to lay before the site is finished (the last piece is never laid on its own).
    int BricksToLay() const;
    void ManageBuildingComplete();
    void ManageColors();
    void SaveData();
    Routine ShowMud(float Timer);
    Routine SettleBricks();
    void StartSettling();
    void LayBrick(GameObject* builder);
    void ShowBrick(size_t i, bool dropIn, GameObject* builder);
    void SettleBrick(GameObject* brick);
    void EnablePurchase(bool Value);
    void ShowPurchasePoint(bool Value);
    void ShowBuildingComplete(bool popUp);
    // Where a commander standing at `at` on a finished tower's footprint steps out to: the nearest
    // ground beside the tower, or its door when that is not land. `at` itself when he stands
    // clear of it.
    Vec3 OutsideTower(Vec3 at) const;
    // The builder of a tower just finished steps out of it.
    void StepOutOfTower(GameObject& builder);
    void OpenBridge(bool Value);
    // Stores the site as empty (no brick laid, status "") and reads the count back.
    void EmptySite();
    // CellFracture_Building at `at`: each piece thrown by an explosion force and an upward impulse.
    void SpawnFracture(Vec3 at, Quat rotation, float explosion, float upward);
    void SetActive(const Handle<GameObject>& o, bool Value);
    void SetCollider(const Handle<Collider>& c, bool Value);
    Store* SaveStore() const;
    GameServices* Game() const;

    Handle<GameObject> Player;  // the commander building here now
    float Rate = 0;             // fixed-step clock time the next brick is due
    bool StartBuild = false;
    bool restored_ = false;
    RoutineId settle_;
    mutable GameServicesRef game_;  // taken on first use
};

}  // namespace bh
