#pragma once
// A barn animal: a decorative creature of the player's islands. When a war starts from its island
// it runs into that island's barn and stands once within ArriveDistance of it (on an island without
// a barn it stays put). It belongs to the player's newest island, worked out at every start from
// the conquered islands, so the hand-over after a war needs no stored list. Its pose is stored
// under its Name when the application pauses or quits and taken back at start.
//
// Its legs are shown by a LimbPose on the same object (front legs as its arms, so diagonal legs
// step together); its animator plays "Walk" or "Run" by how fast it really goes, and a run
// strides wider than a walk.

#include <memory>
#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include "game/BarnAnimals.h"
#include "game/GameServices.h"

namespace bh {

class Animator;
class AnimatorController;
class LimbPose;
class NavAgent;
class Rigidbody;

class Animals : public Behaviour<Animals>, public BarnAnimal {
  public:
    std::string Name;  // key name of its stored pose
    float WalkSpeed = 1.5f;
    float RunSpeed = 4.0f;
    Handle<GameObject> Island;       // the island root it belongs to
    Handle<GameObject> DefaultBarn;  // the barn it runs to
    bool GoToBarn = false;           // running to the barn

    static constexpr float ArriveDistance = 0.5f;  // planar distance at which it stands
    // The legs' swing each way, in degrees, walking and running.
    static constexpr float WalkStride = 24, RunStride = 40;

    static constexpr auto Fields() {
        return std::tuple{Field{"Name", &Animals::Name}, Field{"WalkSpeed", &Animals::WalkSpeed},
                          Field{"RunSpeed", &Animals::RunSpeed}, Field{"Island", &Animals::Island}};
    }

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override {
        if (paused) SavePose();
    }
    void OnApplicationQuit() override { SavePose(); }

    const GameObject* HomeIsland() const override { return Island.Get(); }
    void ManageBarn() override;
    void CheckNewIsland() override;

    void SavePose();
    // The animal's controller: "Idle", "Walk" and "Run" on the bools of those names.
    static std::shared_ptr<const AnimatorController> Controller();
    // The gait for a planar speed: 0 stands, 1 walks, 2 runs (past halfway from walk to run).
    int GaitFor(float speed) const;

  private:
    void Stand();
    void ShowGait();
    GameObject* NewestPlayerIsland();
    GameServicesRef game_;
    Handle<NavAgent> nma_;
    Handle<Animator> am_;
    Handle<LimbPose> limbs_;
    Vec3 last_{};
    bool measured_ = false;
    int gait_ = 0;
};

}  // namespace bh
