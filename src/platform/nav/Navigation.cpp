// The navigation service: bake, local re-builds, queries, the crowd step and debug lines.
//
// Sections: settings | registration | bake | local re-builds | queries | agents in the crowd |
//           the frame | debug and statistics

#include "platform/nav/Navigation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

#include <DetourCommon.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/nav/NavImpl.h"

namespace bh {

namespace {

constexpr int kMaxLayersPerColumn = 32;
constexpr int kPathPolys = 512;
constexpr int kQueryNodes = 4096;
constexpr size_t kFirstCrowdSlots = 32;  // the crowd's first size; it doubles as agents come
// Least stopping distance AfterStep uses, so that an agent with StoppingDistance 0 can still
// arrive.
constexpr float kArriveEpsilon = 0.05f;

// Crowd avoidance slots, one per NavAvoidance level that samples.
constexpr int kAvoidLowSlot = 0;
constexpr int kAvoidStandardSlot = 1;
constexpr int kAvoidHighSlot = 2;

void FixPositive(float& v, float fallback, const char* name) {
    if (v > 0 && std::isfinite(v)) return;
    log::Warning(std::string("navigation settings: ") + name + " must be above 0; using " +
                 std::to_string(fallback));
    v = fallback;
}

NavSettings Sanitize(NavSettings s) {
    NavSettings d;
    FixPositive(s.AgentRadius, d.AgentRadius, "AgentRadius");
    FixPositive(s.AgentHeight, d.AgentHeight, "AgentHeight");
    FixPositive(s.CellSize, d.CellSize, "CellSize");
    FixPositive(s.CellHeight, d.CellHeight, "CellHeight");
    FixPositive(s.MaxAgentRadius, d.MaxAgentRadius, "MaxAgentRadius");
    FixPositive(s.NearestSearchRange, d.NearestSearchRange, "NearestSearchRange");
    FixPositive(s.PlacementRange, d.PlacementRange, "PlacementRange");
    FixPositive(s.ReachTolerance, d.ReachTolerance, "ReachTolerance");
    if (!(s.AgentMaxClimb >= 0)) s.AgentMaxClimb = d.AgentMaxClimb;
    s.AgentMaxSlope = Clamp(s.AgentMaxSlope, 0.0f, 89.0f);
    s.MaxAgentRadius = std::max(s.MaxAgentRadius, s.AgentRadius);
    if (s.MaxAgents < 1) s.MaxAgents = d.MaxAgents;
    // A layer's side is stored in a byte, border included.
    int border = static_cast<int>(std::ceil(s.AgentRadius / s.CellSize)) + 3;
    int maxCells = 255 - 2 * border;
    if (s.TileCells < 8 || s.TileCells > maxCells) {
        int fixed = std::clamp(s.TileCells, 8, maxCells);
        log::Warning("navigation settings: TileCells " + std::to_string(s.TileCells) +
                     " is out of range; using " + std::to_string(fixed));
        s.TileCells = fixed;
    }
    return s;
}

int BakeThreadCount(const NavSettings& s) {
    if (s.BakeThreads > 0) return s.BakeThreads;
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // thread.
    unsigned hw = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(hw, 1u, 8u));
}

// Rounds up to a power of two: 65 gives 128, 64 stays 64, and 0 or 1 gives 1.
uint32_t NextPow2(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}
// Exact for a power of two (128 gives 7) and rounded up for other values. Bake passes it only
// results of NextPow2.
int Log2(uint32_t v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

// Takes the turn about the up axis from where the rotation sends the forward vector, so pitch and
// roll largely drop out.
float YawOf(Quat q) {
    Vec3 f = q * Vec3::Forward();
    // Forward points almost straight up or down here, so its ground direction is meaningless. The
    // right vector is used instead: a pure turn by yaw sends it to (cos, 0, -sin), hence the
    // negated z.
    if (f.x * f.x + f.z * f.z < 1e-12f) {
        Vec3 r = q * Vec3::Right();
        return std::atan2(-r.z, r.x);
    }
    return std::atan2(f.x, f.z);
}

}  // namespace

// Sums the straight pieces between corners, giving 0 for an empty path. A partial path is measured
// only to the point where it ends.
float NavPath::Length() const {
    float d = 0;
    for (size_t i = 1; i < Corners.size(); ++i) d += Distance(Corners[i - 1], Corners[i]);
    return d;
}

// ============================== registration ==============================

Navigation::Navigation(Scene& scene, NavSettings settings)
    : scene_(scene), settings_(Sanitize(settings)), impl_(std::make_unique<Impl>(*this)) {
    // A polygon passes when it shares at least one bit with the include flags, so a polygon needs
    // some flag set to be found at all.
    impl_->filter.setIncludeFlags(0xffff);
    impl_->filter.setExcludeFlags(0);
    // Components enabled before the service existed join it now.
    for (NavSurface* s : scene.FindObjectsOfType<NavSurface>())
        if (s->enabled()) Register(*s);
    for (NavObstacle* o : scene.FindObjectsOfType<NavObstacle>())
        if (o->enabled()) Register(*o);
    for (NavAgent* a : scene.FindObjectsOfType<NavAgent>())
        if (a->enabled()) Register(*a);
}

Navigation::~Navigation() {
    // The components can outlive the service. Resetting them clears their `nav` pointer, so a
    // later OnDisable does not call into a destroyed object.
    for (NavAgent* a : impl_->agents) a->rt_.Reset();
    for (NavObstacle* o : impl_->obstacles) o->rt_.Reset();
    for (NavSurface* s : impl_->surfaces) s->rt_.Reset();
}

bool Navigation::IsBaked() const { return impl_->baked; }

// Moves the last entry into the gap and corrects its stored index: removing index 1 from [A, B, C]
// gives [A, C], with C's registry now 1. Order is not kept. Callers reset the removed component
// afterwards, because removing the last entry writes to its own `registry` again.
template <class T>
void Navigation::Impl::RemoveAt(std::vector<T*>& list, int index) {
    list[static_cast<size_t>(index)] = list.back();
    list[static_cast<size_t>(index)]->rt_.registry = index;
    list.pop_back();
}

void Navigation::Register(NavAgent& a) {
    // A registry index of zero or more means already listed; without this test a second call would
    // add the component twice.
    if (a.rt_.registry >= 0) return;
    a.rt_.Reset();
    a.rt_.nav = this;
    a.rt_.registry = static_cast<int>(impl_->agents.size());
    impl_->agents.push_back(&a);
    // Before the first bake there is nowhere to stand; Bake places the listed agents itself.
    if (impl_->baked) impl_->PlaceAgent(a);
}

void Navigation::Unregister(NavAgent& a) {
    if (a.rt_.registry < 0) return;
    // The crowd slot has to be released while `rt_` still holds its index; the reset below wipes
    // it.
    impl_->RemoveFromCrowd(a);
    Impl::RemoveAt(impl_->agents, a.rt_.registry);
    a.rt_.Reset();
}

void Navigation::Register(NavObstacle& o) {
    if (o.rt_.registry >= 0) return;
    o.rt_.Reset();
    o.rt_.nav = this;
    o.rt_.registry = static_cast<int>(impl_->obstacles.size());
    impl_->obstacles.push_back(&o);
    // Before a bake this only records the box. Afterwards it also marks the columns the box
    // touches, and the next rebuild carves them.
    impl_->RefreshObstacle(o);
}

void Navigation::Unregister(NavObstacle& o) {
    if (o.rt_.registry < 0) return;
    if (o.rt_.applied && impl_->baked)
        impl_->MarkColumns(CarveOf(o.rt_.center, o.rt_.half, o.rt_.yaw).bounds, settings_.CellSize,
                           impl_->dirtyCarve);
    Impl::RemoveAt(impl_->obstacles, o.rt_.registry);
    o.rt_.Reset();
}

void Navigation::Register(NavSurface& s) {
    if (s.rt_.registry >= 0) return;
    s.rt_.Reset();
    s.rt_.nav = this;
    s.rt_.registry = static_cast<int>(impl_->surfaces.size());
    impl_->surfaces.push_back(&s);
    // Before a bake being listed is enough, since Bake reads every registered surface.
    if (impl_->baked) {
        NavSurfaceShape shape = ShapeOf(s);
        s.rt_.bakedMin = shape.bounds.min;
        s.rt_.bakedMax = shape.bounds.max;
        s.rt_.inMesh = true;
        // Tiles rasterise a border beyond their own edge, so a surface also affects neighbours it
        // does not touch. The margin pulls those columns in.
        impl_->MarkColumns(shape.bounds, impl_->BorderWorld(), impl_->dirtyRaster);
    }
}

void Navigation::Unregister(NavSurface& s) {
    if (s.rt_.registry < 0) return;
    // The stored bounds are used because they tell where the surface went into the mesh. Its
    // columns are rasterised later from the surfaces that are left.
    if (s.rt_.inMesh && impl_->baked)
        impl_->MarkColumns({s.rt_.bakedMin, s.rt_.bakedMax}, impl_->BorderWorld(), impl_->dirtyRaster);
    Impl::RemoveAt(impl_->surfaces, s.rt_.registry);
    s.rt_.Reset();
}

// ============================== bake ==============================

float Navigation::Impl::BorderWorld() const {
    return static_cast<float>(grid.borderCells) * self.settings_.CellSize;
}

void Navigation::Impl::MarkColumns(const NavBox3& box, float margin,
                                   std::set<std::pair<int, int>>& into) const {
    auto [x0, z0] = grid.TileOf(box.min.x - margin, box.min.z - margin);
    auto [x1, z1] = grid.TileOf(box.max.x + margin, box.max.z + margin);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) into.insert({x, z});
}

// The tile columns of one bake: which surfaces reach into each, and the layers rasterised there.
struct NavBakeColumns {
    struct Column {
        int tx, tz;
        const std::vector<const NavSurfaceShape*>* shapes;
        std::vector<NavLayerData> layers;
        bool ok = false;
    };
    std::map<std::pair<int, int>, std::vector<const NavSurfaceShape*>> byColumn;
    std::vector<Column> columns;
    // Layers not yet handed to the tile layer store.
    void FreeLayers() {
        for (auto& c : columns)
            for (auto& l : c.layers) {
                dtFree(l.data);
                l.data = nullptr;
            }
    }
};

NavBakeReport Navigation::Bake() {
    using WallClock = std::chrono::steady_clock;
    const auto started = WallClock::now();
    Impl& m = *impl_;
    NavBakeReport report;
    m.StartOver();
    const std::vector<NavSurfaceShape> shapes = m.ShapesToBake();
    report.Surfaces = static_cast<int>(shapes.size());
    const int threads = BakeThreadCount(settings_);
    NavBakeColumns columns;
    uint32_t maxTiles = 0;
    int polyBits = 0;
    std::string error = m.SetUpGrid(shapes);
    if (error.empty()) error = m.Rasterize(shapes, columns, threads);
    if (error.empty()) error = m.StoreLayers(columns, maxTiles, polyBits);
    if (error.empty()) error = m.BuildMesh(columns, maxTiles, polyBits, threads);
    if (!error.empty()) {
        columns.FreeLayers();
        report.Ok = false;
        report.Error = error;
        log::Error("navigation bake failed: " + error);
        return report;
    }
    NavStats stats = Stats();
    report.Ok = true;
    report.Tiles = stats.Tiles;
    report.Polygons = stats.Polygons;
    report.Milliseconds = std::chrono::duration<double, std::milli>(WallClock::now() - started).count();
    return report;
}

void Navigation::Impl::StartOver() {
    // The crowd goes with the old mesh; agents come back once the new one exists.
    for (NavAgent* a : agents) {
        a->rt_.crowd = -1;
        if (a->rt_.hasDestination) a->rt_.phase = NavAgent::Phase::Pending;
    }
    crowd.reset();
    query.reset();
    mesh.reset();
    layers.reset();
    baked = false;
    dirtyCarve.clear();
    dirtyRaster.clear();
}

std::vector<NavSurfaceShape> Navigation::Impl::ShapesToBake() {
    std::vector<NavSurfaceShape> shapes;
    shapes.reserve(surfaces.size());
    for (NavSurface* s : surfaces) {
        shapes.push_back(ShapeOf(*s));
        s->rt_.bakedMin = shapes.back().bounds.min;
        s->rt_.bakedMax = shapes.back().bounds.max;
        s->rt_.inMesh = true;
    }
    return shapes;
}

std::string Navigation::Impl::SetUpGrid(const std::vector<NavSurfaceShape>& shapes) {
    const NavSettings& st = self.settings_;
    NavBox3 all{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    int valid = 0;
    for (const auto& s : shapes) {
        if (!s.valid) continue;
        ++valid;
        all.min = {std::min(all.min.x, s.bounds.min.x), std::min(all.min.y, s.bounds.min.y),
                   std::min(all.min.z, s.bounds.min.z)};
        all.max = {std::max(all.max.x, s.bounds.max.x), std::max(all.max.y, s.bounds.max.y),
                   std::max(all.max.z, s.bounds.max.z)};
    }
    if (valid == 0) return "no active walkable surface (NavSurface with a non-empty box) in the scene";

    // The grid: tiles from the corner of everything walkable; a height range with room for
    // surfaces that are switched on later a little above or below.
    NavGrid& g = grid;
    g = {};
    g.origin = {all.min.x, 0, all.min.z};
    g.tileWorld = static_cast<float>(st.TileCells) * st.CellSize;
    constexpr float kHeightMargin = 20.0f;
    g.minY = all.min.y - kHeightMargin;
    g.maxY = all.max.y + st.AgentHeight + kHeightMargin;
    if ((g.maxY - g.minY) / st.CellHeight > 8000.0f)
        return "walkable surfaces span " + std::to_string(static_cast<int>(all.max.y - all.min.y)) +
               " units in height; at CellHeight " + std::to_string(st.CellHeight) + " the limit is about " +
               std::to_string(static_cast<int>(8000 * st.CellHeight - 2 * kHeightMargin));
    g.borderCells = static_cast<int>(std::ceil(st.AgentRadius / st.CellSize)) + 3;
    g.walkableHeight = static_cast<int>(std::ceil(st.AgentHeight / st.CellHeight));
    g.walkableClimb = static_cast<int>(std::floor(st.AgentMaxClimb / st.CellHeight));
    g.walkableRadius = static_cast<int>(std::ceil(st.AgentRadius / st.CellSize));
    return {};
}

std::string Navigation::Impl::Rasterize(const std::vector<NavSurfaceShape>& shapes, NavBakeColumns& out,
                                        int threads) {
    // Which surfaces reach into which tile column (the border around a tile included: erosion
    // near a tile's edge depends on what lies just beyond it).
    for (const auto& s : shapes) {
        if (!s.valid) continue;
        std::set<std::pair<int, int>> cols;
        MarkColumns(s.bounds, BorderWorld(), cols);
        for (const auto& c : cols) out.byColumn[c].push_back(&s);
    }
    out.columns.reserve(out.byColumn.size());
    for (const auto& [key, list] : out.byColumn)
        out.columns.push_back({key.first, key.second, &list, {}, false});
    const NavSettings& st = self.settings_;
    NavParallelFor(static_cast<int>(out.columns.size()), threads, [&](int i) {
        NavBakeColumns::Column& c = out.columns[static_cast<size_t>(i)];
        c.ok = RasterizeColumn(st, grid, c.tx, c.tz, *c.shapes, c.layers);
    });
    for (const auto& c : out.columns)
        if (!c.ok) return "rasterising the walkable surfaces ran out of memory";
    return {};
}

std::string Navigation::Impl::StoreLayers(NavBakeColumns& columns, uint32_t& maxTiles, int& polyBits) {
    const NavSettings& st = self.settings_;
    int layerCount = 0;
    for (const auto& c : columns.columns) layerCount += static_cast<int>(c.layers.size());
    // Tile and polygon ids share 22 bits of a polygon reference; leave room for twice the
    // layers there are now (surfaces switched on later, obstacles splitting layers).
    maxTiles = NextPow2(static_cast<uint32_t>(std::max(2 * layerCount, 64)));
    polyBits = 22 - Log2(maxTiles);
    if (polyBits < 8)
        return std::to_string(layerCount) +
               " tile layers are too many for one navigation mesh; raise TileCells (now " +
               std::to_string(st.TileCells) + ")";

    dtTileCacheParams tcp{};
    dtVcopy(tcp.orig, &grid.origin.x);
    tcp.orig[1] = grid.minY;
    tcp.cs = st.CellSize;
    tcp.ch = st.CellHeight;
    tcp.width = st.TileCells;
    tcp.height = st.TileCells;
    tcp.walkableHeight = st.AgentHeight;
    tcp.walkableRadius = st.AgentRadius;
    tcp.walkableClimb = st.AgentMaxClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = static_cast<int>(maxTiles);
    tcp.maxObstacles = 1;  // carving is done by our own re-builds, see BuildColumns
    layers.reset(dtAllocTileCache());
    if (!layers || dtStatusFailed(layers->init(&tcp, &tileAlloc, &compressor, nullptr)))
        return "could not set up the tile layer store";
    for (auto& c : columns.columns) {
        for (auto& l : c.layers) {
            if (dtStatusFailed(layers->addTile(l.data, l.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                dtFree(l.data);
            l.data = nullptr;
        }
    }
    return {};
}

std::string Navigation::Impl::BuildMesh(const NavBakeColumns& columns, uint32_t maxTiles, int polyBits,
                                        int threads) {
    const NavSettings& st = self.settings_;
    dtNavMeshParams np{};
    dtVcopy(np.orig, &grid.origin.x);
    np.orig[1] = grid.minY;
    np.tileWidth = grid.tileWorld;
    np.tileHeight = grid.tileWorld;
    np.maxTiles = static_cast<int>(maxTiles);
    np.maxPolys = 1 << polyBits;
    mesh.reset(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&np))) return "could not set up the navigation mesh";

    // Obstacles enabled now are carved in by this first build of every tile.
    for (NavObstacle* o : obstacles) RefreshObstacle(*o, true);
    dirtyCarve.clear();
    std::vector<std::pair<int, int>> built;
    built.reserve(columns.columns.size());
    for (const auto& c : columns.columns) built.push_back({c.tx, c.tz});
    baked = true;  // columns are built against the new grid from here on
    BuildColumns(built, threads);

    query.reset(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
        baked = false;
        return "could not set up navigation queries";
    }
    const int slots = std::min(
        st.MaxAgents,
        static_cast<int>(NextPow2(static_cast<uint32_t>(std::max<size_t>(kFirstCrowdSlots, agents.size())))));
    if (!MakeCrowd(slots)) {
        baked = false;
        return "could not set up the crowd of " + std::to_string(slots) + " agents";
    }
    for (NavAgent* a : agents) PlaceAgent(*a);
    return {};
}

bool Navigation::Impl::MakeCrowd(int slots) {
    NavCrowdPtr made(dtAllocCrowd());
    if (!made || !made->init(slots, self.settings_.MaxAgentRadius, mesh.get())) return false;
    crowd = std::move(made);
    crowdSlots = slots;
    SetUpAvoidance();
    return true;
}

bool Navigation::Impl::GrowCrowd() {
    const int slots = std::min(self.settings_.MaxAgents, 2 * crowdSlots);
    if (slots <= crowdSlots) return false;
    NavCrowdPtr old = std::move(crowd);
    const int oldSlots = crowdSlots;
    if (!MakeCrowd(slots)) {
        crowd = std::move(old);
        crowdSlots = oldSlots;
        return false;
    }
    // Places are taken lowest first: the old ones are taken in order, empty ones let go after.
    std::vector<int> empty;
    for (int i = 0; i < oldSlots; ++i) {
        const dtCrowdAgent* from = old->getAgent(i);
        const int at = crowd->addAgent(from->npos, &from->params);
        if (!from->active) {
            empty.push_back(at);
            continue;
        }
        dtCrowdAgent* to = crowd->getEditableAgent(at);
        to->state = from->state;
        to->partial = from->partial;
        to->corridor.reset(from->corridor.getFirstPoly(), from->npos);
        to->corridor.setCorridor(from->corridor.getTarget(), from->corridor.getPath(),
                                 from->corridor.getPathCount());
        std::memcpy(static_cast<void*>(&to->boundary), &from->boundary, sizeof(dtLocalBoundary));
        to->topologyOptTime = from->topologyOptTime;
        to->desiredSpeed = from->desiredSpeed;
        dtVcopy(to->disp, from->disp);
        dtVcopy(to->dvel, from->dvel);
        dtVcopy(to->nvel, from->nvel);
        dtVcopy(to->vel, from->vel);
        to->targetState = from->targetState;
        to->targetRef = from->targetRef;
        dtVcopy(to->targetPos, from->targetPos);
        to->targetReplan = from->targetReplan;
        to->targetReplanTime = from->targetReplanTime;
        // A path being searched in the old crowd's queue is asked for again in the new one's.
        to->targetPathqRef = DT_PATHQ_INVALID;
        if (to->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
            to->targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
    }
    for (int i : empty) crowd->removeAgent(i);
    return true;
}

void Navigation::Impl::SetUpAvoidance() {
    // High is the crowd's own default sampling: seven directions in two rings, refined five
    // times, looking 2.5 s ahead. Standard (soldiers) samples five directions, refined three
    // times, and looks 1.5 s ahead: in a dense crowd a shorter look-ahead keeps agents from
    // giving way to collisions that would never happen, and it arrives as fast as High in the
    // bridge clash (see bench/README.md). Low refines once.
    dtObstacleAvoidanceParams high = *crowd->getObstacleAvoidanceParams(0);
    dtObstacleAvoidanceParams standard = high;
    standard.adaptiveDivs = 5;
    standard.adaptiveRings = 2;
    standard.adaptiveDepth = 3;
    standard.horizTime = 1.5f;
    // Low takes over the shorter look-ahead and the five directions of Standard and differs only
    // in its refinement depth.
    dtObstacleAvoidanceParams low = standard;
    low.adaptiveDepth = 1;
    // Overwrites slot 0, the one the defaults were read from. `high` is a copy made beforehand, so
    // it keeps them.
    crowd->setObstacleAvoidanceParams(kAvoidLowSlot, &low);
    crowd->setObstacleAvoidanceParams(kAvoidStandardSlot, &standard);
    crowd->setObstacleAvoidanceParams(kAvoidHighSlot, &high);
}

// ============================== local re-builds ==============================

bool Navigation::Impl::ComputeCarve(const NavObstacle& o, Vec3& center, Vec3& half, float& yaw) const {
    const NavSettings& st = self.settings_;
    const Transform& t = o.transform();
    Vec3 scale = t.lossyScale();
    // The absolute value keeps a mirrored object (negative scale) from giving negative extents.
    Vec3 size{std::fabs(o.Size.x * scale.x), std::fabs(o.Size.y * scale.y), std::fabs(o.Size.z * scale.z)};
    // A box flat along one axis carves nothing; the caller then treats the obstacle as not
    // applied. NaN sizes fail here too.
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) return false;
    Vec3 c = t.TransformPoint(o.Center);
    // Widened by the agent radius (the mesh is already shrunk by it along walls and edges,
    // not around obstacles), and reaching a climb's height lower, so that a box standing on
    // the ground takes the ground under it.
    float bottom = c.y - size.y * 0.5f - st.AgentMaxClimb;
    // For a box of size (1, 2, 1) with its centre at height 1, climb 0.4 and radius 0.5, bottom is
    // -0.4 and top 2. The carved box then has its centre at 0.8 and half extents (1, 1.2, 1).
    float top = c.y + size.y * 0.5f;
    center = {c.x, (bottom + top) * 0.5f, c.z};
    half = {size.x * 0.5f + st.AgentRadius, (top - bottom) * 0.5f, size.z * 0.5f + st.AgentRadius};
    yaw = YawOf(t.rotation());
    return true;
}

void Navigation::Impl::RefreshObstacle(NavObstacle& o, bool force) {
    auto& rt = o.rt_;
    const Transform& t = o.transform();
    if (!force && rt.applied && rt.version == t.version() && rt.size == o.Size && rt.localCenter == o.Center)
        return;
    rt.version = t.version();
    rt.size = o.Size;
    rt.localCenter = o.Center;
    Vec3 c, h;
    float yaw = 0;
    bool ok = ComputeCarve(o, c, h, yaw);
    bool same = rt.applied && ok && (c - rt.center).SqrLength() < 1e-6f &&
                (h - rt.half).SqrLength() < 1e-6f && std::fabs(yaw - rt.yaw) < 1e-4f;
    if (same && !force) return;
    const float margin = self.settings_.CellSize;
    if (baked && rt.applied) MarkColumns(CarveOf(rt.center, rt.half, rt.yaw).bounds, margin, dirtyCarve);
    rt.applied = ok;
    if (!ok) return;
    rt.center = c;
    rt.half = h;
    rt.yaw = yaw;
    if (baked) MarkColumns(CarveOf(c, h, yaw).bounds, margin, dirtyCarve);
}

// Rebuilds the mesh tiles of the given columns from their stored layers. Jobs are collected first,
// built in parallel, and then swapped into the mesh on the calling thread. The stored layers stay
// uncarved, which is why an obstacle can be removed again without rasterising.
void Navigation::Impl::BuildColumns(const std::vector<std::pair<int, int>>& cols, int threads) {
    const NavSettings& st = self.settings_;
    std::vector<NavCarveBox> carve;
    carve.reserve(obstacles.size());
    for (NavObstacle* o : obstacles)
        if (o->rt_.applied) carve.push_back(CarveOf(o->rt_.center, o->rt_.half, o->rt_.yaw));

    struct Job {
        size_t column;
        const dtCompressedTile* layer;
        std::vector<const NavCarveBox*> carve;
        NavLayerData out;
        bool ok = false;
    };
    std::vector<Job> jobs;
    for (size_t ci = 0; ci < cols.size(); ++ci) {
        dtCompressedTileRef refs[kMaxLayersPerColumn];
        int n = layers->getTilesAt(cols[ci].first, cols[ci].second, refs, kMaxLayersPerColumn);
        for (int i = 0; i < n; ++i) {
            const dtCompressedTile* tile = layers->getTileByRef(refs[i]);
            if (!tile || !tile->header) continue;
            Job job{ci, tile, {}, {}, false};
            // Height counts in this test, so an obstacle on a bridge is not handed to a layer far
            // below it.
            NavBox3 bounds{V(tile->header->bmin), V(tile->header->bmax)};
            for (const auto& b : carve)
                if (b.bounds.Overlaps(bounds)) job.carve.push_back(&b);
            jobs.push_back(std::move(job));
        }
    }
    // The workers share the cache, grid and settings for reading and write only to their own Job.
    // The mesh is not touched until they are done. Fewer than eight jobs run on one thread.
    NavParallelFor(static_cast<int>(jobs.size()), jobs.size() < 8 ? 1 : threads, [&](int i) {
        Job& j = jobs[static_cast<size_t>(i)];
        j.ok = BuildNavTile(st, grid, *j.layer, j.carve, j.out);
    });

    // Swap the tiles in: the old tiles of each column go first (a column may now have fewer
    // layers than before).
    for (const auto& [tx, tz] : cols) {
        const dtMeshTile* old[kMaxLayersPerColumn];
        int n = mesh->getTilesAt(tx, tz, old, kMaxLayersPerColumn);
        std::vector<dtTileRef> refs;
        // References are gathered before the first removal, because removing a tile changes the
        // lists and slots the pointers came from.
        for (int i = 0; i < n; ++i) refs.push_back(mesh->getTileRef(old[i]));
        for (dtTileRef r : refs) mesh->removeTile(r, nullptr, nullptr);
    }
    for (Job& j : jobs) {
        if (!j.ok) {
            log::Once("nav-tile-build", log::Level::Error,
                      "navigation: building a mesh tile failed (out of memory); that tile stays empty");
            continue;
        }
        // Also counts a tile carved away completely, which has no data and adds nothing to the
        // mesh.
        ++tileBuilds;
        if (!j.out.data) continue;
        // On success the mesh owns the buffer and frees it with the tile; on failure it is freed
        // here.
        if (dtStatusFailed(mesh->addTile(j.out.data, j.out.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(j.out.data);
            log::Once("nav-tile-full", log::Level::Error,
                      "navigation: the mesh has no room for more tiles; bake again to grow it");
        }
    }
}

void Navigation::Impl::RebuildDirty() {
    if (!baked) return;
    for (NavObstacle* o : obstacles) RefreshObstacle(*o);
    if (dirtyRaster.empty() && dirtyCarve.empty()) return;
    const NavSettings& st = self.settings_;

    if (!dirtyRaster.empty()) {
        std::vector<NavSurfaceShape> shapes;
        shapes.reserve(surfaces.size());
        for (NavSurface* s : surfaces) {
            shapes.push_back(ShapeOf(*s));
            s->rt_.bakedMin = shapes.back().bounds.min;
            s->rt_.bakedMax = shapes.back().bounds.max;
            s->rt_.inMesh = true;
        }
        const float border = BorderWorld();
        for (const auto& [tx, tz] : dirtyRaster) {
            NavBox3 reach = grid.TileBounds(tx, tz);
            reach.min -= Vec3{border, 0, border};
            reach.max += Vec3{border, 0, border};
            std::vector<const NavSurfaceShape*> here;
            for (const auto& s : shapes)
                if (s.valid && s.bounds.OverlapsXZ(reach)) here.push_back(&s);
            std::vector<NavLayerData> fresh;
            if (!RasterizeColumn(st, grid, tx, tz, here, fresh)) {
                log::Once("nav-raster", log::Level::Error,
                          "navigation: re-rasterising a tile ran out of memory");
                continue;
            }
            dtCompressedTileRef refs[kMaxLayersPerColumn];
            int n = layers->getTilesAt(tx, tz, refs, kMaxLayersPerColumn);
            for (int i = 0; i < n; ++i) layers->removeTile(refs[i], nullptr, nullptr);
            for (auto& l : fresh)
                if (dtStatusFailed(layers->addTile(l.data, l.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
                    dtFree(l.data);
            dirtyCarve.insert({tx, tz});
        }
        dirtyRaster.clear();
    }
    std::vector<std::pair<int, int>> cols(dirtyCarve.begin(), dirtyCarve.end());
    dirtyCarve.clear();
    BuildColumns(cols, BakeThreadCount(st));
}

void Navigation::UpdateMesh() { impl_->RebuildDirty(); }

// ============================== queries ==============================

dtPolyRef Navigation::Impl::Nearest(Vec3 p, float range, Vec3& onMesh) const {
    // There is no query before a bake has got that far; callers read 0 as "no polygon".
    if (!query) return 0;
    const float height = self.settings_.AgentHeight;
    // Outward in steps: a small box finds the polygon under the point cheaply, a large one
    // is only searched when the point is far from the mesh.
    for (float r = std::min(range, 1.0f);; r = std::min(range, r * 4)) {
        // The box reaches at least two agent heights up and down even when narrow, so a point
        // somewhat above the ground is found in the first step.
        float ext[3] = {r, std::max(2 * height, r), r};
        dtPolyRef ref = 0;
        float pt[3];
        query->findNearestPoly(&p.x, ext, &filter, &ref, pt);
        if (ref) {
            onMesh = V(pt);
            return ref;
        }
        // With a range of 10 the searches use 1, 4 and 10 and then give up; a range of 0.5 gets a
        // single search.
        if (r >= range) return 0;
    }
}

// Planar distance and height have separate limits, so a point above the ground by less than an
// agent's height still counts as on the mesh.
bool Navigation::Impl::OffMesh(Vec3 requested, Vec3 onMesh) const {
    const NavSettings& st = self.settings_;
    return PlanarDistance(requested, onMesh) > st.ReachTolerance ||
           std::fabs(requested.y - onMesh.y) > st.AgentHeight;
}

std::optional<Vec3> Navigation::NearestPoint(Vec3 p, float maxDistance) const {
    Vec3 on;
    // The negated comparison turns away NaN along with zero and negative distances.
    if (!(maxDistance > 0) || !impl_->Nearest(p, maxDistance, on)) return std::nullopt;
    return on;
}

NavPath Navigation::CalculatePath(Vec3 from, Vec3 to) const {
    NavPath path;
    const Impl& m = *impl_;
    if (!m.baked) return path;
    Vec3 start, end;
    dtPolyRef startRef = m.Nearest(from, settings_.PlacementRange, start);
    dtPolyRef endRef = m.Nearest(to, settings_.NearestSearchRange, end);
    if (!startRef || !endRef) return path;
    dtPolyRef polys[kPathPolys];
    // The search runs from polygon to polygon through the middles of their edges, so where large
    // and small polygons meet it may take a corridor that bends past a corner it need not: when
    // the end lies in a straight line over the mesh, that line is the path.
    dtRaycastHit hit{};
    hit.path = polys;
    hit.maxPath = kPathPolys;
    if (dtStatusSucceed(m.query->raycast(startRef, &start.x, &end.x, &m.filter, 0, &hit)) &&
        hit.t == std::numeric_limits<float>::max() && hit.pathCount > 0 &&
        polys[hit.pathCount - 1] == endRef) {
        path.Corners = {start, end};
        path.Status = m.OffMesh(to, end) ? NavPathStatus::Partial : NavPathStatus::Complete;
        return path;
    }
    int npolys = 0;
    m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter, polys, &npolys, kPathPolys);
    if (npolys <= 0) return path;
    bool partial = polys[npolys - 1] != endRef;
    if (partial) {
        float closest[3];
        if (dtStatusFailed(m.query->closestPointOnPoly(polys[npolys - 1], &end.x, closest, nullptr)))
            return path;
        end = V(closest);
    }
    float corners[kPathPolys * 3];
    int ncorners = 0;
    m.query->findStraightPath(&start.x, &end.x, polys, npolys, corners, nullptr, nullptr, &ncorners,
                              kPathPolys);
    for (int i = 0; i < ncorners; ++i) path.Corners.push_back(V(&corners[i * 3]));
    if (path.Corners.empty()) return path;
    path.Status = partial || m.OffMesh(to, end) ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path;
}

// ============================== agents in the crowd ==============================

dtCrowdAgentParams Navigation::Impl::ParamsOf(const NavAgent& a) const {
    const NavSettings& st = self.settings_;
    dtCrowdAgentParams p{};
    p.radius = Clamp(a.Radius, 0.05f, st.MaxAgentRadius);
    p.height = std::max(0.1f, a.Height);
    p.maxAcceleration = std::max(0.0f, a.Acceleration);
    p.maxSpeed = std::max(0.0f, a.Speed);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    switch (a.Avoidance) {
        case NavAvoidance::None:
            break;
        case NavAvoidance::Low:
            p.obstacleAvoidanceType = kAvoidLowSlot;
            break;
        case NavAvoidance::Standard:
            p.obstacleAvoidanceType = kAvoidStandardSlot;
            break;
        case NavAvoidance::High:
            p.obstacleAvoidanceType = kAvoidHighSlot;
            break;
    }
    if (a.Avoidance != NavAvoidance::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.queryFilterType = 0;
    p.userData = const_cast<NavAgent*>(&a);
    return p;
}

bool Navigation::Impl::Threatened(const NavAgent& a) const {
    // Would the agent, going on at the velocity it wanted last step, come within touching
    // distance of a neighbour (at that neighbour's velocity) within the avoidance horizon?
    // Soldiers running in step, or standing apart, are no threat to each other.
    const dtCrowdAgent* ca = crowd->getAgent(a.rt_.crowd);
    const float horizon = crowd->getObstacleAvoidanceParams(ca->params.obstacleAvoidanceType)->horizTime;
    // `dvel` is the velocity the agent wanted, not the one avoidance gave it. Judging by the
    // latter would hide a collision that avoidance is already steering around.
    const Vec3 p0 = V(ca->npos), v0 = V(ca->dvel);
    for (int j = 0; j < ca->nneis; ++j) {
        const dtCrowdAgent* nb = crowd->getAgent(ca->neis[j].idx);
        Vec3 p = V(nb->npos) - p0, v = v0 - V(nb->vel);
        // Only the ground plane counts; a height difference between neighbours is ignored.
        p.y = v.y = 0;
        const float reach = ca->params.radius + nb->params.radius + 0.25f * ca->params.radius;
        float vv = Dot(v, v);
        // Time of closest approach, kept between now and the horizon. At speed 2 towards a
        // neighbour standing 3 ahead, t is 6 / 4 = 1.5 and the gap closes to 0: a threat. At 6
        // ahead t is capped at a horizon of 1.5, which leaves a gap of 3, beyond the reach of
        // 1.125 for two radii of 0.5.
        float t = vv > 1e-6f ? Clamp(Dot(p, v) / vv, 0.0f, horizon) : 0.0f;
        if ((p - v * t).SqrLength() < reach * reach) return true;
    }
    return false;
}

// Decides for each step whether avoidance sampling runs. It changes the hold counter, so an extra
// call within a step would shorten the hold.
uint8_t Navigation::Impl::SteeringFlags(NavAgent& a) {
    auto& rt = a.rt_;
    uint8_t flags = ParamsOf(a).updateFlags;
    if (!(flags & DT_CROWD_OBSTACLE_AVOIDANCE)) return flags;
    const float r = Clamp(a.Radius, 0.05f, self.settings_.MaxAgentRadius);
    // Walls are obstacles to the sampling too, which keeps an agent a radius away from them on
    // top of the radius the mesh already keeps: the last stretch to a destination at an edge
    // (a wall, a carved obstacle, the shore) would never close. Within the crowd's slow-down
    // distance of the end of its path, and with nobody close by, an agent steers straight.
    if (rt.phase == NavAgent::Phase::Moving && rt.remaining < 2 * r && rt.nearestSq > 16 * r * r)
        return flags & ~DT_CROWD_OBSTACLE_AVOIDANCE;
    // High skips the threat test and samples on every step, except on the final stretch handled
    // above.
    if (a.Avoidance == NavAvoidance::High) return flags;
    // Avoidance sampling is the costliest part of a crowd step, and only worth it with a
    // collision ahead. It stays on for a quarter of a second (at 60 steps a second) after the
    // last threat, so that an agent that has just stepped aside does not swing straight back.
    constexpr int kThreatHoldSteps = 15;
    // The call that sees the threat already uses up one of the steps, so sampling runs for 15
    // calls in all, counting that one. A new threat starts the count afresh.
    if (rt.crowd >= 0 && Threatened(a)) rt.threatHold = kThreatHoldSteps;
    if (rt.threatHold > 0) {
        --rt.threatHold;
        return flags;
    }
    return flags & ~DT_CROWD_OBSTACLE_AVOIDANCE;
}

void Navigation::Impl::SyncParams(NavAgent& a, bool force) {
    auto& rt = a.rt_;
    uint8_t flags = SteeringFlags(a);
    if (!force && rt.speed == a.Speed && rt.acceleration == a.Acceleration && rt.radius == a.Radius &&
        rt.height == a.Height && rt.avoidance == a.Avoidance && rt.flags == flags)
        return;
    if (a.Radius > self.settings_.MaxAgentRadius && rt.radius != a.Radius)
        log::Once("nav-radius:" + a.gameObject().name(), log::Level::Warning,
                  "navigation: agent \"" + a.gameObject().name() + "\" has radius " +
                      std::to_string(a.Radius) + ", above the crowd's MaxAgentRadius " +
                      std::to_string(self.settings_.MaxAgentRadius) + "; it walks with the smaller radius");
    rt.speed = a.Speed;
    rt.acceleration = a.Acceleration;
    rt.radius = a.Radius;
    rt.height = a.Height;
    rt.avoidance = a.Avoidance;
    rt.flags = flags;
    dtCrowdAgentParams p = ParamsOf(a);
    p.updateFlags = flags;
    crowd->updateAgentParameters(rt.crowd, &p);
}

void Navigation::Impl::WriteTransform(NavAgent& a, Vec3 onMesh, Vec3 vel, float dt) {
    auto& rt = a.rt_;
    Transform& t = a.transform();
    Vec3 p = onMesh + Vec3{0, a.BaseOffset, 0};
    // Skips writes that would not move the object, so an agent at rest does not keep changing its
    // transform's version.
    if (!rt.hasWritten || (p - rt.written).SqrLength() > 1e-12f) t.SetPosition(p);
    Vec3 flat{vel.x, 0, vel.z};
    // Below a speed of 0.1 the direction is mostly noise, so the agent keeps its heading.
    // Placement passes a dt of 0 and therefore does not turn it.
    if (a.UpdateRotation && dt > 0 && flat.SqrLength() > 0.01f) {
        Quat want = Quat::LookRotation(flat);
        t.SetRotation(Quat::RotateTowards(t.rotation(), want, std::max(0.0f, a.AngularSpeed) * dt));
    }
    // Position and version are taken after the write. FrameStep compares against them to tell a
    // move by other code from the service's own.
    rt.written = t.position();
    rt.writtenVersion = t.version();
    rt.hasWritten = true;
}

void Navigation::Impl::PlaceAgent(NavAgent& a, float range) {
    auto& rt = a.rt_;
    if (!baked || rt.crowd >= 0) return;
    const NavSettings& st = self.settings_;
    Vec3 at = a.transform().position() - Vec3{0, a.BaseOffset, 0};
    Vec3 on;
    if (!Nearest(at, range > 0 ? range : st.PlacementRange, on)) {
        if (!rt.warnedOffMesh) {
            rt.warnedOffMesh = true;
            log::Warning("navigation: agent \"" + a.gameObject().name() +
                         "\" is not near the walkable mesh; it waits until it is");
        }
        return;
    }
    dtCrowdAgentParams p = ParamsOf(a);
    int idx = crowd->addAgent(&on.x, &p);
    if (idx < 0 && GrowCrowd()) idx = crowd->addAgent(&on.x, &p);
    if (idx < 0) {
        log::Once("nav-crowd-full", log::Level::Error,
                  "navigation: the crowd is full (" + std::to_string(st.MaxAgents) +
                      " agents, see NavSettings.MaxAgents); later agents wait for a free place");
        return;
    }
    rt.crowd = idx;
    rt.warnedOffMesh = false;
    rt.hasWritten = false;
    SyncParams(a, true);
    WriteTransform(a, on, {}, 0);
    if (rt.hasDestination)
        RequestMove(a);
    else
        Hold(a);
}

void Navigation::Impl::RemoveFromCrowd(NavAgent& a) {
    // The crowd may already be gone; the index is cleared in any case, so no stale slot number
    // remains.
    if (a.rt_.crowd >= 0 && crowd) crowd->removeAgent(a.rt_.crowd);
    a.rt_.crowd = -1;
}

void Navigation::Impl::Hold(NavAgent& a) {
    // Standing is a request for zero velocity: it brakes at the agent's acceleration, and
    // unlike a cleared request it does not carry the last steering on.
    const float zero[3] = {0, 0, 0};
    if (a.rt_.crowd >= 0) crowd->requestMoveVelocity(a.rt_.crowd, zero);
}

void Navigation::Impl::Station(NavAgent& a) {
    // An agent that has arrived keeps the place where it stopped as its target: it steps aside
    // for those who pass and comes back, where one standing still would be a post in their way.
    if (a.rt_.crowd < 0 || a.rt_.stopped) return;
    const dtCrowdAgent* ca = crowd->getAgent(a.rt_.crowd);
    dtPolyRef here = ca->corridor.getFirstPoly();
    if (!here) return;
    float at[3];
    dtVcopy(at, ca->npos);
    // The phase stays Arrived: this is a request to the crowd alone and does not change the
    // destination that callers see.
    crowd->requestMoveTarget(a.rt_.crowd, here, at);
}

void Navigation::Impl::RequestMove(NavAgent& a) {
    auto& rt = a.rt_;
    if (rt.crowd < 0 || !rt.hasDestination) return;
    Vec3 on;
    // Projects the point originally asked for, not the earlier projection, so a mesh that has
    // grown since can bring the agent closer.
    dtPolyRef ref = Nearest(rt.requested, self.settings_.NearestSearchRange, on);
    if (!ref) {
        // The destination remains set here, so Resume or a new placement can try the same request
        // again.
        rt.phase = NavAgent::Phase::Idle;
        rt.status = NavPathStatus::None;
        Hold(a);
        return;
    }
    rt.destination = on;
    rt.offMesh = OffMesh(rt.requested, on);
    rt.phase = NavAgent::Phase::Pending;
    rt.status = NavPathStatus::None;
    // A stopped agent remains Pending without a search; Resume calls this method again and sends
    // the request.
    if (rt.stopped)
        Hold(a);
    else
        crowd->requestMoveTarget(rt.crowd, ref, &on.x);
}

bool Navigation::Impl::Retarget(NavAgent& a, Vec3 target) {
    auto& rt = a.rt_;
    Vec3 on;
    dtPolyRef ref = Nearest(target, self.settings_.NearestSearchRange, on);
    // Nothing has been changed yet, so a target with no mesh nearby leaves the agent on its
    // present course.
    if (!ref) return false;
    rt.requested = target;
    rt.hasDestination = true;
    // Chasing a moving target sets a new destination every frame. While it stays in the
    // polygon the path already ends in, only the end of the path moves; no new search.
    dtCrowdAgent* ca = crowd->getEditableAgent(rt.crowd);
    // Checking the last polygon as well rules out partial paths: these end somewhere other than
    // the target polygon and need a real search.
    if (!rt.stopped && rt.phase == NavAgent::Phase::Moving && ca->targetState == DT_CROWDAGENT_TARGET_VALID &&
        ref == ca->targetRef && ca->corridor.getLastPoly() == ref) {
        ca->corridor.moveTargetPosition(&on.x, query.get(), &filter);
        // The corridor may settle on a slightly different point, so the crowd's own target is
        // copied from it to keep the two in step.
        dtVcopy(ca->targetPos, ca->corridor.getTarget());
        rt.destination = on;
        rt.offMesh = OffMesh(target, on);
        return true;
    }
    rt.destination = on;
    rt.offMesh = OffMesh(target, on);
    // From here on a new search is needed, and AfterStep moves the phase on once the crowd reports
    // a valid path.
    rt.phase = NavAgent::Phase::Pending;
    rt.status = NavPathStatus::None;
    if (rt.stopped)
        Hold(a);
    else
        crowd->requestMoveTarget(rt.crowd, ref, &on.x);
    return true;
}

// Adds up the way through the corners the crowd has worked out. From (0, 0, 0) by (3, 0, 0) to an
// end at (3, 0, 4) that is 3 + 4 = 7.
float Navigation::Impl::AlongPath(const dtCrowdAgent& ca) const {
    Vec3 prev = V(ca.npos);
    float d = 0;
    for (int i = 0; i < ca.ncorners; ++i) {
        Vec3 c = V(&ca.cornerVerts[i * 3]);
        d += Distance(prev, c);
        prev = c;
    }
    // The crowd keeps only the next few corners. If the last one is not the path's end, the rest
    // is taken as a straight line, so a long winding route reads too short until the agent gets
    // nearer.
    if (ca.ncorners == 0 || !(ca.cornerFlags[ca.ncorners - 1] & DT_STRAIGHTPATH_END))
        d += Distance(prev, V(ca.corridor.getTarget()));
    return d;
}

void Navigation::Impl::AfterStep(NavAgent& a, float dt) {
    auto& rt = a.rt_;
    const dtCrowdAgent* ca = crowd->getAgent(rt.crowd);
    if (ca->state == DT_CROWDAGENT_STATE_INVALID) {
        RemoveFromCrowd(a);
        PlaceAgent(a, self.settings_.NearestSearchRange);
        return;
    }
    rt.velocity = V(ca->vel);
    rt.nearestSq = ca->nneis > 0 ? ca->neis[0].dist : 1e30f;
    WriteTransform(a, V(ca->npos), rt.velocity, dt);
    if (!rt.hasDestination) {
        rt.remaining = 0;
        return;
    }
    Vec3 pos = V(ca->npos);
    if (rt.phase == NavAgent::Phase::Pending && !rt.stopped) {
        if (ca->targetState == DT_CROWDAGENT_TARGET_VALID) {
            rt.phase = NavAgent::Phase::Moving;
        } else if (ca->targetState == DT_CROWDAGENT_TARGET_FAILED ||
                   ca->targetState == DT_CROWDAGENT_TARGET_NONE) {
            rt.phase = NavAgent::Phase::Idle;
            rt.status = NavPathStatus::None;
            Hold(a);
        }
    }
    const float stopAt = std::max(a.StoppingDistance, kArriveEpsilon);
    switch (rt.phase) {
        case NavAgent::Phase::Idle:
            rt.remaining = 0;
            break;
        case NavAgent::Phase::Pending:
            rt.remaining = std::numeric_limits<float>::infinity();
            break;
        case NavAgent::Phase::Moving: {
            if (ca->targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
                rt.remaining = Distance(pos, rt.destination);  // stopped on the way
                break;
            }
            rt.remaining = AlongPath(*ca);
            // While the crowd searches again (after a re-carve), the old verdict stands.
            if (ca->targetState != DT_CROWDAGENT_TARGET_VALID) break;
            bool partial = rt.offMesh || ca->corridor.getLastPoly() != ca->targetRef;
            rt.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
            if (!partial && rt.remaining <= stopAt) {
                rt.phase = NavAgent::Phase::Arrived;
                Station(a);
            }
            break;
        }
        case NavAgent::Phase::Arrived:
            rt.remaining = Distance(pos, rt.destination);
            break;
    }
}

// ============================== the frame ==============================

void Navigation::FrameStep(float dt) {
    Impl& m = *impl_;
    m.RebuildDirty();
    if (!m.baked || !(dt > 0)) return;
    // Registration changes are only made by the components' own enable and disable, never by
    // the loops below, so iterating by index over the live list is safe.
    for (size_t i = 0; i < m.agents.size(); ++i) {
        NavAgent& a = *m.agents[i];
        auto& rt = a.rt_;
        if (rt.crowd < 0) {
            m.PlaceAgent(a);
            continue;
        }
        // The mesh went from under it (an obstacle carved it away, a bridge went): back onto
        // the nearest point of the mesh, still bound where it was going. The crowd looks for
        // the mesh only a few radii around (and, in later versions of it, only for agents on
        // their way) and gives up beyond that.
        if (!m.query->isValidPolyRef(m.crowd->getAgent(rt.crowd)->corridor.getFirstPoly(), &m.filter)) {
            m.RemoveFromCrowd(a);
            m.PlaceAgent(a, settings_.NearestSearchRange);
            continue;
        }
        const Transform& t = a.transform();
        if (rt.hasWritten && t.version() != rt.writtenVersion) {
            rt.writtenVersion = t.version();
            if ((t.position() - rt.written).SqrLength() > 1e-6f) {
                // Moved by hand: the agent goes where its object was put.
                m.RemoveFromCrowd(a);
                m.PlaceAgent(a);
                continue;
            }
        }
        m.SyncParams(a, false);
    }
    m.crowd->update(dt, nullptr);
    for (size_t i = 0; i < m.agents.size(); ++i) {
        NavAgent& a = *m.agents[i];
        if (a.rt_.crowd >= 0) m.AfterStep(a, dt);
    }
}

// ============================== debug and statistics ==============================

void Navigation::CollectDebugLines(std::vector<NavDebugLine>& out, uint8_t parts) const {
    const Impl& m = *impl_;
    if (!m.baked) return;
    constexpr float kLift = 0.05f;
    const Vec3 lift{0, kLift, 0};
    if (parts & kNavDebugMesh) {
        const dtNavMesh& mesh = *m.mesh;
        const Color outline{0.1f, 0.9f, 1.0f, 1.0f}, inner{0.1f, 0.5f, 0.6f, 0.5f};
        for (int ti = 0; ti < mesh.getMaxTiles(); ++ti) {
            const dtMeshTile* tile = mesh.getTile(ti);
            if (!tile || !tile->header) continue;
            for (int pi = 0; pi < tile->header->polyCount; ++pi) {
                const dtPoly& poly = tile->polys[pi];
                if (poly.getType() != DT_POLYTYPE_GROUND) continue;
                for (int j = 0; j < poly.vertCount; ++j) {
                    unsigned short nei = poly.neis[j];
                    bool boundary = nei == 0;
                    // Inner edges are shared by two polygons of the tile: draw them once.
                    if (!boundary && !(nei & DT_EXT_LINK) && static_cast<int>(nei) - 1 < pi) continue;
                    Vec3 a = V(&tile->verts[poly.verts[j] * 3]);
                    Vec3 b = V(&tile->verts[poly.verts[(j + 1) % poly.vertCount] * 3]);
                    out.push_back({a + lift, b + lift, boundary ? outline : inner});
                }
            }
        }
    }
    if (parts & kNavDebugAgents) {
        const Color tint{1.0f, 0.85f, 0.1f, 1.0f};
        for (NavAgent* a : m.agents) {
            if (a->rt_.crowd < 0 || !a->rt_.hasDestination) continue;
            const dtCrowdAgent* ca = m.crowd->getAgent(a->rt_.crowd);
            const dtPathCorridor& c = ca->corridor;
            if (c.getPathCount() <= 0) continue;
            float corners[64 * 3];
            int n = 0;
            m.query->findStraightPath(ca->npos, c.getTarget(), c.getPath(), c.getPathCount(), corners,
                                      nullptr, nullptr, &n, 64);
            for (int i = 1; i < n; ++i)
                out.push_back({V(&corners[(i - 1) * 3]) + lift, V(&corners[i * 3]) + lift, tint});
        }
    }
    if (parts & kNavDebugObstacles) {
        const Color tint{1.0f, 0.2f, 0.2f, 1.0f};
        for (NavObstacle* o : m.obstacles) {
            if (!o->rt_.applied) continue;
            const auto& rt = o->rt_;
            Vec3 ax{std::cos(rt.yaw) * rt.half.x, 0, -std::sin(rt.yaw) * rt.half.x};
            Vec3 az{std::sin(rt.yaw) * rt.half.z, 0, std::cos(rt.yaw) * rt.half.z};
            Vec3 base{rt.center.x, rt.center.y - rt.half.y + settings_.AgentMaxClimb + kLift, rt.center.z};
            Vec3 c[4] = {base - ax - az, base + ax - az, base + ax + az, base - ax + az};
            for (int i = 0; i < 4; ++i) out.push_back({c[i], c[(i + 1) % 4], tint});
        }
    }
}

// Counts afresh on each call by walking the lists and every tile slot. Before a mesh exists only
// the component counts and the build total are filled in.
NavStats Navigation::Stats() const {
    const Impl& m = *impl_;
    NavStats s;
    s.Agents = static_cast<int>(m.agents.size());
    for (NavAgent* a : m.agents)
        if (a->rt_.crowd >= 0) ++s.AgentsOnMesh;
    for (NavObstacle* o : m.obstacles)
        if (o->rt_.applied) ++s.Obstacles;
    s.TileBuilds = m.tileBuilds;
    if (!m.mesh) return s;
    const dtNavMesh& mesh = *m.mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // Free slots have no header, so only tiles in use are counted.
        if (!tile || !tile->header) continue;
        ++s.Tiles;
        s.Polygons += tile->header->polyCount;
    }
    return s;
}

}  // namespace bh
