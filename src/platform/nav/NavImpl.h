#pragma once
// Inside the navigation service: the Recast/Detour objects and the bookkeeping around them.
// Private to src/platform/nav/*.cpp; nothing outside the nav sources includes this.
//
// Sections: library handles | geometry | tile building | the service's state

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/Navigation.h"

namespace bh {

// ============================== library handles ==============================

struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct NavQueryDeleter {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct NavCrowdDeleter {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
struct NavTileCacheDeleter {
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;
using NavQueryPtr = std::unique_ptr<dtNavMeshQuery, NavQueryDeleter>;
using NavCrowdPtr = std::unique_ptr<dtCrowd, NavCrowdDeleter>;
using NavTileCachePtr = std::unique_ptr<dtTileCache, NavTileCacheDeleter>;

// Tile layers are a few kilobytes each and decompressed on every re-carve, so they are kept
// as they are: copying is the fastest "compression" there is.
struct NavRawCompressor : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

// ============================== geometry ==============================

struct NavBox3 {
    Vec3 min, max;
    bool Overlaps(const NavBox3& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    bool OverlapsXZ(const NavBox3& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.z <= o.max.z && max.z >= o.min.z;
    }
};

// A walkable box as the rasteriser sees it: its world centre and the rows of the inverse of its
// axis matrix (a world offset d lies inside when |rows[i] . d| <= 1 for every i; rows[i] is
// also the normal of the faces across axis i).
struct NavBakeColumns;  // the tile columns of one bake (Navigation.cpp)

struct NavSurfaceShape {
    Vec3 center;
    Vec3 rows[3];
    NavBox3 bounds;
    bool valid = false;  // false for a box flattened to nothing
};
NavSurfaceShape ShapeOf(const NavSurface& surface);

// The area an obstacle carves, in the form the layer marker takes.
struct NavCarveBox {
    Vec3 center;
    Vec3 half;
    float rotAux[2] = {0, 0};
    NavBox3 bounds;
};
NavCarveBox CarveOf(Vec3 center, Vec3 half, float yaw);

// ============================== tile building ==============================

// Fixed for the life of one bake.
struct NavGrid {
    Vec3 origin;               // corner of tile (0, 0)
    float tileWorld = 0;       // tile side in world units
    float minY = 0, maxY = 0;  // height range rasterised
    int borderCells = 0;
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;  // in cells

    std::pair<int, int> TileOf(float x, float z) const;
    NavBox3 TileBounds(int tx, int tz) const;  // the tile itself, full height range
};

struct NavLayerData {
    unsigned char* data = nullptr;  // allocated with dtAlloc; ownership moves to the tile cache
    int size = 0;
};

// Rasterises the surfaces that touch one tile column into its compressed layers.
bool RasterizeColumn(const NavSettings& s, const NavGrid& g, int tx, int tz,
                     const std::vector<const NavSurfaceShape*>& shapes, std::vector<NavLayerData>& out);

// Builds one navmesh tile from a stored layer with the given obstacles carved in. Empty data
// (and true) when nothing walkable is left.
bool BuildNavTile(const NavSettings& s, const NavGrid& g, const dtCompressedTile& layer,
                  const std::vector<const NavCarveBox*>& carve, NavLayerData& out);

// Runs fn(0..n-1) on up to `threads` threads; fn must only touch its own outputs.
void NavParallelFor(int n, int threads, const std::function<void(int)>& fn);

// ============================== the service's state ==============================

struct Navigation::Impl {
    explicit Impl(Navigation& owner) : self(owner) {}

    Navigation& self;
    bool baked = false;
    NavGrid grid;
    NavRawCompressor compressor;
    dtTileCacheAlloc tileAlloc;
    NavTileCachePtr layers;  // the rasterised layers of every tile column
    NavMeshPtr mesh;
    NavQueryPtr query;
    NavCrowdPtr crowd;
    int crowdSlots = 0;  // the crowd's size now: grows with need, up to NavSettings::MaxAgents
    dtQueryFilter filter;
    uint64_t tileBuilds = 0;

    std::vector<NavAgent*> agents;
    std::vector<NavObstacle*> obstacles;
    std::vector<NavSurface*> surfaces;

    // Tile columns to re-rasterise (a surface changed) and to re-carve (an obstacle changed).
    std::set<std::pair<int, int>> dirtyRaster;
    std::set<std::pair<int, int>> dirtyCarve;

    template <class T>
    static void RemoveAt(std::vector<T*>& list, int index);  // swap-remove from a registry
    float BorderWorld() const;
    void MarkColumns(const NavBox3& box, float margin, std::set<std::pair<int, int>>& into) const;
    void SetUpAvoidance();
    // The bake's steps, in order (Navigation::Bake); each gives why it failed, or nothing.
    void StartOver();
    std::vector<NavSurfaceShape> ShapesToBake();
    std::string SetUpGrid(const std::vector<NavSurfaceShape>& shapes);
    std::string Rasterize(const std::vector<NavSurfaceShape>& shapes, NavBakeColumns& out, int threads);
    std::string StoreLayers(NavBakeColumns& columns, uint32_t& maxTiles, int& polyBits);
    std::string BuildMesh(const NavBakeColumns& columns, uint32_t maxTiles, int polyBits, int threads);
    // A crowd of `slots` places; false when it cannot be made.
    bool MakeCrowd(int slots);
    // Moves the crowd to one of twice the places (at most MaxAgents), every agent keeping its
    // place number, position, velocity, path and target; false when it is already at the most.
    bool GrowCrowd();

    // Local re-builds: obstacle boxes refreshed from their components, dirty columns rebuilt.
    bool ComputeCarve(const NavObstacle& o, Vec3& center, Vec3& half, float& yaw) const;
    void RefreshObstacle(NavObstacle& o, bool force = false);
    void BuildColumns(const std::vector<std::pair<int, int>>& cols, int threads);
    void RebuildDirty();

    // Projection onto the mesh: the nearest polygon within `range`, searched outward.
    dtPolyRef Nearest(Vec3 p, float range, Vec3& onMesh) const;
    // Whether a requested point lies too far from its projection to count as reached.
    bool OffMesh(Vec3 requested, Vec3 onMesh) const;

    // Agents in the crowd.
    dtCrowdAgentParams ParamsOf(const NavAgent& a) const;
    bool Threatened(const NavAgent& a) const;
    uint8_t SteeringFlags(NavAgent& a);  // also counts down the agent's threat hold
    void SyncParams(NavAgent& a, bool force);
    void WriteTransform(NavAgent& a, Vec3 onMesh, Vec3 vel, float dt);
    // Into the crowd at the point of the mesh nearest its object, within `range` (0: the
    // placement range); it waits off the crowd if there is none.
    void PlaceAgent(NavAgent& a, float range = 0);
    void RemoveFromCrowd(NavAgent& a);
    void Hold(NavAgent& a);
    void Station(NavAgent& a);
    void RequestMove(NavAgent& a);
    bool Retarget(NavAgent& a, Vec3 target);
    float AlongPath(const dtCrowdAgent& ca) const;
    void AfterStep(NavAgent& a, float dt);
};

inline float* F(Vec3& v) { return &v.x; }
inline const float* F(const Vec3& v) { return &v.x; }
inline Vec3 V(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace bh
