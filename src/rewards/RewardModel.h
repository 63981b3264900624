#pragma once
// A reward model: a sculpture of loose cubes on a reward-model plot, knocked down with a catapult
// for money and a reward card. Each model can be won once per saved game.
//
//   waiting  sculpture, marker and entry volume shown; the player walks in (Detected)
//   rising   he sits on the catapult; sculpture, catapult and platform rise to height 10 in 2 s
//            and the camera holds at Camera_Point
//   playing  every Timer seconds the knocked-off cubes are counted; the bar shows their share
//   won      "RewardModel" + plot name = "Rewarded" and the 100 money stored as one group of
//            writes; the catapult and the platform sink away, he is free, the cards panel opens
//
// The cubes of a sculpture are its direct children that carry a rigid body, in child order;
// they stay kinematic (rotation frozen) until the rise ends, so that nothing falls while the
// sculpture is carried up, and the first bullet that touches the model frees their rotation.

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"

#include "game/CameraRequests.h"
#include "game/GameServices.h"
#include "game/PlotContent.h"
#include "game/RewardModels.h"
#include "game/TutorialSteps.h"
#include "game/WayPoints.h"

namespace bh {

class Store;

// A cube is knocked off once it lies 5 or more from the centre on the plane, or below the centre.
inline constexpr float kKnockedOffDistance = 5.0f;
bool CubeKnockedOff(Vec3 cube, Vec3 centre);

// The height the sculpture, the catapult and the platform rise to, and how long they take.
inline constexpr float kRiseHeight = 10.0f;
inline constexpr float kRiseSeconds = 2.0f;

class RewardModel : public Behaviour<RewardModel>, public PlotContent, public RewardSite {
  public:
    // ---- editor-set ----
    std::vector<Handle<GameObject>> ListModels;  // the sculptures; one is shown
    Handle<GameObject> Catapult;                 // carries a Catapult; hidden until played
    Handle<GameObject> Base;                     // the platform that rises with it; hidden until played
    Handle<GameObject> Collider;                 // holder of the entry volume, tagged "RewardModel"
    Handle<GameObject> DetecterPoint;            // the marker over the waiting model
    Handle<BoxCollider> Trigger;                 // the entry volume; enabled while the model can be played
    Handle<GameObject> Camera_Point;             // where the camera holds during the game
    Handle<GameObject> CenterPoint;              // the sculpture's centre (a child of each sculpture)
    Handle<GameObject> Point_Chair;              // the catapult's seat
    Handle<GameObject> Point_Exit;               // the plot's edge, outside the entry volume
    float Timer = 1;                             // seconds between two knock-down checks

    static constexpr auto Fields() {
        return std::tuple{Field{"ListModels", &RewardModel::ListModels},
                          Field{"Catapult", &RewardModel::Catapult},
                          Field{"Base", &RewardModel::Base},
                          Field{"Collider", &RewardModel::Collider},
                          Field{"DetecterPoint", &RewardModel::DetecterPoint},
                          Field{"Trigger", &RewardModel::Trigger},
                          Field{"Camera_Point", &RewardModel::Camera_Point},
                          Field{"CenterPoint", &RewardModel::CenterPoint},
                          Field{"Point_Chair", &RewardModel::Point_Chair},
                          Field{"Point_Exit", &RewardModel::Point_Exit},
                          Field{"Timer", &RewardModel::Timer}};
    }

    // ---- state ----
    int LengthModel = 0;  // which sculpture of ListModels shows (the level record's NumberModels)
    Handle<GameObject> DefaultModel;
    std::vector<Handle<GameObject>> ListCubes;
    int LengthCubes = 0;
    int LengthDestroyCubes = 0;  // counted as knocked off at the last check
    float Rate = 0;              // game time of the next check
    std::string Name;            // the plot's name: the key of its stored state
    Handle<GameObject> Island;
    bool Play = false;              // the shooting runs
    bool CheckPosition = false;     // rising
    bool DisabledKinemtic = false;  // the cubes' rotation has been freed

    // The level record's sculpture for this island; an index past the list shows the last one.
    void SetData(int ValueLength) { LengthModel = ValueLength; }
    // Called by its plot at set-up.
    void GenerateModel(std::string ValueName, Handle<GameObject> ValueIsland);
    void OnPlotStart(const std::string& GroundName, Handle<GameObject> ValueIsland) override {
        GenerateModel(GroundName, ValueIsland);
    }
    // The island was conquered: with no prison there to point at, the guide marker points here.
    void OnPlotOwnerChange() override { IslandWasColonized(); }
    void IslandWasColonized();
    void Detected() override;
    // A bullet touched the model: the first time frees the cubes' rotation.
    void UnfreezeCubes();
    // Counts the knocked-off cubes; all of them wins.
    void CheckCubes();

    void Update() override;

    // The model can be played now (shown, its entry volume on).
    bool Waiting() const { return waiting_; }

  private:
    void Win();
    void Show(Handle<GameObject>& o, bool on);
    Vec3 ExitPoint() const;
    Routine ReleasePlayer(float Delay);
    Store* SaveStore() const;
    bool waiting_ = false;
    GameServicesRef game_;
    CameraRequestsRef camera_;
    TutorialStepsRef tutorial_;
    WayPointsRef guide_;
};

}  // namespace bh
