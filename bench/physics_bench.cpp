// One physics scene run two ways in the same process: through our physics layer (components,
// transform sync both ways, trigger and contact events delivered to components) and through
// bare Bullet calls doing the same work by hand. Steps of the two alternate in rounds, so both
// see the same machine load; the figures are medians of single fixed steps of 1/50 s.
//
// The scene: 400 dynamic boxes resting on a floor and kept awake, and 400 kinematic capsules
// walking through a 10 x 10 grid of trigger volumes, every enter and leave delivered to a
// component on both sides.
//
// Usage: bench_physics [rounds] [steps per round]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace bh;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 50.0f;
constexpr int kBoxSide = 20;      // 20 x 20 boxes
constexpr int kTriggerSide = 10;  // 10 x 10 volumes
constexpr int kLanes = 20;        // capsules walk in 20 lanes of 20
constexpr int kPerLane = 20;
// The volumes are 2 wide, so centres 4 apart leave gaps of 2 and a walker is out of one volume
// before it enters the next.
constexpr float kTriggerSpacing = 4.0f;
constexpr float kWalkSpeed = 2.0f;
constexpr float kFieldStart = 10.0f;  // the trigger field spans x in [10, 50)
constexpr float kFieldLength = kTriggerSide * kTriggerSpacing;

// A box of side 1 with its centre at 0.5 rests exactly on the floor's top at height 0. Box 0 is at
// (-50, 0.5, -15) and box 399 at (-21.5, 0.5, 13.5), well clear of the trigger field that starts
// at x = 10.
Vec3 BoxPosition(int i) { return {-50.0f + (i % kBoxSide) * 1.5f, 0.5f, -15.0f + (i / kBoxSide) * 1.5f}; }
// Volume 0 is centred at (12, 1, -18) and volume 99 at (48, 1, 18). Row k spans z from -19 + 4k to
// -17 + 4k, and the walkers' lanes 2k and 2k + 1 run along exactly those two faces, so every lane
// passes through a row.
Vec3 TriggerPosition(int i) {
    return {kFieldStart + 2 + (i % kTriggerSide) * kTriggerSpacing, 1,
            -18 + (i / kTriggerSide) * kTriggerSpacing};
}
// Capsule i at step n: along its lane, wrapping at the end of the field.
Vec3 CapsulePosition(int i, long step) {
    int lane = i / kPerLane, slot = i % kPerLane;
    // Twenty slots 2 apart fill the 40 of the field, so the spacing holds across the wrap; the
    // 0.37 per lane keeps the lanes from entering volumes in lockstep. A step advances 0.04, so a
    // lap takes 1,000 steps. Each of 400 walkers then passes 10 volumes, with an enter and a leave
    // counted on two sides: 16,000 events, or 16 a step.
    float x = slot * 2.0f + lane * 0.37f + kWalkSpeed * kDt * static_cast<float>(step);
    // The wrap falls in open ground: the last volume ends at x = 49 and the first begins at 11, so
    // a walker of radius 0.4 is inside neither when it jumps back.
    x = std::fmod(x, kFieldLength);
    return {kFieldStart + x, 1, -19 + lane * 2.0f};
}

// ---- our layer ----

struct Counter : Behaviour<Counter> {
    // Must be set before the first step, since the handlers write through it unchecked. All
    // counters of a scene share the one total in LayerScene.
    long* events = nullptr;
    void OnTriggerEnter(Collider&) override { ++*events; }
    void OnTriggerExit(Collider&) override { ++*events; }
};

// The counters hold the address of `events` and `capsules` points at transforms inside `scene`, so
// an object of this type has to stay where it was built. `scene` is declared before `world`
// because the world is obtained from it.
struct LayerScene {
    Scene scene;
    PhysicsWorld& world = PhysicsWorld::Of(scene);
    std::vector<Transform*> capsules;
    long events = 0;
    long step = 0;

    LayerScene() {
        GameObject& floor = scene.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().Size = {200, 1, 200};
        for (int i = 0; i < kBoxSide * kBoxSide; ++i) {
            GameObject& o = scene.CreateObject("Box");
            o.transform().SetPosition(BoxPosition(i));
            auto& rb = o.AddComponent<Rigidbody>();
            // Boxes at rest would otherwise fall asleep and drop out of the solver's work; the
            // bare scene does the same with DISABLE_DEACTIVATION.
            rb.CanSleep = false;
            o.AddComponent<BoxCollider>();
        }
        for (int i = 0; i < kTriggerSide * kTriggerSide; ++i) {
            GameObject& o = scene.CreateObject("Volume");
            o.transform().SetPosition(TriggerPosition(i));
            auto& box = o.AddComponent<BoxCollider>();
            box.Size = {2, 2, 2};
            box.IsTrigger = true;
            o.AddComponent<Counter>().events = &events;
        }
        for (int i = 0; i < kLanes * kPerLane; ++i) {
            GameObject& o = scene.CreateObject("Walker");
            o.transform().SetPosition(CapsulePosition(i, 0));
            o.AddComponent<Rigidbody>().IsKinematic = true;
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.Radius = 0.4f;
            capsule.Height = 1.8f;
            o.AddComponent<Counter>().events = &events;
            capsules.push_back(&o.transform());
        }
    }
    // The walkers are moved before the physics step, so the cost of carrying their new transforms
    // into the physics world is part of the measured time. The constructor placed them at step 0,
    // so the first call moves them to step 1.
    void Step() {
        ++step;
        for (size_t i = 0; i < capsules.size(); ++i)
            capsules[i]->SetPosition(CapsulePosition(static_cast<int>(i), step));
        world.FixedStep(kDt);
    }
};

// ---- bare Bullet ----

// What a component does with an event, behind a virtual call as in the layer.
struct Sink {
    virtual ~Sink() = default;
    virtual void Event() = 0;
};
struct CountingSink : Sink {
    long* events = nullptr;
    void Event() override { ++*events; }
};

// The overlap test our layer uses for convex trigger pairs (a GJK distance, no manifold), for
// the variant of the bare scene that measures only the layer's own overhead.
struct TriggerPair {
    const btCollisionObject* a;
    const btCollisionObject* b;
};
// Bullet's near callback is a plain function pointer with no user data, so the list to fill is
// passed through this global. BareScene::Step points it at its own list before every simulation
// step, because several scenes take turns.
std::vector<TriggerPair>* gOverlaps = nullptr;

// Replaces the dispatcher's handling of each broadphase pair. Solid pairs go on to Bullet's
// default and get contact manifolds; a pair with a trigger gets only a distance test and lands in
// `gOverlaps`, so the manifold loop in BareScene::Step finds nothing for it.
void OverlapNearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (o0->hasContactResponse() && o1->hasContactResponse()) {
        btCollisionDispatcher::defaultNearCallback(pair, d, info);
        return;
    }
    // The default callback makes this check itself, so only the trigger path has to ask.
    if (!d.needsCollision(o0, o1)) return;
    // The casts are unchecked: they hold because the only shapes in trigger pairs here are boxes
    // and capsules. A compound or mesh shape would need another path.
    auto* c0 = static_cast<const btConvexShape*>(o0->getCollisionShape());
    auto* c1 = static_cast<const btConvexShape*>(o1->getCollisionShape());
    btGjkEpaSolver2::sResults r;
    btVector3 guess = o1->getWorldTransform().getOrigin() - o0->getWorldTransform().getOrigin();
    bool separated =
        btGjkEpaSolver2::Distance(c0, o0->getWorldTransform(), c1, o1->getWorldTransform(), guess, r);
    // The distance is taken between the shapes without their margins, so they touch once it falls
    // below the sum of both margins. A false return means either that these cores overlap or that
    // the solver failed, and only the first counts as an overlap.
    if (!separated ? r.status == btGjkEpaSolver2::sResults::Penetrating
                   : r.distance < c0->getMargin() + c1->getMargin())
        gOverlaps->push_back({o0, o1});
}

struct BareScene {
    // Collision groups, also used as masks; a pair is kept only if each side's mask admits the
    // other's group. Boxes meet boxes and the floor, walkers meet volumes and nothing else. A
    // walker against the floor fails, as the floor's mask holds only kBoxes.
    enum : int { kBoxes = 1, kStatic = 2, kWalkers = 4, kVolumes = 8 };
    bool distanceTriggers;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Holds pointers to the four members above, so it must be declared after them and thereby
    // destroyed before them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(100, 0.5f, 100)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape volumeShape{btVector3(1, 1, 1)};
    // Bullet takes the height of the cylindrical part only: the layer's full height of 1.8 less
    // two caps of 0.4 gives 1.0.
    btCapsuleShape capsuleShape{0.4f, 1.0f};
    btCollisionObject floor;
    std::vector<btRigidBody*> boxes, walkers;
    std::vector<btCollisionObject*> volumes;
    std::vector<CountingSink> sinks;  // one per volume, then one per walker
    std::vector<btTransform> poses;   // the boxes' poses read back each step
    // Pairs overlapping after the last step and in the current one, each packed into a single key
    // by Step.
    std::unordered_set<uint64_t> inside, now;
    std::vector<TriggerPair> overlaps;
    long events = 0;
    long step = 0;

    explicit BareScene(bool withDistanceTriggers) : distanceTriggers(withDistanceTriggers) {
        if (distanceTriggers) dispatcher.setNearCallback(&OverlapNearCallback);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Only active objects get their bounds refreshed each step. The floor and the volumes
        // sleep and never move, so the bounds from when they were added stay right; the walkers
        // must be kept active or their bounds would lag behind them.
        world.setForceUpdateAllAabbs(false);
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        floor.setFriction(0.6f);
        floor.setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(&floor, kStatic, kBoxes);
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (int i = 0; i < kBoxSide * kBoxSide; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape, inertia);
            info.m_friction = 0.6f;
            auto* b = new btRigidBody(info);
            Vec3 p = BoxPosition(i);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            b->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(b, kBoxes, kBoxes | kStatic);
            boxes.push_back(b);
        }
        // Sized once: 100 volumes at 0 to 99, then 400 walkers at 100 to 499. Each object's user
        // index is its place here, and Step uses it unchecked, so both must change together.
        sinks.resize(kTriggerSide * kTriggerSide + kLanes * kPerLane);
        for (auto& s : sinks) s.events = &events;
        for (int i = 0; i < kTriggerSide * kTriggerSide; ++i) {
            auto* v = new btCollisionObject();
            v->setCollisionShape(&volumeShape);
            Vec3 p = TriggerPosition(i);
            v->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // The missing contact response is also how the near callback and Step tell a trigger
            // pair from a solid one.
            v->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
            v->setActivationState(ISLAND_SLEEPING);
            v->setUserIndex(i);
            world.addCollisionObject(v, kVolumes, kWalkers);
            volumes.push_back(v);
        }
        for (int i = 0; i < kLanes * kPerLane; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &capsuleShape, btVector3(0, 0, 0));
            auto* w = new btRigidBody(info);
            // A body of mass 0 is made static by its constructor; that flag is swapped for the
            // kinematic one since Step moves it.
            w->setCollisionFlags((w->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
            w->setActivationState(DISABLE_DEACTIVATION);
            Vec3 p = CapsulePosition(i, 0);
            w->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            w->setUserIndex(kTriggerSide * kTriggerSide + i);
            world.addRigidBody(w, kWalkers, kVolumes);
            walkers.push_back(w);
        }
        poses.resize(boxes.size());
    }
    // Each object leaves the world before it is freed. The shapes are declared after the world and
    // so are destroyed before it, which is why nothing may still be registered when this body
    // ends.
    ~BareScene() {
        for (auto* w : walkers) world.removeRigidBody(w), delete w;
        for (auto* v : volumes) world.removeCollisionObject(v), delete v;
        for (auto* b : boxes) world.removeRigidBody(b), delete b;
        world.removeCollisionObject(&floor);
    }
    void Step() {
        ++step;
        for (size_t i = 0; i < walkers.size(); ++i) {
            Vec3 p = CapsulePosition(static_cast<int>(i), step);
            walkers[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        overlaps.clear();
        gOverlaps = &overlaps;
        // With 0 substeps Bullet advances by exactly the time given, once. Its accumulator, which
        // could round to no step or to two, is bypassed.
        world.stepSimulation(kDt, 0, kDt);
        // Stands in for the layer's writing of simulated poses back to transforms.
        for (size_t i = 0; i < boxes.size(); ++i) poses[i] = boxes[i]->getWorldTransform();
        // Overlaps from the manifolds (or the distance tests), then enters and leaves by
        // difference with the last step.
        now.clear();
        auto overlap = [&](const btCollisionObject* a, const btCollisionObject* b) {
            uint32_t x = static_cast<uint32_t>(a->getUserIndex()),
                     y = static_cast<uint32_t>(b->getUserIndex());
            // The smaller index goes in the upper half, so a pair has one key whichever object
            // comes first: volume 7 and walker index 112 give 7 << 32 | 112. Newness is judged
            // against `inside`, so a pair should be reported once per step or its enter would
            // count twice.
            uint64_t key = x < y ? (uint64_t(x) << 32) | y : (uint64_t(y) << 32) | x;
            now.insert(key);
            if (!inside.count(key)) {
                sinks[x].Event();
                sinks[y].Event();
            }
        };
        // Both loops run in either variant, but only one yields trigger pairs: this list stays
        // empty with the default callback.
        for (const TriggerPair& p : overlaps) overlap(p.a, p.b);
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            if (a->hasContactResponse() && b->hasContactResponse()) continue;
            bool touching = false;
            // A manifold can keep points that are still slightly apart; only a negative distance
            // is a real overlap.
            for (int k = 0; k < m->getNumContacts(); ++k) touching |= m->getContactPoint(k).getDistance() < 0;
            if (touching) overlap(a, b);
        }
        for (uint64_t key : inside)
            if (!now.count(key)) {
                sinks[key >> 32].Event();
                sinks[key & 0xffffffffu].Event();
            }
        // The old set ends up in `now` and is cleared at the start of the next step, so neither
        // set is copied.
        inside.swap(now);
    }
};

// Takes a copy to sort, and needs at least one value. For an even count it returns the upper of
// the two middle values: index 25 of 50.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// Rounds the index down, without interpolating: for 1,000 values and p = 0.9, 899.1 becomes 899,
// the 900th smallest. The input must not be empty.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

template <class S>
void Time(S& s, int steps, std::vector<double>& out) {
    for (int i = 0; i < steps; ++i) {
        auto t0 = Clock::now();
        s.Step();
        // The clock is read before the value is appended, so growth of the vector is not timed.
        out.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    int steps = argc > 2 ? std::atoi(argv[2]) : 50;
    // atoi gives 0 for text that is not a number, so that ends here too. Positive counts also
    // guarantee that Median and Percentile never see an empty list.
    if (rounds <= 0 || steps <= 0) {
        std::fprintf(stderr, "usage: bench_physics [rounds] [steps per round]\n");
        return 2;
    }
    LayerScene layer;
    BareScene bare(false);
    BareScene bareDistance(true);
    // Let the boxes settle and the walkers spread over the field before measuring.
    for (int i = 0; i < 100; ++i) {
        layer.Step();
        bare.Step();
        bareDistance.Step();
    }
    // Events from the warm-up are subtracted later, leaving only those of the measured steps.
    long events0[3] = {layer.events, bare.events, bareDistance.events};
    std::vector<double> times[3], ratios, overheads;
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> a, b, c;
        Time(layer, steps, a);
        Time(bare, steps, b);
        Time(bareDistance, steps, c);
        // The two medians come from neighbouring stretches of time, so a slow spell of the machine
        // mostly cancels out of the ratio.
        ratios.push_back(Median(a) / Median(b));
        overheads.push_back(Median(a) / Median(c));
        times[0].insert(times[0].end(), a.begin(), a.end());
        times[1].insert(times[1].end(), b.begin(), b.end());
        times[2].insert(times[2].end(), c.begin(), c.end());
    }
    long events[3] = {layer.events, bare.events, bareDistance.events};
    const char* names[3] = {"our layer", "bare Bullet", "bare Bullet, GJK triggers"};
    // The default 20 x 50 steps make one full lap of the walkers, so events per step should come
    // out near 16 for the bare scenes; a differing count means the variants are not doing the same
    // work.
    double measured = double(rounds) * steps;
    std::printf(
        "physics scene: 400 awake boxes, 400 kinematic capsules, 100 trigger volumes; %d rounds x %d steps\n",
        rounds, steps);
    for (int k = 0; k < 3; ++k)
        std::printf("  %-26s median %.3f ms   p90 %.3f ms   events/step %.1f\n", names[k], Median(times[k]),
                    Percentile(times[k], 0.9), double(events[k] - events0[k]) / measured);
    std::printf("  our layer / bare Bullet:               %.3f (median of per-round ratios %.3f)\n",
                Median(times[0]) / Median(times[1]), Median(ratios));
    std::printf("  our layer / bare with the same trigger test: %.3f (median of per-round ratios %.3f)\n",
                Median(times[0]) / Median(times[2]), Median(overheads));
    std::printf("  tracked pairs in the layer: %d\n", layer.world.TouchingPairCount());
    return 0;
}
