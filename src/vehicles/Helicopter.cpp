// The escape helicopter: down to the rival, off along +z, and its burst at the hit.

#include "vehicles/Helicopter.h"

#include <algorithm>
#include <array>

#include "platform/core/Scene.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"

#include "game/Commanders.h"
#include "game/GameServices.h"
#include "vehicles/VehicleParts.h"

namespace bh {

namespace {
void Hide(const Handle<GameObject>& o) {
    if (GameObject* g = o.Get()) g->SetActive(false);
}
// A part flies this long after the burst, the burst itself a little longer.
constexpr float kPartLife = 5;
constexpr float kBurstLife = 3;
}  // namespace

// Call this once the craft stands at its spawn, since the end point is derived from that position
// and later movement doesn't shift it.
void Helicopter::SetData(const EscapeOrders& Orders) {
    data_ = Orders;
    // FixedUpdate overwrites SpeedForward while accelerating, so the configured value is kept here
    // for Escape to restore.
    startSpeed_ = SpeedForward;
    const Vec3 spawn = transform().position();
    // Height is absolute while z is relative: spawned at z 100 with the default PointEscape, the
    // flight ends at height 30, z 700. The x is the spawn's own.
    escape_ = {spawn.x, PointEscape.y, spawn.z + PointEscape.z};
    std::vector<Handle<MeshRenderer>> meshes;
    for (const Handle<GameObject>& part : AllPart)
        if (GameObject* p = part.Get())
            for (MeshRenderer* r : p->GetComponentsInChildren<MeshRenderer>(true)) meshes.push_back(r);
    vehicle::Paint(meshes, data_.Competitor.Get());
}

// Go is tested before TakeOff, so flight takes precedence over descent; with neither set the craft
// hovers where it is.
void Helicopter::FixedUpdate() {
    if (IsExplode) return;
    const float dt = Time().fixedDeltaTime();
    Vec3 at = transform().position();
    if (Go) {
        // Climb and forward flight run in the same step. By default, rising from 2 to 30 at 8 a
        // second takes 3.5 s, well before the 600 units are covered.
        if (at.y < escape_.y) at.y = MoveTowardsF(at.y, escape_.y, SpeedUP * dt);
        if (at.z < escape_.z) {
            if (SpeedForward < MaxSpeed)
                SpeedForward = MoveTowardsF(SpeedForward, MaxSpeed, Acceleration * dt);
            at.z = MoveTowardsF(at.z, escape_.z, SpeedForward * dt);
            transform().SetPosition(at);
        } else {
            // MoveTowardsF stops exactly on escape_.z, so this branch runs on the step after
            // arrival.
            transform().SetPosition(at);
            EndOfFlight();
        }
        return;
    }
    if (!TakeOff) return;
    // A craft already at or below LandHeight skips the descent and escapes on its first step after
    // boarding.
    if (at.y > LandHeight) {
        at.y = MoveTowardsF(at.y, LandHeight, SpeedDown * dt);
        transform().SetPosition(at);
    } else {
        Escape();
    }
}

void Helicopter::Escape() {
    TakeOff = false;
    SpeedForward = startSpeed_;
    if (GameServices* game = FindGameServices(scene()).Get())
        game->ManageSound(game->SoundSource(), SoundClip::Clip_SpaceshipMove);
    // The rival is aboard: out of sight until it goes with the helicopter.
    if (GameObject* rival = data_.Competitor.Get())
        if (const auto view = ViewCommander(*rival); view && view->Model) Hide(*view->Model);
    if (EscapeServices* answers = FindEscapeServices(scene()).Get())
        answers->ManageGoToMissileLauncher(1, &gameObject(), data_);
    Go = true;
}

void Helicopter::EndOfFlight() {
    Go = false;
    if (EscapeServices* answers = FindEscapeServices(scene()).Get()) answers->QuitMissileLauncher();
    // Escape only hid the rival's model, so the rival object itself still has to be removed here.
    if (GameObject* rival = data_.Competitor.Get()) scene().Destroy(rival);
    scene().Destroy(&gameObject());
}

// Unlike EndOfFlight, this doesn't call QuitMissileLauncher: EscapeHit in Missile.cpp does so
// after calling Explode.
void Helicopter::Explode() {
    if (IsExplode) return;
    IsExplode = true;
    Go = false;
    TakeOff = false;
    const Vec3 centre = transform().position();
    Random& random = scene().Stream("Helicopter");
    static constexpr std::array kSpins{Vec3{1, 0, 0},  Vec3{-1, 0, 0}, Vec3{0, 1, 0},
                                       Vec3{0, -1, 0}, Vec3{0, 0, 1},  Vec3{0, 0, -1}};
    for (const Handle<GameObject>& h : AllPart) {
        GameObject* part = h.Get();
        if (!part) continue;
        // Detached first, so the part outlives the helicopter, which is destroyed at the end of
        // this method.
        part->transform().SetParent(nullptr);
        // A part without a collider gets a box of its mesh's size, or a unit cube if it has no
        // mesh.
        if (!part->GetComponent<Collider>()) {
            const auto* mesh = part->GetComponent<MeshRenderer>();
            part->AddComponent<BoxCollider>().SetSize(mesh ? mesh->Size : Vec3{1, 1, 1});
        }
        auto* body = part->GetComponent<Rigidbody>();
        if (!body) body = &part->AddComponent<Rigidbody>();
        // A kinematic body ignores forces, so this must precede the pushes below.
        body->SetIsKinematic(false);
        body->SetUseGravity(true);
        body->AddExplosionForce(100, centre, 0);
        body->AddForce(Vec3::Up() * 10, ForceMode::Impulse);
        body->AddForce(Vec3::Forward() * 10, ForceMode::Impulse);
        // The index must stay within 0 to 5, one for each spin axis and direction.
        body->SetAngularVelocity(kSpins[static_cast<size_t>(random.Range(0, 6))] * 10);
        scene().Destroy(part, kPartLife);
    }
    if (!FX_Explode.empty())
        if (GameObject* fx = FX_Explode.front().Get()) {
            fx->transform().SetParent(nullptr);
            fx->SetActive(true);
            scene().Destroy(fx, kBurstLife);
        }
    if (GameObject* rival = data_.Competitor.Get()) scene().Destroy(rival);
    scene().Destroy(&gameObject());
}

}  // namespace bh
