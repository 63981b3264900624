// Building tiles: walkable boxes into rasterised layers (Recast), layers with obstacles carved
// in into navmesh tiles (DetourTileCache's builder), and the small helpers around them.
//
// Sections: compressor | shapes | grid | rasterising a column | building a tile | threads

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/core/GameObject.h"
#include "platform/nav/NavImpl.h"

namespace bh {

// ============================== compressor ==============================

dtStatus NavRawCompressor::compress(const unsigned char* buffer, const int bufferSize,
                                    unsigned char* compressed, const int maxCompressedSize,
                                    int* compressedSize) {
    // Layers are stored as they are, so the output needs as much room as the input. On failure
    // nothing is written, the size included.
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus NavRawCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                      unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
    // The stored size is also the unpacked size, so this one check covers the whole copy.
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

// ============================== shapes ==============================

namespace {

// Inverse of the 3x3 matrix whose columns are a, b, c; false when it is degenerate.
bool InverseRows(Vec3 a, Vec3 b, Vec3 c, Vec3 rows[3]) {
    // Each row is the cross product of the two other columns over the determinant, so its dot
    // product is 1 with its own column and 0 with the others. For columns (2, 0, 0), (0, 1, 0),
    // (0, 0, 4) the determinant is 8 and the first row is (4, 0, 0) / 8 = (0.5, 0, 0).
    Vec3 bc = Cross(b, c), ca = Cross(c, a), ab = Cross(a, b);
    float det = Dot(a, bc);
    // The determinant is the signed volume the columns span; a box flattened along one axis ends
    // here, with the rows left unset.
    if (std::fabs(det) < 1e-9f) return false;
    rows[0] = bc / det;
    rows[1] = ca / det;
    rows[2] = ab / det;
    return true;
}

}  // namespace

// Carries the box's centre and its three half axes into world space, so the object's turn and
// scale are both in the result. The rows then map a world offset from the centre to box
// coordinates, where the box reaches from -1 to 1 on each axis. AddSolidBox relies on that range.
NavSurfaceShape ShapeOf(const NavSurface& surface) {
    NavSurfaceShape s;
    const Transform& t = surface.transform();
    Vec3 half = surface.Size * 0.5f;
    s.center = t.TransformPoint(surface.Center);
    // Subtracting the transformed centre removes the translation and leaves the half axis as a
    // pure direction with length.
    Vec3 ax = t.TransformPoint(surface.Center + Vec3{half.x, 0, 0}) - s.center;
    Vec3 ay = t.TransformPoint(surface.Center + Vec3{0, half.y, 0}) - s.center;
    Vec3 az = t.TransformPoint(surface.Center + Vec3{0, 0, half.z}) - s.center;
    // A degenerate box still gets its bounds below, but RasterizeColumn passes over it because of
    // this flag.
    s.valid = InverseRows(ax, ay, az, s.rows);
    // Bounds of the parallelepiped: the centre plus the absolute reach of each axis.
    Vec3 reach{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
               std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
               std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    s.bounds = {s.center - reach, s.center + reach};
    return s;
}

// Describes a box turned about the vertical axis only, with the yaw in radians. The box itself
// keeps its unturned half sizes; the bounds are axis-aligned and enclose it after the turn.
NavCarveBox CarveOf(Vec3 center, Vec3 half, float yaw) {
    NavCarveBox b;
    b.center = center;
    b.half = half;
    // The layer marker's form of the turn (see dtTileCache::addBoxObstacle).
    float c = std::cos(0.5f * yaw), s = std::sin(-0.5f * yaw);
    // By the half-angle formulas these are -sin(yaw) / 2 and cos(yaw) / 2: no turn gives 0 and
    // 0.5.
    b.rotAux[0] = c * s;
    b.rotAux[1] = c * c - 0.5f;
    // Reach of the turned footprint along x and z. Half sizes of 2 by 1 turned by 90 degrees reach
    // 1 along x and 2 along z.
    float r = std::fabs(std::cos(yaw)) * half.x + std::fabs(std::sin(yaw)) * half.z;
    float q = std::fabs(std::sin(yaw)) * half.x + std::fabs(std::cos(yaw)) * half.z;
    b.bounds = {{center.x - r, center.y - half.y, center.z - q},
                {center.x + r, center.y + half.y, center.z + q}};
    return b;
}

// ============================== grid ==============================

std::pair<int, int> NavGrid::TileOf(float x, float z) const {
    // Floor, not a plain cast: half a tile below the origin must be tile -1, while a cast would
    // round it to 0 and merge two tiles.
    return {static_cast<int>(std::floor((x - origin.x) / tileWorld)),
            static_cast<int>(std::floor((z - origin.z) / tileWorld))};
}

// Height is not divided into tiles, so each one spans the grid's full minY to maxY.
NavBox3 NavGrid::TileBounds(int tx, int tz) const {
    return {
        {origin.x + static_cast<float>(tx) * tileWorld, minY, origin.z + static_cast<float>(tz) * tileWorld},
        {origin.x + static_cast<float>(tx + 1) * tileWorld, maxY,
         origin.z + static_cast<float>(tz + 1) * tileWorld}};
}

// ============================== rasterising a column ==============================

namespace {

// Recast objects must go back through Recast's own free functions. With these deleters the early
// returns in RasterizeColumn release whatever was built so far.
struct RcHeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct RcCompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct RcLayersDeleter {
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// Adds a box as solid spans, cell by cell: the vertical line through each cell centre is cut
// with the box, which keeps tall boxes solid (a triangle rasteriser would leave them hollow,
// with head room under their tops). The span is walkable if the face it leaves the box by is
// flat enough.
void AddSolidBox(rcContext& ctx, rcHeightfield& hf, const NavSurfaceShape& s, float cosSlope, int mergeThr) {
    const float cs = hf.cs, ch = hf.ch;
    // The cell range is cut to the field. A box wholly to one side gives a first index above the
    // last, and the loops do not run.
    int x0 = std::max(0, static_cast<int>(std::floor((s.bounds.min.x - hf.bmin[0]) / cs)));
    int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((s.bounds.max.x - hf.bmin[0]) / cs)));
    int z0 = std::max(0, static_cast<int>(std::floor((s.bounds.min.z - hf.bmin[2]) / cs)));
    int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((s.bounds.max.z - hf.bmin[2]) / cs)));
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            Vec3 p{hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs, 0,
                   hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs};
            // The line starts at height 0 and runs straight up, so the t values found below are
            // world heights.
            Vec3 d = p - s.center;
            d.y = -s.center.y;
            // Starts as the whole line; each pair of faces narrows it, and what is left lies
            // inside the box.
            float lo = -1e30f, hi = 1e30f;
            int exitAxis = -1;
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                // Along the line, the box coordinate is k + t * m; it must stay within [-1, 1].
                float k = Dot(s.rows[i], d), m = s.rows[i].y;
                // The line runs parallel to this pair of faces, so it either lies between them all
                // the way or misses the box. Dividing by m would be meaningless here.
                if (std::fabs(m) < 1e-9f) {
                    inside = std::fabs(k) <= 1.0f;
                    continue;
                }
                // For an upright box centred at height 3 with half height 1, k is -3 and m is 1,
                // giving heights 2 and 4.
                float ta = (-1.0f - k) / m, tb = (1.0f - k) / m;
                // A negative m, as in a box turned upside down, yields the two heights in reverse
                // order.
                if (ta > tb) std::swap(ta, tb);
                lo = std::max(lo, ta);
                // The lowest upper crossing is where the line leaves the box, so its axis names
                // the face on top at this cell.
                if (tb < hi) {
                    hi = tb;
                    exitAxis = i;
                }
            }
            if (!inside || lo > hi || exitAxis < 0) continue;
            // A row is perpendicular to its pair of faces but not of unit length, so the limit is
            // multiplied by the length instead. The sign does not matter, since either face of the
            // pair may be on top.
            const Vec3& n = s.rows[exitAxis];
            bool walkable = std::fabs(n.y) >= cosSlope * n.Length();
            // Rounded outward so the span covers the box: with cells 0.2 high, heights 2.05 to
            // 3.05 above the field's floor become cells 10 to 16.
            float smin = std::floor((lo - hf.bmin[1]) / ch), smax = std::ceil((hi - hf.bmin[1]) / ch);
            if (smax < 0 || smin > static_cast<float>(RC_SPAN_MAX_HEIGHT)) continue;
            smin = std::clamp(smin, 0.0f, static_cast<float>(RC_SPAN_MAX_HEIGHT));
            smax = std::clamp(smax, smin + 1, static_cast<float>(RC_SPAN_MAX_HEIGHT));
            // Recast joins overlapping spans; when their tops differ by at most mergeThr cells,
            // the joined span stays walkable if either one was.
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                      walkable ? RC_WALKABLE_AREA : RC_NULL_AREA, mergeThr);
        }
    }
}

}  // namespace

// Turns the boxes over one tile into one data block per walkable layer. On success the caller owns
// each block and must release it with dtFree; a column without ground succeeds with an empty list.
// On failure the list is empty too, so only the return value tells the two apart.
bool RasterizeColumn(const NavSettings& st, const NavGrid& g, int tx, int tz,
                     const std::vector<const NavSurfaceShape*>& shapes, std::vector<NavLayerData>& out) {
    out.clear();
    rcContext ctx(false);
    // The border lies on both sides: 48 tile cells with a border of 4 make a field 56 cells wide.
    // It lets the filters and the erosion see the ground beyond the tile's edge, which would
    // otherwise look like a drop.
    const int size = st.TileCells + 2 * g.borderCells;
    const float border = static_cast<float>(g.borderCells) * st.CellSize;
    NavBox3 tile = g.TileBounds(tx, tz);
    float bmin[3] = {tile.min.x - border, g.minY, tile.min.z - border};
    float bmax[3] = {tile.max.x + border, g.maxY, tile.max.z + border};

    std::unique_ptr<rcHeightfield, RcHeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, size, size, bmin, bmax, st.CellSize, st.CellHeight))
        return false;
    // The slope limit as the least upward part of a face's unit normal; 60 degrees gives 0.5.
    const float cosSlope = std::cos(st.AgentMaxSlope * kDeg2Rad);
    for (const NavSurfaceShape* s : shapes)
        if (s->valid) AddSolidBox(ctx, *hf, *s, cosSlope, g.walkableClimb);

    // The order matters: low obstacles an agent can step onto become walkable first, then ledges
    // and places without head room are taken away from the result.
    rcFilterLowHangingWalkableObstacles(&ctx, g.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, g.walkableHeight, g.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, g.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, RcCompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, g.walkableHeight, g.walkableClimb, *hf, *chf)) return false;
    // The compact field holds its own copy, so the larger one can go before more memory is needed.
    hf.reset();
    // Pulls the walkable area back from walls and drops by the agent's radius, so a path for the
    // agent's centre keeps its body clear.
    if (!rcErodeWalkableArea(&ctx, g.walkableRadius, *chf)) return false;

    std::unique_ptr<rcHeightfieldLayerSet, RcLayersDeleter> lset(rcAllocHeightfieldLayerSet());
    // Floors above one another go into separate flat layers, and the border cells are left out of
    // them.
    if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, g.borderCells, g.walkableHeight, *lset)) return false;

    NavRawCompressor comp;
    for (int i = 0; i < lset->nlayers; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        // The tile cache lays its grid on x and y, so the column's z index goes into ty.
        header.tx = tx;
        header.ty = tz;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        // The header keeps these in single bytes, so a tile may be at most 255 cells wide.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        NavLayerData d;
        if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons,
                                                 &d.data, &d.size))) {
            // Blocks finished earlier are released as well: the caller gets the complete column or
            // nothing.
            for (auto& o : out) dtFree(o.data);
            out.clear();
            return false;
        }
        out.push_back(d);
    }
    return true;
}

// ============================== building a tile ==============================

namespace {

// Frees the layer, contours and polygons of one build, whatever way it ends.
struct TileBuildScratch {
    // The allocator is only borrowed and must outlive this object; BuildNavTile declares it first,
    // so it is destroyed last.
    explicit TileBuildScratch(dtTileCacheAlloc* a) : alloc(a) {}
    // Stages that were not reached are still null, which these functions accept.
    ~TileBuildScratch() {
        dtFreeTileCacheLayer(alloc, layer);
        dtFreeTileCacheContourSet(alloc, contours);
        dtFreeTileCachePolyMesh(alloc, polys);
    }
    dtTileCacheAlloc* alloc;
    dtTileCacheLayer* layer = nullptr;
    dtTileCacheContourSet* contours = nullptr;
    dtTileCachePolyMesh* polys = nullptr;
};

}  // namespace

// Unpacks one stored layer, carves the obstacles into that copy and runs it through regions,
// contours and polygons to navmesh data. The stored layer stays unchanged, so the same tile can be
// built again with other obstacles. The caller owns the data in out.
bool BuildNavTile(const NavSettings& st, const NavGrid& g, const dtCompressedTile& tile,
                  const std::vector<const NavCarveBox*>& carve, NavLayerData& out) {
    out = {};
    dtTileCacheAlloc alloc;
    NavRawCompressor comp;
    TileBuildScratch sc(&alloc);
    if (dtStatusFailed(dtDecompressTileCacheLayer(&alloc, &comp, tile.data, tile.dataSize, &sc.layer)))
        return false;
    const dtTileCacheLayerHeader& h = *tile.header;
    // Area 0 is unwalkable. The marking must precede the region step, which groups only walkable
    // cells. The pointers to x are read as three floats, so Vec3 must keep x, y and z side by
    // side.
    for (const NavCarveBox* b : carve)
        dtMarkBoxArea(*sc.layer, h.bmin, st.CellSize, st.CellHeight, &b->center.x, &b->half.x, b->rotAux, 0);

    const int climb = g.walkableClimb;
    if (dtStatusFailed(dtBuildTileCacheRegions(&alloc, *sc.layer, climb))) return false;
    sc.contours = dtAllocTileCacheContourSet(&alloc);
    if (!sc.contours) return false;
    // How far, in cells, a simplified outline may stray from the true edge; a larger value gives
    // fewer corners but a looser fit.
    constexpr float kMaxEdgeError = 1.3f;
    if (dtStatusFailed(dtBuildTileCacheContours(&alloc, *sc.layer, climb, kMaxEdgeError, *sc.contours)))
        return false;
    sc.polys = dtAllocTileCachePolyMesh(&alloc);
    if (!sc.polys) return false;
    if (dtStatusFailed(dtBuildTileCachePolyMesh(&alloc, *sc.contours, *sc.polys))) return false;
    // A tile with no ground left, for instance one wholly covered by obstacles, is a success with
    // empty data; callers must check for that before using it.
    if (sc.polys->npolys == 0) return true;

    // Every polygon is plain ground: one flag the query filter passes.
    for (int i = 0; i < sc.polys->npolys; ++i) {
        if (sc.polys->areas[i] == DT_TILECACHE_WALKABLE_AREA) sc.polys->areas[i] = 0;
        sc.polys->flags[i] = 1;
    }
    dtNavMeshCreateParams p{};
    p.verts = sc.polys->verts;
    p.vertCount = sc.polys->nverts;
    p.polys = sc.polys->polys;
    p.polyAreas = sc.polys->areas;
    p.polyFlags = sc.polys->flags;
    p.polyCount = sc.polys->npolys;
    p.nvp = DT_VERTS_PER_POLYGON;
    // These three are in world units, unlike the cell counts in the grid used above.
    p.walkableHeight = st.AgentHeight;
    p.walkableRadius = st.AgentRadius;
    p.walkableClimb = st.AgentMaxClimb;
    p.tileX = h.tx;
    p.tileY = h.ty;
    p.tileLayer = h.tlayer;
    p.cs = st.CellSize;
    p.ch = st.CellHeight;
    p.buildBvTree = true;
    dtVcopy(p.bmin, h.bmin);
    dtVcopy(p.bmax, h.bmax);
    return dtCreateNavMeshData(&p, &out.data, &out.size);
}

// ============================== threads ==============================

void NavParallelFor(int n, int threads, const std::function<void(int)>& fn) {
    // Runs fn once for each index from 0 to n - 1 and returns when all calls are done. With
    // several threads the order is not fixed and calls overlap, so fn must not change shared data
    // without its own locking. An exception leaving fn on a pool thread would end the program.
    if (n <= 0) return;
    // More threads than jobs would find nothing to do, and zero or a negative count becomes one.
    threads = std::clamp(threads, 1, n);
    if (threads == 1) {
        for (int i = 0; i < n; ++i) fn(i);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
        // fetch_add gives each index to exactly one thread, and a thread that finishes early
        // simply takes the next, which evens out jobs of unequal length.
        for (int i = next.fetch_add(1); i < n; i = next.fetch_add(1)) fn(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    // The calling thread takes jobs too, which is why the pool holds one thread fewer.
    work();
    // The workers use next and fn by reference, so they must have ended before this function
    // returns.
    for (auto& t : pool) t.join();
}

}  // namespace bh
