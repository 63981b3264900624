#pragma once
// A navigation agent: moves its object over the walkable mesh toward a destination, steering
// around the other agents. It needs a Navigation service in the scene.
//
// Enabled (component enabled, object active): the agent joins the crowd at its object's
// position, snapped onto the mesh, and from then on the crowd owns that position; each frame's
// FrameStep writes it into the transform (and turns the object toward where it walks).
// Disabled: it leaves the crowd at once, neither moves its object nor blocks anyone, and
// forgets its path. Moving the object by hand while enabled teleports the agent there.
//
// Destinations are projected onto the mesh: one off the mesh means the nearest point on it,
// and one that cannot be reached means the reachable point nearest to it (PathStatus Partial,
// and HasReached stays false; the agent waits there and goes on by itself if the way opens).

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/nav/NavState.h"
#include "platform/nav/Navigation.h"

namespace bh {

class NavAgent : public Behaviour<NavAgent> {
  public:
    // ---- editor-set (may also be changed at run time; read every frame) ----
    float Speed = 3.5f;             // top speed, units per second
    float Acceleration = 8.0f;      // units per second squared, to speed up and to brake
    float AngularSpeed = 360.0f;    // degrees per second the object turns toward its motion
    float StoppingDistance = 0.0f;  // arrival distance from the destination
    float Radius = 0.5f;            // at most the service's MaxAgentRadius
    float Height = 2.0f;
    float BaseOffset = 0.0f;     // object origin above the mesh surface
    bool UpdateRotation = true;  // turn the object toward its motion
    NavAvoidance Avoidance = NavAvoidance::Standard;

    static constexpr auto Fields() {
        return std::tuple{Field{"Speed", &NavAgent::Speed},
                          Field{"Acceleration", &NavAgent::Acceleration},
                          Field{"AngularSpeed", &NavAgent::AngularSpeed},
                          Field{"StoppingDistance", &NavAgent::StoppingDistance},
                          Field{"Radius", &NavAgent::Radius},
                          Field{"Height", &NavAgent::Height},
                          Field{"BaseOffset", &NavAgent::BaseOffset},
                          Field{"UpdateRotation", &NavAgent::UpdateRotation}};
    }

    // ---- movement ----
    // Walks to the point of the mesh nearest to `target`. False (and nothing changes) when the
    // agent is disabled or there is no mesh near the target. Before the bake, or while the
    // agent is not yet on the mesh, the destination is kept and taken up once it is.
    bool SetDestination(Vec3 target);
    // The destination as the agent walks to it (on the mesh); the requested point until then.
    Vec3 Destination() const;
    bool HasDestination() const;
    // Forgets the destination; the agent brakes and stands.
    void ResetPath();
    // Stop: brake and stand, keeping the destination. Resume: walk on to it. SetDestination
    // while stopped changes the destination but does not resume.
    void Stop();
    void Resume();
    bool IsStopped() const;
    // Moves the agent (and its object) at once to the point of the mesh nearest to `position`,
    // within PlacementRange; forgets the destination. False if there is no mesh there.
    bool Warp(Vec3 position);

    // ---- state ----
    // Along the path to its end; 0 with no destination; +infinity while the path is pending.
    float RemainingDistance() const;
    // True once the path is complete and the agent is within StoppingDistance of its end
    // (within 0.05 when StoppingDistance is 0). Stays true until a new destination is set.
    bool HasReached() const;
    bool PathPending() const;
    NavPathStatus PathStatus() const;
    Vec3 Velocity() const;
    bool IsOnNavMesh() const;
    // A path from the agent's position, without changing where it goes.
    NavPath CalculatePath(Vec3 target) const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class Navigation;

    enum class Phase : uint8_t { Idle, Pending, Moving, Arrived };

    // Runtime state, kept by the service.
    struct State {
        Navigation* nav = nullptr;
        int registry = -1;  // index in the service's agent list
        int crowd = -1;     // crowd slot, -1 while not on the mesh
        bool hasDestination = false;
        bool requestDue = false;  // the destination still has to reach the crowd
        bool stopped = false;
        Phase phase = Phase::Idle;
        NavPathStatus status = NavPathStatus::None;
        Vec3 requested;        // as asked for
        Vec3 destination;      // projected onto the mesh
        bool offMesh = false;  // the projection lies beyond the reach tolerance
        bool warnedOffMesh = false;
        Vec3 velocity;
        float remaining = 0;
        Vec3 written;  // the position FrameStep last wrote, to notice a move by hand
        uint32_t writtenVersion = 0;
        bool hasWritten = false;
        // The parameters last handed to the crowd, to notice edits of the public fields.
        float speed = -1, acceleration = -1, radius = -1, height = -1;
        NavAvoidance avoidance = NavAvoidance::None;
        float nearestSq = 1e30f;  // squared distance to the nearest other agent, last step
        int threatHold = 0;       // steps to keep sampling after the last threat
        uint8_t flags = 0;        // the crowd's steering flags in use
    };
    detail::FreshOnCopy<State> rt_;  // fresh in a copy of the component
};

}  // namespace bh
