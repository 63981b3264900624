#pragma once
// A barn animal: a decorative creature of the player's islands. When a war starts from its island
// it runs into that island's barn and stands once within ArriveDistance of it (on an island without
// a barn it stays put). It belongs to the player's newest island, worked out at every start from
// the conquered islands, so the hand-over after a war needs no stored list. Its pose is stored
// under its Name when the application pauses or quits and taken back at start.

#include <string>
#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include "game/BarnAnimals.h"
#include "game/GameServices.h"

namespace bh {

class Animator;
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

  private:
    void Stand();
    GameObject* NewestPlayerIsland();
    GameServicesRef game_;
    Handle<NavAgent> nma_;
    Handle<Animator> am_;
};

}  // namespace bh
