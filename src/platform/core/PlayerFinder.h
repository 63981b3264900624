#pragma once
// Who the player is, as the game answers it (AppHooks::findPlayer). A session puts one into each
// scene it makes; engine pieces that follow the player or measure from it (FollowCamera, the
// scenario runner) ask it only while they hold no live answer, and keep what they get as a handle.

#include <functional>

#include "platform/core/Scene.h"

namespace bh {

class PlayerFinder : public SceneService {
  public:
    explicit PlayerFinder(std::function<GameObject*(Scene&)> find) : find_(std::move(find)) {}
    // The player's object, or null while there is none. May search the scene.
    GameObject* Find(Scene& scene) const { return find_ ? find_(scene) : nullptr; }

  private:
    std::function<GameObject*(Scene&)> find_;
};

}  // namespace bh
