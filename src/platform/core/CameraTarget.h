#pragma once
// What a camera rig is framing, as scripts and tools read it (`camera follows NAME`). The engine's
// FollowCamera implements it, and so may a game's own camera director: the scenario runner asks
// the first active component that does, without knowing its class.

namespace bh {

class GameObject;

class CameraTarget {
  public:
    virtual ~CameraTarget() = default;
    // The object the rig frames now; null while it frames nothing. May ask the scene's
    // PlayerFinder (not for the frame: scripts and tools only).
    virtual GameObject* CameraFollows() const = 0;
};

}  // namespace bh
