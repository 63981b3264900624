#pragma once
// A prison on a plot: it holds prisoners, workers of the player's to be, behind its bars and its
// sign. Once the island is the player's a guide marker points at it; when he walks into its door
// the door opens and a second later every prisoner is set free and works for him. It opens once:
// "Prison" + Name is stored "Empty", and every later start shows no sign and no door volume, and
// the freed workers start on the player's newest island.
//
// The door swings on the prison's animator (the state "Open", its clip "Door Open"), which runs only
// from OpenDoor until 5 s after the release; the door's turn follows the clip. An empty prison's
// door stands open from the start.

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/time/Routine.h"

#include "game/PlotContent.h"

namespace bh {

class Animator;
class AnimatorController;
class Store;

class Prison : public Behaviour<Prison>, public PlotContent {
  public:
    // ---- editor-set ----
    Handle<GameObject> Prisoners;                    // template: a prisoner (it carries a worker)
    Handle<GameObject> Canvas;                       // the sign, shown while it holds prisoners
    std::vector<Handle<GameObject>> PrisonersPoint;  // where prisoner i stands (the last for any beyond)
    Handle<BoxCollider> Trigger;                     // the door's volume
    Handle<GameObject> Door;                         // swings open about its own up axis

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

    // The door's animation controller: trigger "Open" plays the state "Open" (clip "Door Open").
    static std::shared_ptr<const AnimatorController> DoorController();
    static constexpr float DoorAngle = -110;  // degrees the door turns about its up axis, opening
    static constexpr float DoorSwing = 0.8f;  // seconds of the clip
    // The prison's animator, made on first use (off).
    Animator& DoorAnimator();
    // Turns the door `t` of the way open (0 shut, 1 open).
    void PoseDoor(float t);

  private:
    // Once both the count and the ground are known: the sign and door as stored, the prisoners
    // at their points.
    void Fill();
    bool HeldByPlayer() const;
    Routine ReleasingPrisoners();
    // The door follows the animator's clip while it plays.
    Routine SwingingDoor();
    // The animator off 5 s after the release.
    Routine DisabledAnimator();
    Store* SaveStore() const;
    bool hasData_ = false, hasGround_ = false, filled_ = false, opening_ = false;
    bool doorShut_ = false;  // the door's shut turn is known
    Quat shut_;              // the door's local turn, shut
};

}  // namespace bh
