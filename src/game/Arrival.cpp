#include "game/Arrival.h"

#include "platform/core/Math.h"
#include "platform/nav/NavAgent.h"

namespace bh {

namespace {
// The agent stands at the end of its path: the whole way walked, or as far as a partial path goes.
bool PathEnded(const NavAgent& agent) {
    if (!agent.enabled()) return false;
    if (agent.HasReached()) return true;
    constexpr float kAtEnd = 0.05f;  // as HasReached counts the end of a path with no stopping distance
    return !agent.PathPending() && agent.PathStatus() == NavPathStatus::Partial &&
           agent.RemainingDistance() <= kAtEnd;
}
}  // namespace

bool Arrived(const GameObject& walker, const GameObject* target, const NavAgent* agent, float StartedAt,
             float Now, ArrivalCheck check) {
    if (!target) return true;
    if (PlanarDistance(walker.transform().position(), target->transform().position()) <= check.Within)
        return true;
    if (agent && PathEnded(*agent)) return true;
    return Now - StartedAt > check.GiveUp;
}

}  // namespace bh
