/*
 * Gives vehicles helpers that keep no state of their own: driving, steering, painting, seating a
 * captain and blowing up. A walk is split in two: Drive sends the navigation agent off and returns
 * a Trip with the target, start time and limits, which the caller stores and passes to Over until
 * that reports the end. The turning and sailing helpers do one step per call, so the caller
 * repeats them with its own step or fraction. Missing captains, components or effects mostly
 * shorten the work instead of stopping it.
 */
#include "vehicles/VehicleParts.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/Material.h"

#include "game/Commanders.h"
#include "game/GameServices.h"
#include "game/Island.h"

namespace bh::vehicle {

// The agent is enabled and resumed before it gets a destination. With no agent or target nothing
// moves, yet the Trip still carries the start time and give-up limit.
Trip Drive(NavAgent* agent, const GameObject& self, GameObject* target, float within, float now,
           float giveUp) {
    if (agent && target) {
        if (!agent->enabled()) agent->SetEnabled(true);
        agent->Resume();
        const Vec3 t = target->transform().position();
        agent->SetDestination({t.x, self.transform().position().y, t.z});
    }
    return {target, now, {.Within = within, .GiveUp = giveUp}};
}

bool Over(const Trip& trip, const GameObject& self, const NavAgent* agent, float now) {
    return Arrived(self, trip.Target.Get(), agent, trip.Started, now, trip.Check);
}

void Paint(std::span<const Handle<MeshRenderer>> meshes, const GameObject* captain) {
    if (!captain) return;
    auto view = ViewCommander(const_cast<GameObject&>(*captain));
    // Without a commander view or owner material the meshes keep the colours they have.
    const Material* owner = view ? view->OwnerMaterial() : nullptr;
    if (!owner) return;
    for (const Handle<MeshRenderer>& m : meshes)
        if (MeshRenderer* r = m.Get())
            if (Material* material = r->GetMaterial()) material->Color = owner->Color;
}

RevengeCaptain* CaptainOf(const Handle<GameObject>& captain) {
    return captain ? captain->GetComponent<RevengeCaptain>() : nullptr;
}

void SendToBunker(const VehicleOrders& data) {
    auto* runner = data.PlayerPrincipal ? data.PlayerPrincipal->GetComponent<BunkerRunner>() : nullptr;
    auto* island = data.LaunchIsland ? data.LaunchIsland->GetComponent<Island>() : nullptr;
    if (runner && island && island->Bunker) runner->ManageEscape(island->Bunker);
}

void TurnFlatToward(GameObject& part, Vec3 point, float t) {
    Transform& tr = part.transform();
    Vec3 flat = point - tr.position();
    flat.y = 0;
    if (flat.SqrLength() < 1e-8f) return;
    flat = flat.Normalized();
    // The pitch comes from the height of the forward vector: a y of 0.5 gives 30 degrees, so the
    // wanted direction is 0.87 along the flat heading and 0.5 up. The clamp matters because
    // rounding can push y just past 1, where asin returns NaN.
    const float pitch = std::asin(std::clamp(tr.forward().y, -1.0f, 1.0f));
    const Vec3 want = flat * std::cos(pitch) + Vec3::Up() * std::sin(pitch);
    tr.SetRotation(Quat::Slerp(tr.rotation(), Quat::LookRotation(want), Clamp01(t)));
}

Vec3 SetOut(Scene& scene, const GameObject* ground, const GameObject& self, float height, float FarZ) {
    if (GameServices* game = FindGameServices(scene).Get())
        game->ManageSound(game->SoundSource(), SoundClip::Clip_SpaceshipMove);
    float x = self.transform().position().x;
    if (ground) {
        const auto* island = const_cast<GameObject*>(ground)->GetComponentInParent<Island>();
        x = (island ? island->gameObject() : *ground).transform().position().x;
    }
    return {x, height, FarZ};
}

namespace {
void Face(Transform& tr, Vec3 point) {
    Vec3 flat = point - tr.position();
    flat.y = 0;
    if (flat.SqrLength() > 1e-8f) tr.SetRotation(Quat::LookRotation(flat.Normalized()));
}
}  // namespace

void SailToward(GameObject& craft, Vec3 point, float step) {
    Transform& tr = craft.transform();
    Face(tr, point);
    tr.SetPosition(MoveTowards(tr.position(), point, step));
}

void SailFacing(GameObject& craft, Vec3 point, float step) {
    Transform& tr = craft.transform();
    Face(tr, point);
    // Once Face has levelled the nose, this step keeps the craft's height, unlike SailToward. The
    // step is not capped at the point, so the craft can pass it.
    tr.SetPosition(tr.position() + tr.forward() * step);
}

void Seat(const Handle<GameObject>& captain, GameObject& seat, Vec3 at) {
    GameObject* o = captain.Get();
    if (!o) return;
    if (RevengeCaptain* rider = o->GetComponent<RevengeCaptain>())
        rider->Ride(&seat, true);
    else
        o->transform().SetParent(&seat);
    // Local placement has to follow the change of parent, since it is measured from the seat.
    o->transform().SetLocalPosition(at);
    o->transform().SetLocalRotation(Quat::Identity());
}

void Blow(Scene& scene, GameObject& craft, const Handle<GameObject>& effect) {
    if (GameObject* fx = effect.Get()) {
        GameObject& blast = scene.Instantiate(*fx, craft.transform().position(), Quat::Identity());
        // The blast is an object of its own, not a child of the craft, so it outlasts the craft by
        // 0.9 s.
        scene.Destroy(&blast, 1.0f);
    }
    scene.Destroy(&craft, 0.1f);
}

float FlatAim(const GameObject& part, Vec3 point) {
    Vec3 f = part.transform().forward();
    Vec3 d = point - part.transform().position();
    f.y = d.y = 0;
    if (f.SqrLength() < 1e-8f || d.SqrLength() < 1e-8f) return 1;  // straight up or on the spot
    return Dot(f.Normalized(), d.Normalized());
}

}  // namespace bh::vehicle
