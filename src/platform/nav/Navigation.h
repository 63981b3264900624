#pragma once
// Navigation: the walkable mesh of a level, the agents that walk it, the obstacles that carve
// it, and path queries. One `Navigation` service per scene:
//
//   auto& nav = scene.AddService<Navigation>(scene);   // settings optional
//   ... build the level: objects with NavSurface (island tiles, bridges) ...
//   nav.Bake();                                         // before the first frame
//
// The mesh is tiled. Each tile keeps its rasterised surface layers, so an obstacle that is
// switched on, off or moved re-carves only the tiles its box touches, and a walkable surface
// that is switched on or off (a bridge shown again) re-rasterises only its own tiles. Both
// happen at the start of the next FrameStep, before the agents move.
//
// Every frame (after the per-frame callbacks, see app/Frame.cpp) FrameStep moves the crowd of
// agents one step and writes their positions into their objects' transforms.
//
// Sections: settings | path results | debug lines | statistics | the service

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace bh {

class NavAgent;
class NavObstacle;
class NavSurface;

// ============================== settings ==============================

// How carefully agents steer around each other. High is the crowd library's own default
// sampling, for every agent every step. Standard, what soldiers use, samples less finely, looks
// 1.5 s ahead instead of 2.5, and only while a collision is ahead (agents running in step or
// standing apart do not sample at all); in a clash of two armies on a bridge it costs about
// 0.6 of High and arrives as fast (see bench/README.md). Low samples more coarsely still.
// None only separates and resolves overlaps.
enum class NavAvoidance : uint8_t { None, Low, Standard, High };

struct NavSettings {
    // The agent the mesh is baked for: the mesh keeps AgentRadius away from edges and walls,
    // needs AgentHeight of head room, steps up AgentMaxClimb, walks slopes up to AgentMaxSlope.
    float AgentRadius = 0.5f;
    float AgentHeight = 2.0f;
    float AgentMaxClimb = 0.4f;
    float AgentMaxSlope = 45.0f;  // degrees

    // Rasterisation: cell size on the ground and in height, cells per tile side.
    float CellSize = 0.25f;
    float CellHeight = 0.1f;
    int TileCells = 64;

    // The crowd: how many agents can walk at once, and the widest of them (vehicles). The crowd
    // is sized to the agents there are and grows as more come, up to MaxAgents; its step reads
    // every place it has, so a crowd far larger than its agents would cost every frame. The
    // crowd finds neighbours on a grid of cells three times this radius, and takes at most 32
    // of them cell by cell; cells much smaller than the neighbour range make a dense crowd miss
    // its nearest neighbours (soldiers of radius 0.4 arrive about half again as late at 0.4).
    int MaxAgents = 4096;
    float MaxAgentRadius = 1.5f;

    // An off-mesh destination or path end is moved to the nearest point of the mesh within
    // this distance; an agent is placed on the mesh if it stands within PlacementRange of it.
    float NearestSearchRange = 64.0f;
    float PlacementRange = 2.0f;
    // A target this close to the mesh (on the ground) counts as on it, for Complete paths and
    // arrivals: the mesh keeps AgentRadius away from edges, so points at an edge lie off it.
    float ReachTolerance = 1.0f;

    // Worker threads for the bake (0: as many as the machine has, at most 8). The result does
    // not depend on it.
    int BakeThreads = 0;
};

// ============================== path results ==============================

// Complete: the path reaches the target (or the mesh right at it). Partial: the target cannot be
// reached; the path ends at the reachable point closest to it. None: no path at all (no mesh,
// or the start is not on the mesh).
enum class NavPathStatus : uint8_t { Complete, Partial, None };

struct NavPath {
    NavPathStatus Status = NavPathStatus::None;
    std::vector<Vec3> Corners;  // start (on the mesh) ... end; empty for None
    float Length() const;
    bool IsComplete() const { return Status == NavPathStatus::Complete; }
};

// ============================== debug lines ==============================

struct NavDebugLine {
    Vec3 From;
    Vec3 To;
    Color Tint;
};

enum NavDebugParts : uint8_t {
    kNavDebugMesh = 1,       // polygon edges: outline edges bright, inner edges faint
    kNavDebugAgents = 2,     // each moving agent's path to its destination
    kNavDebugObstacles = 4,  // the carved box of each active obstacle (its footprint)
    kNavDebugAll = 7,
};

// ============================== statistics ==============================

struct NavBakeReport {
    bool Ok = false;
    std::string Error;  // why the bake failed, when it did
    int Surfaces = 0;
    int Tiles = 0;  // navmesh tiles (one per layer of a tile column)
    int Polygons = 0;
    double Milliseconds = 0;
};

struct NavStats {
    int Tiles = 0;
    int Polygons = 0;
    int Agents = 0;           // enabled agents
    int AgentsOnMesh = 0;     // of those, walking in the crowd
    int Obstacles = 0;        // enabled obstacles
    uint64_t TileBuilds = 0;  // navmesh tiles built since the bake began, counting the bake
};

// ============================== the service ==============================

class Navigation : public SceneService {
  public:
    explicit Navigation(Scene& scene, NavSettings settings = {});
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    const NavSettings& Settings() const { return settings_; }
    Scene& scene() const { return scene_; }

    // ---- bake ----
    // Builds the mesh from every active, enabled NavSurface with the obstacles that are enabled
    // now, and places the enabled agents on it. Baking again starts over (agents keep their
    // destinations). Fails, with the reason in the report and the log, when there is nothing
    // walkable or the level is too large for the settings.
    NavBakeReport Bake();
    bool IsBaked() const;

    // ---- queries ----
    // A path from `from` (which must lie within PlacementRange of the mesh) to the point of the
    // mesh nearest to `to`.
    NavPath CalculatePath(Vec3 from, Vec3 to) const;
    // The point of the mesh nearest to `p` within `maxDistance`, if there is one.
    std::optional<Vec3> NearestPoint(Vec3 p, float maxDistance) const;

    // ---- the frame ----
    // Re-carves and re-rasterises what changed, then moves the agents and writes their
    // transforms.
    void FrameStep(float dt);
    // Re-carves and re-rasterises what changed now, without moving anyone (FrameStep does it).
    void UpdateMesh();

    // ---- debug ----
    void CollectDebugLines(std::vector<NavDebugLine>& out, uint8_t parts = kNavDebugAll) const;
    NavStats Stats() const;

    // The library side (crowd, mesh, tile layers); only the nav sources see inside it.
    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    friend class NavAgent;
    friend class NavObstacle;
    friend class NavSurface;

    void Register(NavAgent& agent);
    void Unregister(NavAgent& agent);
    void Register(NavObstacle& obstacle);
    void Unregister(NavObstacle& obstacle);
    void Register(NavSurface& surface);
    void Unregister(NavSurface& surface);

    Scene& scene_;
    NavSettings settings_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bh
