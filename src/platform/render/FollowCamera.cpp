#include "platform/render/FollowCamera.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/PlayerFinder.h"
#include "platform/core/Scene.h"

namespace bh {

void FollowCamera::Start() { Place(1); }

void FollowCamera::LateUpdate() {
    float dt = Time().frameDeltaTime();
    Place(Smoothing > 0 ? 1.0f - std::exp(-Smoothing * dt) : 1.0f);
}

GameObject* FollowCamera::CameraFollows() const {
    if (Target) return Target.Get();
    auto* finder = scene().FindService<PlayerFinder>();
    return finder ? finder->Find(scene()) : nullptr;
}

void FollowCamera::Place(float t) {
    if (!Target)
        if (auto* finder = scene().FindService<PlayerFinder>()) {
            Target = finder->Find(scene());
            t = 1;  // a new target: jump to it rather than sweep across the level
        }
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
