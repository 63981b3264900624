#pragma once
// A prison on a plot: it holds prisoners, workers of the player's to be, behind its bars and its
// sign. Once the island is the player's a guide marker points at it; when he walks into its door
// the door opens and a second later every prisoner is set free and works for him. It opens once:
// "Prison" + Name is stored "Empty", and every later start shows no sign and no door volume, and
// the freed workers start on the player's newest island.

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/time/Routine.h"

#include "game/PlotContent.h"

namespace bh {

class Store;

class Prison : public Behaviour<Prison>, public PlotContent {
  public:
    // ---- editor-set ----
    Handle<GameObject> Prisoners;                    // template: a prisoner (it carries a worker)
    Handle<GameObject> Canvas;                       // the sign, shown while it holds prisoners
    std::vector<Handle<GameObject>> PrisonersPoint;  // where prisoner i stands (the last for any beyond)
    Handle<BoxCollider> Trigger;                     // the door's volume
    Handle<GameObject> Door;                         // swings open

    // ---- set at level start ----
    std::string Name;           // the name of the ground it stands on
    Handle<GameObject> Island;  // that ground's island
    int LengthPrisoners = 0;
    std::string NamePrisoners;  // the group name its freed workers share
    std::vector<Handle<GameObject>> ListPrisoners;

    static constexpr auto Fields() {
        return std::tuple{Field{"Prisoners", &Prison::Prisoners}, Field{"Canvas", &Prison::Canvas},
                          Field{"PrisonersPoint", &Prison::PrisonersPoint},
                          Field{"Trigger", &Prison::Trigger}, Field{"Door", &Prison::Door}};
    }

    // The controller hands the prison its prisoner count and their group name.
    void SetDataPrisoners(int ValueLengthPrisoners, std::string ValueNamePrisoners);
    // Its ground hands it its name and island at set-up.
    void GeneratePrisoners(std::string ValueName, Handle<GameObject> ObjectIsland);
    void OnPlotStart(const std::string& GroundName, Handle<GameObject> ValueIsland) override {
        GeneratePrisoners(GroundName, ValueIsland);
    }
    // The island became the player's: the guide marker points at a prison that still holds its
    // prisoners.
    void IslandWasColonized();
    void OnPlotOwnerChange() override { IslandWasColonized(); }
    // The player's commander walked into the door: it opens, and 1 s later the prisoners are free.
    // Nothing on an island he does not hold, or once it is empty.
    void OpenDoor();
    void OnTriggerEnter(Collider& other) override;
    bool IsEmpty() const;

  private:
    // Once both the count and the ground are known: the sign and door as stored, the prisoners
    // at their points.
    void Fill();
    bool HeldByPlayer() const;
    Routine ReleasingPrisoners();
    Store* SaveStore() const;
    bool hasData_ = false, hasGround_ = false, filled_ = false, opening_ = false;
};

}  // namespace bh
