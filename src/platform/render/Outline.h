#pragma once
// An outline effect around the meshes of its object and of everything below it, drawn by the
// windowed renderer after the scene (RenderList gathers it; headless runs only keep the state).
//
// Hidden: the meshes show in the outline's colour only where something stands in front of them,
// so a commander inside a bunker stays in sight. Visible: a rim OutlineWidth wide around the
// meshes where they show (a stone the player is guided to).
//
// It is off while the component is disabled; whoever owns the effect switches it.

#include <tuple>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

enum class OutlineMode : int { None = 0, Hidden = 1, Visible = 2 };

class Outline : public Behaviour<Outline> {
  public:
    OutlineMode Mode = OutlineMode::Hidden;
    bh::Color OutlineColor{1, 0, 0, 1};
    float OutlineWidth = 2;  // a Visible rim's width, in hundredths of the mesh's size

    static constexpr auto Fields() {
        return std::tuple{Field{"Mode", &Outline::Mode}, Field{"OutlineColor", &Outline::OutlineColor},
                          Field{"OutlineWidth", &Outline::OutlineWidth}};
    }
};

}  // namespace bh
