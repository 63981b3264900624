#pragma once
// A camera rig that follows a target from above and behind, at a fixed world offset (the stick
// steers in world directions, so the view never turns). The windowed front-end puts one on its
// own camera when the level brings none; the game's camera director replaces it.
//
// Without a target it asks the scene's PlayerFinder (the game's answer to "who is the player")
// and holds what it gets until that object is gone; a new target is jumped to.

#include <tuple>

#include "platform/core/CameraTarget.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

class FollowCamera : public Behaviour<FollowCamera>, public CameraTarget {
  public:
    Handle<GameObject> Target;
    Vec3 Offset{0, 15, -11};  // from the target to the camera
    float Smoothing = 6;      // 1/s; 0 snaps

    static constexpr auto Fields() {
        return std::tuple{Field{"Target", &FollowCamera::Target}, Field{"Offset", &FollowCamera::Offset},
                          Field{"Smoothing", &FollowCamera::Smoothing}};
    }

    void Start() override;
    void LateUpdate() override;
    // Its target; without one yet, the player it will take when it first moves.
    GameObject* CameraFollows() const override;

  private:
    void Place(float t);
};

}  // namespace bh
