// The boats: the rival's out to sea, the player's after it.
//
// Sections: orders and paint | the rival's escape | the player's chase | the hit

#include "vehicles/Boat.h"

#include "platform/core/Scene.h"
#include "platform/time/Time.h"

#include "game/CameraRequests.h"
#include "game/Commanders.h"
#include "vehicles/Missile.h"
#include "vehicles/VehicleParts.h"

namespace bh {

// ============================== orders and paint ==============================

void Boat::SetData(const EscapeOrders& Orders) {
    Captain = Orders.Competitor;
    DefaultGround = Orders.WaterGround;
    Paint();
}

// Both SetData and Hunt call this once Captain is set, since the colour and the crew's skin are
// read from it. A captain without a view or a Mesh_Material leaves the crew as the template
// dresses them.
void Boat::Paint() {
    GameObject* owner = Captain.Get();
    vehicle::Paint(Meshs, owner);
    if (Types != Type::Player || !owner) return;
    // The crew wear the player's own skin.
    auto view = ViewCommander(*owner);
    if (!view || !view->Mesh_Material) return;
    for (const Handle<MeshRenderer>& m : Boat_Soldier)
        if (MeshRenderer* r = m.Get()) r->SetSharedMaterial(*view->Mesh_Material);
}

// A boat without a Point_Steering sets out all the same, with nobody seated.
void Boat::Board() {
    if (GameObject* seat = Point_Steering.Get()) vehicle::Seat(Captain, *seat, {});
    ManageDirection();
}

// ============================== the rival's escape ==============================

void Boat::ManageDirection() {
    TargetPoint = vehicle::SetOut(scene(), DefaultGround.Get(), gameObject(), SeaHeight, FarZ);
    GoToPoint = true;
}

// ============================== the player's chase ==============================

void Boat::Hunt(Handle<GameObject> Player, Handle<GameObject> Prey) {
    Captain = Player;
    Paint();
    Target = Prey;
    FollowTarget = true;
    Transform& t = transform();
    // Lift changes the height alone, so the line below is the same with or without it: a start at
    // z 100 with ShotLine 60 fires from z 160 on.
    t.SetPosition(t.position() + Vec3{0, Lift, 0});
    ShotZ = t.position().z + ShotLine;
    SetOutAt = Time().time();
    if (CameraRequests* camera = FindCameraRequests(scene()).Get())
        StartRoutine(
            camera->Frame(CameraKind::Boat, gameObject(),
                          {.Delay = 1, .Follow = true, .Look = true, .SpeedFollow = 2, .SpeedLook = 1}));
}

// One flag rules each frame, tested in this order; with none set the boat lies still, as the
// rival's does once Explode has cleared GoToPoint.
void Boat::Update() {
    const float step = Speed * Time().deltaTime();
    GameObject& self = gameObject();
    const Vec3 here = self.transform().position();
    if (GoToPoint) {
        vehicle::SailToward(self, TargetPoint, step);
    } else if (FollowTarget) {
        if (GameObject* target = Target.Get())
            vehicle::SailFacing(self, target->transform().position(), step);
        const bool late = Time().time() - SetOutAt >= ShotGiveUp;
        // The position is read again here because the boat has just moved. A prey that is gone
        // ends the chase at once, without waiting for the line or the time limit.
        if (!Shot && (self.transform().position().z >= ShotZ || late || !Target)) {
            // Set before the routine starts: Fire clears FollowTarget only near its end, and a
            // frame run before then would launch a second missile.
            Shot = true;
            StartRoutine(Fire(0));
        }
    } else if (FollowFakePoint) {
        // The point keeps the boat's own x and y, so the course runs along z with no drift
        // sideways.
        vehicle::SailFacing(self, {here.x, here.y, FarZ}, step);
    }
}

Routine Boat::Fire(float Timer) {
    co_await Seconds(Timer);
    GameObject* point = Point_Missile.Get();
    const Vec3 at = (point ? *point : gameObject()).transform().position();
    // The bh:: is needed because the member Missile, the template, hides the type of that name.
    bh::Missile* missile = LaunchMissile(scene(), Missile, at, transform().rotation(),
                                         {.Target = Target,
                                          .Captain = Captain,
                                          .DefaultMissileLauncher = &gameObject(),
                                          .TypeTarget = "Boat"});
    if (CameraRequests* camera = FindCameraRequests(scene()).Get(); camera && missile)
        StartRoutine(camera->Frame(
            CameraKind::Missile, missile->gameObject(),
            {.Follow = true, .Look = true, .SpeedFollow = 100, .SpeedLook = 2, .Offset = Vec3{0, 15, -30}}));
    // Break away at half speed, straight out to sea.
    FollowTarget = false;
    FollowFakePoint = true;
    // This lasts, 12 becoming 6, so Fire must run once per boat; Shot sees to that.
    Speed /= 2;
}

// ============================== the hit ==============================

void Boat::Explode() {
    // A second hit finds the flag set and makes no second blast.
    if (exploded_) return;
    exploded_ = true;
    GoToPoint = false;
    vehicle::Blow(scene(), gameObject(), FX_Explode);
}

void Boat::Quit() { scene().Destroy(&gameObject()); }

}  // namespace bh
