#include "platform/render/FollowCamera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Scene.h"

namespace bh {

GameObject* FollowCamera::FindPlayer(const Scene& scene) {
    for (GameObject* o : scene.FindGameObjectsWithTag("Player"))
        if (o->layer() == Layers::Character) return o;
    return nullptr;
}

void FollowCamera::Start() { Place(1); }

void FollowCamera::LateUpdate() {
    float dt = Time().frameDeltaTime();
    Place(Smoothing > 0 ? 1.0f - std::exp(-Smoothing * dt) : 1.0f);
}

void FollowCamera::Place(float t) {
    if (!Target) Target = FindPlayer(scene());
    GameObject* target = Target.Get();
    if (!target) return;
    Vec3 focus = target->transform().position();
    Vec3 goal = focus + Offset;
    Vec3 at = Lerp(transform().position(), goal, Clamp01(t));
    transform().SetPosition(at);
    // Along -Offset: the view keeps its angle while the position eases after the target.
    transform().SetRotation(Quat::LookRotation(Offset * -1.0f));
}

}  // namespace bh
