#pragma once
// Floating texts ("+ 10", "NOT ENOUGH MONEY !"): a HUD object that rises, fades and goes away.
// The component gives a floating-text template its motion; whoever spawns a copy sets the
// words and colour right after creating it (the fade starts from the colour found at the
// copy's first step).

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

class Scene;
class GameObject;

class FloatingText : public Behaviour<FloatingText> {
  public:
    float Lifetime = 1;      // seconds from the first step to the end
    float RiseSpeed = 120;   // reference units a second, upward
    float FadeStart = 0.5f;  // fraction of the lifetime after which it fades out, linearly to nothing
    bool DestroyAtEnd = true;

    static constexpr auto Fields() {
        return std::tuple{
            Field{"Lifetime", &FloatingText::Lifetime}, Field{"RiseSpeed", &FloatingText::RiseSpeed},
            Field{"FadeStart", &FloatingText::FadeStart}, Field{"DestroyAtEnd", &FloatingText::DestroyAtEnd}};
    }

    FloatingText() = default;
    FloatingText(const FloatingText& o)
        : Behaviour<FloatingText>(o),
          Lifetime(o.Lifetime),
          RiseSpeed(o.RiseSpeed),
          FadeStart(o.FadeStart),
          DestroyAtEnd(o.DestroyAtEnd) {}

    float age() const { return static_cast<float>(age_); }
    float opacity() const { return opacity_; }  // 1 until the fade starts, 0 at the end
    bool finished() const { return finished_; }

    void Start() override;
    void Update() override;

  private:
    void ApplyOpacity();

    double age_ = 0;  // summed in doubles so a 1 s life ends on the 60th frame, not the 61st
    float opacity_ = 1;
    bool finished_ = false;
    struct Faded {
        Handle<Component> graphic;
        float baseAlpha;
    };
    std::vector<Faded> faded_;
};

struct FloatingTextDef {
    Vec2 Position{};     // local position under the parent, reference units
    Vec2 Size{400, 80};  // reference units
    int FontSize = 48;
    float Lifetime = 1;
    float RiseSpeed = 120;
    float FadeStart = 0.5f;
};

// A floating text without a template: a label under `parent` (a HUD anchor) that rises, fades
// and destroys itself.
GameObject& SpawnFloatingText(Scene& scene, GameObject& parent, std::string text, Color tint,
                              const FloatingTextDef& def = {});

}  // namespace bh
