// The autopilot's run, walking: the stick steered along a path, and standing in a thing until it is done.

#include <algorithm>
#include <cmath>
#include <iostream>

#include "autopilot/Autopilot_Pilot.h"

namespace bh::autopilot {

// ============================== walking ==============================

Vec3 Pilot::Me() {
    Character* c = player_.Get();
    return c ? c->transform().position() : Vec3{};
}

bool Pilot::PointClear(Vec3 p, const std::vector<char>& allowed) const {
    int i = TileIndexAt(p);
    if (i < 0 || !allowed[static_cast<size_t>(i)]) return false;
    const Tile& t = tiles_[static_cast<size_t>(i)];
    const float dx = p.x - t.at.x, dz = p.z - t.at.z;
    auto ok = [&](int ox, int oz) {
        int j = CellIndex(t.cx + ox, t.cz + oz);
        // Water does no harm: the land's edge holds him.
        return j < 0 ? true : allowed[static_cast<size_t>(j)] != 0;
    };
    const int sx = dx > kEdge ? 1 : dx < -kEdge ? -1 : 0;
    const int sz = dz > kEdge ? 1 : dz < -kEdge ? -1 : 0;
    if (sx && !ok(sx, 0)) return false;
    if (sz && !ok(0, sz)) return false;
    if (sx && sz && !ok(sx, sz)) return false;
    return true;
}

bool Pilot::SegmentClear(Vec3 a, Vec3 b, const std::vector<char>& allowed) const {
    const float len = PlanarDistance(a, b);
    const int n = std::max(1, static_cast<int>(std::ceil(len / 0.4f)));
    for (int i = 0; i <= n; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(n);
        if (!PointClear(a + (b - a) * f, allowed)) return false;
    }
    return true;
}

Pilot::Walk Pilot::WalkTo(Vec3 point, int goalTile, float radius) {
    const Vec3 me = Me();
    if (PlanarDistance(me, point) <= radius) {
        host_.SetStick(0, 0);
        return Walk::Arrived;
    }
    const int from = TileIndexAt(me);
    if (goalTile != pathGoal_ || time_ - pathAt_ > 0.5 || path_.empty() || path_.front() != from) {
        path_ = PathTo(from, goalTile);
        pathGoal_ = goalTile;
        pathAt_ = time_;
    }
    if (path_.empty()) {
        host_.SetStick(0, 0);
        noWay_ = "no way from " + TileName(from) + " to " + TileName(goalTile);
        noWayAt_ = time_;
        if (settings_.trace) std::cerr << "autopilot " << static_cast<int>(time_) << "s: " << noWay_ << "\n";
        return Walk::NoPath;
    }
    std::vector<char> allowed(tiles_.size(), 0);
    for (int i : path_) allowed[static_cast<size_t>(i)] = 1;
    // The furthest point of the way he can walk to in a straight line; else his own plot's middle.
    Vec3 aim = tiles_[static_cast<size_t>(path_.front())].at;
    if (SegmentClear(me, point, allowed)) {
        aim = point;
    } else {
        for (size_t k = path_.size(); k-- > 1;) {
            Vec3 c = tiles_[static_cast<size_t>(path_[k])].at;
            if (SegmentClear(me, c, allowed)) {
                aim = c;
                break;
            }
        }
    }
    // Along the walkable surface to that point: where land meets a bridge's deck the straight
    // line may run off it. The surface knows nothing of plots for sale, whose frames would sell
    // him the plot: where its way leaves the plots of his, he heads straight for the point (a
    // straight line reaches it over them) and the land's edge holds him.
    auto onHisWay = [&](Vec3 a, Vec3 b) { return SegmentClear(a, b, allowed); };
    switch (host_.SteerTo(aim, 0.05f, onHisWay)) {
        case ScenarioHost::GotoState::Moving:
            return Walk::Moving;
        case ScenarioHost::GotoState::Arrived:
            if (host_.SteerTo(point, radius, onHisWay) == ScenarioHost::GotoState::Arrived) {
                host_.SetStick(0, 0);
                return Walk::Arrived;
            }
            return Walk::Moving;
        default:
            break;
    }
    // Off the walkable surface's reach: straight at it, the land's edge holds him.
    Vec3 d{aim.x - me.x, 0, aim.z - me.z};
    const float len = std::hypot(d.x, d.z);
    if (len < 1e-4f) {
        host_.SetStick(0, 0);
        return Walk::Arrived;
    }
    host_.SetStick(d.x / len, d.z / len);
    return Walk::Moving;
}

Pilot::Walk Pilot::StandIn(Vec3 point, int tile, float radius, int measure) {
    if (stepOut_) {
        if (PlanarDistance(Me(), *stepOut_) > 0.3f && time_ - standSince_ < 2.0) {
            WalkTo(*stepOut_, tile, 0.3f);
            return Walk::Moving;
        }
        stepOut_.reset();
        standSince_ = -1;
    }
    Walk w = WalkTo(point, tile, radius);
    if (w != Walk::Arrived) {
        standSince_ = -1;
        return w;
    }
    if (standSince_ < 0 || measure != standMeasure_) {
        standSince_ = time_;
        standMeasure_ = measure;
        return w;
    }
    if (time_ - standSince_ > 1.5) {
        // Out of its trigger, on his own ground, and back.
        std::vector<char> allowed(tiles_.size(), 0);
        for (size_t i = 0; i < tiles_.size(); ++i)
            allowed[i] = static_cast<int>(i) == tile || Walkable(static_cast<int>(i), -1);
        for (Vec3 d : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}}) {
            const Vec3 out = point + d * 3.0f;
            if (PointClear(out, allowed)) {
                stepOut_ = out;
                standSince_ = time_;
                break;
            }
        }
    }
    return w;
}

}  // namespace bh::autopilot
