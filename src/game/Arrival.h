#pragma once
// The end of a walk on the navigation mesh, for everything that walks somewhere under orders (a
// rival going home, a vehicle, the player running for his bunker). A walker that stops short of
// an exact point would otherwise never call back, and whoever waits for it waits for good.

#include "platform/core/Math.h"

namespace bh {

class NavAgent;

// A walk toward Goal. It has ended when the walker is within Within of it (planar), or when its
// agent's walk ended where its path did (reached, cut short by a partial path, or no path at
// all), or GiveUp seconds after it set out.
struct Walk {
    Vec3 Goal;
    float Within = 0.1f;
    float Started = 0;
    float GiveUp = 30;
};
bool Arrived(const NavAgent* agent, Vec3 here, const Walk& walk, float now);
// Sends the agent (switched on and resumed) toward Goal at the walker's own height; the walk to
// test for arrival. A null agent still gives a walk that ends by distance or time.
Walk WalkTo(NavAgent* agent, Vec3 here, Vec3 goal, float within, float now, float giveUp = 30);

}  // namespace bh
