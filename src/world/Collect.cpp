#include "world/Collect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"

namespace bh {

namespace {
// Landed when the effect sits on its aim point. HUD positions are screen pixels, around 1,000,
// where a float's own rounding (a parent's placement composed back) is about 1e-4: the margin
// grows with the size of the coordinates so that an effect that arrived always lands.
bool SamePoint(Vec3 a, Vec3 b) {
    float size = std::max({std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
    float margin = 1e-5f + 4e-7f * size;
    return (a - b).SqrLength() <= margin * margin;
}
}  // namespace

void Collect::SetData(const std::string& Where, const std::string& Type, const std::string& ValueCollectType,
                      Handle<GameObject> ObjectTarget, float Timer, int ValueCollect, float ValueSpeed,
                      Color DefaultColor) {
    auto place = EnvironmentByName(Where);
    if (!place) {
        // Nothing would ever move it: do not leave it lying about.
        scene().Destroy(&gameObject());
        return;
    }
    SetData(*place, CollectKindByName(Type).value_or(CollectKind::None),
            CollectKindByName(ValueCollectType).value_or(CollectKind::None), ObjectTarget, Timer,
            ValueCollect, ValueSpeed, DefaultColor);
}

void Collect::SetData(bh::Environment Where, CollectKind Type, CollectKind ValueCollectType,
                      Handle<GameObject> ObjectTarget, float Timer, int ValueCollect, float ValueSpeed,
                      Color DefaultColor) {
    CollectValue = ValueCollect;
    CollectType = ValueCollectType;
    Target = ObjectTarget;
    Speed = ValueSpeed * 10.0f;
    Environment = Where;
    handed_ = true;
    flightAt_ = Time().Now() + (std::isfinite(Timer) && Timer > 0 ? Timer : 0.0f);
    if (Environment != bh::Environment::World) return;
    if (GameObject* w = World.Get()) w->SetActive(true);
    Types = Type;
    if (Types == CollectKind::Coins) {
        if (GameObject* c = Coins.Get()) c->SetActive(true);
    } else if (Types == CollectKind::Diamond) {
        if (GameObject* d = Diamond.Get()) {
            d->SetActive(true);
            if (auto* r = d->GetComponentInChildren<MeshRenderer>(true))
                r->GetMaterial()->Color = DefaultColor;
        }
    }
}

void Collect::Start() { game_ = FindGameServices(scene()); }

Camera* Collect::MainCamera() {
    Camera* camera = camera_.Get();
    if (!camera || !camera->isActiveAndEnabled()) camera_ = camera = Camera::Main(scene());
    return camera;
}

void Collect::Update() {
    if (!handed_ || landed_) return;
    if (!flying_) {
        if (Time().Now() + 1e-6 < flightAt_) return;
        flying_ = true;
    }
    Vec3 position = transform().position();
    if (aimed_ && SamePoint(position, EndPosition)) {
        Land();
        return;
    }
    GameObject* target = Target.Get();
    if (!target) {
        // The icon is gone: land here, so that a reward coin still pays what the store holds.
        Land();
        return;
    }
    Vec3 at = target->transform().position();
    if (Environment == bh::Environment::World) {
        Camera* camera = MainCamera();
        if (!camera) {
            Land();  // no camera to fly toward
            return;
        }
        at = camera->ScreenToWorldPoint({at.x, at.y, 10.0f});
    }
    EndPosition = at;
    aimed_ = true;
    float dt = Time().smoothDeltaTime();
    transform().SetPosition(MoveTowards(position, EndPosition, Speed * dt));
    if (Environment == bh::Environment::World && Types == CollectKind::Diamond) {
        Vec3 e = transform().localEulerAngles();
        e.y = MoveTowardsF(e.y, 360.0f, 500.0f * dt);
        transform().SetLocalEulerAngles(e);
    }
}

void Collect::Land() {
    landed_ = true;
    if (Environment == bh::Environment::Screen && CollectType == CollectKind::Coins)
        if (GameServices* game = game_.Get(scene())) game->CollectMoney(CollectValue);
    scene().Destroy(&gameObject());
}

}  // namespace bh
