// The navigation components: agents, obstacles and walkable surfaces. Each registers with the
// scene's Navigation service while it is enabled; the service does the work.

#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavImpl.h"

namespace bh {

namespace {

// Puts a null-tolerant front on the navigation service for its three component kinds. Enabling
// looks the service up in the scene, and registration fills `rt_.nav`, which the other calls test
// first, so a component without a service stays inert. Agent calls act on the crowd only when
// `rt_.crowd` is zero or more; before that a destination is just stored until the agent is placed.
// The getters read state that the service's frame step updates.
Navigation* ServiceOf(const Component& c, const char* kind) {
    Navigation* nav = c.scene().FindService<Navigation>();
    if (!nav)
        log::Once(std::string("nav-no-service:") + kind, log::Level::Warning,
                  std::string(kind) + " on \"" + c.gameObject().name() +
                      "\" found no Navigation service in its scene; it does nothing");
    return nav;
}

}  // namespace

// ============================== NavAgent ==============================

void NavAgent::OnEnable() {
    if (Navigation* nav = ServiceOf(*this, "NavAgent")) nav->Register(*this);
}

void NavAgent::OnDisable() {
    if (rt_.nav) rt_.nav->Unregister(*this);
}

bool NavAgent::SetDestination(Vec3 target) {
    if (!rt_.nav) return false;
    Navigation::Impl& m = rt_.nav->impl();
    if (rt_.crowd < 0) {
        // Not on the mesh yet (or no mesh yet): keep it for when the agent is placed.
        rt_.requested = target;
        // The raw target stands in as the destination for now; RequestMove replaces it with the
        // projected point once the agent is placed.
        rt_.destination = target;
        rt_.hasDestination = true;
        rt_.phase = Phase::Pending;
        rt_.status = NavPathStatus::None;
        return true;
    }
    return m.Retarget(*this, target);
}

Vec3 NavAgent::Destination() const { return rt_.destination; }
bool NavAgent::HasDestination() const { return rt_.hasDestination; }

// Forgets the destination but leaves `stopped` as it was, so a stopped agent still needs Resume
// before it moves again.
void NavAgent::ResetPath() {
    rt_.hasDestination = false;
    rt_.phase = Phase::Idle;
    rt_.status = NavPathStatus::None;
    rt_.remaining = 0;
    if (rt_.nav) rt_.nav->impl().Hold(*this);
}

// Keeps destination and phase, because Resume picks its action from them.
void NavAgent::Stop() {
    if (rt_.stopped) return;
    rt_.stopped = true;
    if (rt_.nav) rt_.nav->impl().Hold(*this);
}

void NavAgent::Resume() {
    if (!rt_.stopped) return;
    rt_.stopped = false;
    if (!rt_.nav || !rt_.hasDestination) return;
    // An arrived agent takes up its standing place again; one still on its way has its request
    // projected and searched anew.
    if (rt_.phase == Phase::Arrived)
        rt_.nav->impl().Station(*this);
    else
        rt_.nav->impl().RequestMove(*this);
}

bool NavAgent::IsStopped() const { return rt_.stopped; }

bool NavAgent::Warp(Vec3 position) {
    if (!rt_.nav || !rt_.nav->IsBaked()) return false;
    Navigation::Impl& m = rt_.nav->impl();
    Vec3 on;
    // The projection comes before any change, so a failed warp leaves the agent and its path as
    // they were.
    if (!m.Nearest(position - Vec3{0, BaseOffset, 0}, rt_.nav->Settings().PlacementRange, on)) return false;
    // PlaceAgent returns at once for an agent that still has a crowd slot, so the old slot must go
    // first.
    m.RemoveFromCrowd(*this);
    rt_.hasDestination = false;
    rt_.phase = Phase::Idle;
    rt_.status = NavPathStatus::None;
    rt_.remaining = 0;
    rt_.velocity = {};
    transform().SetPosition(on + Vec3{0, BaseOffset, 0});
    m.PlaceAgent(*this);
    return rt_.crowd >= 0;
}

float NavAgent::RemainingDistance() const {
    if (!rt_.hasDestination) return 0;
    // With no path known yet, infinity keeps a "close enough" test from passing too early.
    if (rt_.phase == Phase::Pending) return std::numeric_limits<float>::infinity();
    return rt_.remaining;
}

bool NavAgent::HasReached() const { return rt_.hasDestination && rt_.phase == Phase::Arrived; }
bool NavAgent::PathPending() const { return rt_.hasDestination && rt_.phase == Phase::Pending; }
NavPathStatus NavAgent::PathStatus() const { return rt_.status; }
Vec3 NavAgent::Velocity() const { return rt_.crowd >= 0 ? rt_.velocity : Vec3{}; }
bool NavAgent::IsOnNavMesh() const { return rt_.crowd >= 0; }

// The start is lowered by BaseOffset, since the object's position lies that far above the mesh
// point.
NavPath NavAgent::CalculatePath(Vec3 target) const {
    if (!rt_.nav) return {};
    return rt_.nav->CalculatePath(transform().position() - Vec3{0, BaseOffset, 0}, target);
}

// ============================== NavObstacle ==============================

void NavObstacle::OnEnable() {
    if (Navigation* nav = ServiceOf(*this, "NavObstacle")) nav->Register(*this);
}

void NavObstacle::OnDisable() {
    if (rt_.nav) rt_.nav->Unregister(*this);
}

bool NavObstacle::IsCarving() const { return rt_.nav && rt_.applied && rt_.nav->IsBaked(); }

// ============================== NavSurface ==============================

void NavSurface::OnEnable() {
    if (Navigation* nav = ServiceOf(*this, "NavSurface")) nav->Register(*this);
}

void NavSurface::OnDisable() {
    if (rt_.nav) rt_.nav->Unregister(*this);
}

}  // namespace bh
