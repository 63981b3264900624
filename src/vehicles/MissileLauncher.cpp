// The player's missile launcher: the drive, the rack, the one shot.

#include "vehicles/MissileLauncher.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/time/Time.h"

#include "vehicles/Missile.h"
#include "vehicles/VehicleParts.h"

namespace bh {

namespace {
// An angle in -180..180.
float Wrapped(float degrees) {
    // fmod keeps the sign of its input, so a lies strictly between -360 and 360 and one correction
    // is enough: 350 gives -10, and -180 gives 180.
    float a = std::fmod(degrees, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}
// The rack counts as in its pose within this many degrees.
constexpr float kRackDone = 1;
}  // namespace

// Wraps both the start and the difference, so 350 and -10 count as the same angle. From 350 toward
// 60 with Step 2, c is -10, d is 70 and the result is -8. A difference no larger than Step is
// taken whole, so the rack lands on Target instead of swinging past it.
float MissileLauncher::TurnRack(float Current, float Target, float Step) {
    const float c = Wrapped(Current);
    const float d = Wrapped(Target - c);
    return Wrapped(c + (std::fabs(d) <= Step ? d : std::copysign(Step, d)));
}

void MissileLauncher::SetData(Handle<GameObject> Helicopter, Handle<GameObject> Player,
                              Handle<GameObject> Point) {
    HelicopterTarget = Helicopter;
    Captain = Player;
    PointLauncher = Point;
    vehicle::Paint(Mesh, Captain.Get());
    if (GameObject* p = Point.Get()) {
        Vec3 to = p->transform().position() - transform().position();
        to.y = 0;
        // A point straight above or below leaves no flat direction to face, so the launcher keeps
        // the rotation it was made with.
        if (to.Length() > 1e-3f) transform().SetRotation(Quat::LookRotation(to.Normalized()));
    }
    // The GiveUp limit of the drive counts from here.
    started_ = Time().time();
    GoToDirection = true;
}

void MissileLauncher::FireTheMissile() {
    GoToDirection = false;
    // After the one shot this leaves the rack idle, so a repeated call cannot fire again.
    Open_MissileCarrier = shots_ == 0;
}

void MissileLauncher::FixedUpdate() {
    const float dt = Time().fixedDeltaTime();
    if (GoToDirection) {
        GameObject* point = PointLauncher.Get();
        if (Arrived(gameObject(), point, nullptr, started_, Time().time(),
                    {.Within = 0.1f, .GiveUp = GiveUp})) {
            GoToDirection = false;
            Open_MissileCarrier = true;
            return;
        }
        const Vec3 here = transform().position();
        const Vec3 there = point->transform().position();
        // Takes the point's x and z but keeps its own height.
        transform().SetPosition(MoveTowards(here, {there.x, here.y, there.z}, Speed * dt));
        return;
    }
    if (!Open_MissileCarrier) return;
    GameObject* rack = MissileCarrier.Get();
    GameObject* pose = PositionMissileCarrier.Get();
    // Without a marker the firing pose is an x angle of 0.
    const float target = pose ? pose->transform().localEulerAngles().x : 0;
    // No rack to turn: it fires at once.
    const float current = rack ? rack->transform().localEulerAngles().x : target;
    if (!rack || std::fabs(Wrapped(target - current)) <= kRackDone) {
        Fire();
        return;
    }
    rack->transform().SetLocalEulerAngles({TurnRack(current, target, RackSpeed * dt), 0, 0});
}

void MissileLauncher::Fire() {
    Open_MissileCarrier = false;
    if (shots_ > 0) return;
    ++shots_;
    // Closes the last degree that kRackDone tolerates. It comes before the launch point is read,
    // so a point parented to the rack is already in its final pose.
    if (GameObject* rack = MissileCarrier.Get(); rack && PositionMissileCarrier)
        rack->transform().SetLocalRotation(PositionMissileCarrier->transform().localRotation());
    GameObject* from = nullptr;
    if (!MissilesPoint.empty())
        from = MissilesPoint[static_cast<size_t>(scene()
                                                     .Stream("MissileLauncher")
                                                     .Range(0, static_cast<int>(MissilesPoint.size())))]
                   .Get();
    // An empty list and an empty slot both end here: the missile leaves from the launcher itself.
    if (!from) from = &gameObject();
    // The missile leaves along its launch point: up the raised rack.
    LaunchMissile(scene(), Missile, from->transform().position(), from->transform().rotation(),
                  {.Target = HelicopterTarget, .Captain = Captain, .DefaultMissileLauncher = &gameObject()});
    if (auto* am = gameObject().GetComponent<Animator>()) am->SetTrigger("Shot");
}

}  // namespace bh
