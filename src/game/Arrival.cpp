#include "game/Arrival.h"

#include "platform/nav/NavAgent.h"

namespace bh {

namespace {
// A walk is not judged ended by its path before its first path had time to come.
constexpr float kPathGrace = 0.25f;
}  // namespace

bool Arrived(const NavAgent* agent, Vec3 here, const Walk& walk, float now) {
    if (PlanarDistance(here, walk.Goal) <= walk.Within) return true;
    if (now - walk.Started >= walk.GiveUp) return true;
    if (!agent || !agent->enabled() || now - walk.Started < kPathGrace || agent->PathPending()) return false;
    if (agent->HasReached()) return true;
    switch (agent->PathStatus()) {
        case NavPathStatus::None:
            return true;
        case NavPathStatus::Partial:
            // Standing where its partial path ends.
            return agent->Velocity().Length() < 0.05f && agent->RemainingDistance() <= 0.25f;
        default:
            return false;
    }
}

Walk WalkTo(NavAgent* agent, Vec3 here, Vec3 goal, float within, float now, float giveUp) {
    const Vec3 at{goal.x, here.y, goal.z};
    if (agent) {
        if (!agent->enabled()) agent->SetEnabled(true);
        agent->Resume();
        agent->SetDestination(at);
    }
    return {at, within, now, giveUp};
}

}  // namespace bh
