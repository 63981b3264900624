#pragma once
// A box that carves the walkable mesh while it is enabled: agents walk around it, and a path
// through it becomes partial if there is no way around. Size and Center are in the object's
// own space; of the object's rotation only the turn about the up axis counts. The carved area
// is the box widened by the bake's agent radius (an agent's centre keeps that far away), and
// reaches down the agent's climb height below the box, so a box standing on the ground carves
// the ground under it.
//
// Switching it on or off (component or object), or moving, turning or resizing it, re-carves
// at the next FrameStep only the tiles that the old and the new box touch. A move is noticed
// through the obstacle's own transform; one of its parents moving is not. An obstacle that
// moves every frame re-carves every frame: meant for things that stand, or move now and then.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavState.h"

namespace bh {

class Navigation;

class NavObstacle : public Behaviour<NavObstacle> {
  public:
    Vec3 Size{1, 1, 1};
    Vec3 Center{0, 0, 0};

    static constexpr auto Fields() {
        return std::tuple{Field{"Size", &NavObstacle::Size}, Field{"Center", &NavObstacle::Center}};
    }

    // True while it is enabled and carved into the current mesh.
    bool IsCarving() const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Navigation;
    struct State {
        Navigation* nav = nullptr;
        int registry = -1;
        // The carved box as last applied: world centre, half extents, turn about up (radians).
        Vec3 center, half;
        float yaw = 0;
        bool applied = false;
        // What the box was computed from, to notice a move or a resize.
        uint32_t version = 0;
        Vec3 size, localCenter;
    };
    detail::FreshOnCopy<State> rt_;  // fresh in a copy of the component
};

}  // namespace bh
