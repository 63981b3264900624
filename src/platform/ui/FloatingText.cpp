/*
 * Raises a HUD object and fades the texts and images in it over a set lifetime. Start records the
 * alpha each graphic begins with; each Update then moves the object, works out one opacity from
 * the age and has ApplyOpacity scale the recorded alphas by it. SpawnFloatingText builds such an
 * object from a definition.
 */
#include "platform/ui/FloatingText.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace bh {

void FloatingText::Start() {
    faded_.clear();
    for (Text* t : gameObject().GetComponentsInChildren<Text>(true)) faded_.push_back({t, t->Tint.a});
    for (Image* i : gameObject().GetComponentsInChildren<Image>(true)) faded_.push_back({i, i->Tint.a});
}

void FloatingText::ApplyOpacity() {
    // Scaling the recorded alpha, not the current one, keeps the fade from compounding frame after
    // frame. A null pointer fails both casts and is skipped.
    for (const Faded& f : faded_) {
        Component* c = f.graphic.Get();
        if (auto* t = dynamic_cast<Text*>(c))
            t->Tint.a = f.baseAlpha * opacity_;
        else if (auto* i = dynamic_cast<Image*>(c))
            i->Tint.a = f.baseAlpha * opacity_;
    }
}

void FloatingText::Update() {
    if (finished_) return;
    float dt = Time().deltaTime();
    age_ += dt;
    Vec3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, p.y + RiseSpeed * dt, p.z});

    // A lifetime that is infinite or NaN counts as 0, so the text ends on its first update.
    double life = std::isfinite(Lifetime) ? Lifetime : 0.0;
    double fadeFrom = Clamp01(FadeStart) * life;
    // Testing the end first also keeps the division below away from zero when FadeStart is 1. With
    // a life of 1 and FadeStart 0.5, age 0.75 gives opacity 0.5.
    if (age_ >= life - 1e-6) {
        opacity_ = 0;
        finished_ = true;
    } else if (age_ > fadeFrom) {
        opacity_ = Clamp01(static_cast<float>(1.0 - (age_ - fadeFrom) / (life - fadeFrom)));
    }
    ApplyOpacity();
    if (finished_ && DestroyAtEnd) scene().Destroy(&gameObject());
}

GameObject& SpawnFloatingText(Scene& scene, GameObject& parent, std::string text, Color tint,
                              const FloatingTextDef& def) {
    GameObject& o = scene.CreateObject("FloatingText", &parent);
    o.AddComponent<RectTransform>(Vec2{0.5f, 0.5f}, def.Position, def.Size);
    auto& label = o.AddComponent<Text>();
    label.Value = std::move(text);
    label.Tint = tint;
    label.FontSize = def.FontSize;
    auto& motion = o.AddComponent<FloatingText>();
    motion.Lifetime = def.Lifetime;
    motion.RiseSpeed = def.RiseSpeed;
    motion.FadeStart = def.FadeStart;
    return o;
}

}  // namespace bh
