#pragma once
// Marks its object walkable for the bake: a box of `Size` around `Center`, both in the
// object's own space (so the object's scale and rotation apply). Island tiles and bridges
// carry one; the top face is what agents walk on, the sides are too steep to climb.
//
// The bake takes every active, enabled surface. After the bake, switching a surface on or off
// (component or object) re-rasterises the tiles its box covers at the next FrameStep. Moving a
// surface's object after the bake does not change the mesh.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavState.h"

namespace bh {

class Navigation;

class NavSurface : public Behaviour<NavSurface> {
  public:
    Vec3 Size{1, 1, 1};
    Vec3 Center{0, 0, 0};

    static constexpr auto Fields() {
        return std::tuple{Field{"Size", &NavSurface::Size}, Field{"Center", &NavSurface::Center}};
    }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Navigation;
    struct State {
        Navigation* nav = nullptr;
        int registry = -1;
        Vec3 bakedMin, bakedMax;  // world bounds when it went into the mesh
        bool inMesh = false;
    };
    detail::FreshOnCopy<State> rt_;  // fresh in a copy of the component
};

}  // namespace bh
