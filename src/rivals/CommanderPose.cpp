#include "rivals/CommanderPose.h"

#include <cmath>

#include "platform/anim/Animator.h"

namespace bh {

void CommanderPose::Start() {
    am_ = gameObject().GetComponent<Animator>();
    if (GameObject* f = Figure.Get()) figureY_ = f->transform().localPosition().y;
}

void CommanderPose::Update() {
    Animator* am = am_.Get();
    if (!am) return;
    float bob = 0;
    float swing = 0;  // degrees about the hammer's x axis, 0 held upright
    if (am->IsInState("Run")) {
        bob = 0.12f * std::abs(std::sin(Time().time() * 12.0f));
    } else if (am->IsInState("Rock")) {
        // Raised, then down on the stone at the impact, then back up.
        float t = am->CurrentNormalizedTime();
        swing = t < 0.5f ? -60.0f + 160.0f * (t / 0.5f) : 100.0f - 160.0f * ((t - 0.5f) / 0.5f);
    } else if (am->IsInState("Build")) {
        swing = 70.0f * std::abs(std::sin(Time().time() * 9.4f));
    }
    if (GameObject* f = Figure.Get()) {
        Vec3 p = f->transform().localPosition();
        f->transform().SetLocalPosition({p.x, figureY_ + bob, p.z});
    }
    if (GameObject* h = Hammer.Get()) h->transform().SetLocalRotation(Quat::Euler(swing, 0, 0));
}

}  // namespace bh
