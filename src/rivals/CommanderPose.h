#pragma once
// How a rival commander shows what its animation controller plays, for the eye only (the timing,
// the swing's events and the game's decisions are the controller's): the figure bobs as it runs,
// the hammer swings down at a stone and taps while it builds. It moves nothing but its own parts.

#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace bh {

class Animator;

class CommanderPose : public Behaviour<CommanderPose> {
  public:
    // ---- editor-set ----
    Handle<GameObject> Figure;  // bobs while running
    Handle<GameObject> Hammer;  // swings about its local x axis

    static constexpr auto Fields() {
        return std::tuple{Field{"Figure", &CommanderPose::Figure}, Field{"Hammer", &CommanderPose::Hammer}};
    }

    void Start() override;
    void Update() override;

  private:
    Handle<Animator> am_;
    float figureY_ = 0;
};

}  // namespace bh
