#pragma once
// Particle-like effects, drawn as camera-facing billboards by the windowed renderer.
//
// Billboard: one soft round sprite on its object (a glow, a marker).
// ParticleEffect: a burst or a stream of billboards. Particles are not simulated step by step:
// each one's place follows from its emission time, so the effect costs nothing per frame
// headless, and the same effect looks the same at any frame rate. Directions spread over a cone
// around the object's up axis by a fixed pattern: the effect draws no random numbers, so it never
// disturbs the game's one random source.

#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

class Billboard : public Behaviour<Billboard> {
  public:
    bh::Color Tint = bh::Color::White();
    float Size = 1;  // world units

    static constexpr auto Fields() {
        return std::tuple{Field{"Tint", &Billboard::Tint}, Field{"Size", &Billboard::Size}};
    }
};

struct Particle {
    Vec3 Position;
    float Size = 0;
    bh::Color Tint;
};

class ParticleEffect : public Behaviour<ParticleEffect> {
  public:
    bh::Color StartColor = bh::Color::White();
    float StartSize = 0.4f;   // world units; particles shrink to nothing over their life
    float StartSpeed = 4;     // world units a second
    float Lifetime = 0.8f;    // seconds each particle lives
    float Duration = 0.2f;    // seconds over which one round emits its particles
    int Count = 16;           // particles a round
    float SpreadAngle = 50;   // half-angle of the cone, degrees
    float Gravity = 9.81f;    // world units a second squared, downward
    bool Loop = false;        // emit round after round
    bool PlayOnAwake = true;  // start whenever the effect is enabled

    static constexpr auto Fields() {
        return std::tuple{Field{"StartColor", &ParticleEffect::StartColor},
                          Field{"StartSize", &ParticleEffect::StartSize},
                          Field{"StartSpeed", &ParticleEffect::StartSpeed},
                          Field{"Lifetime", &ParticleEffect::Lifetime},
                          Field{"Duration", &ParticleEffect::Duration},
                          Field{"Count", &ParticleEffect::Count},
                          Field{"SpreadAngle", &ParticleEffect::SpreadAngle},
                          Field{"Gravity", &ParticleEffect::Gravity},
                          Field{"Loop", &ParticleEffect::Loop},
                          Field{"PlayOnAwake", &ParticleEffect::PlayOnAwake}};
    }

    ParticleEffect() = default;
    ParticleEffect(const ParticleEffect& o);  // a copy does not inherit the original's round

    void Play();  // starts a round from now
    void Stop();  // no more emission; particles in the air vanish
    // Particles are in the air (or a looping effect is on).
    bool isPlaying() const;

    // The live particles at the current game time, appended to `out`.
    void Particles(std::vector<Particle>& out) const;
    // The same at a given game time (tests, and the renderer between frames).
    void ParticlesAt(double now, std::vector<Particle>& out) const;

    void OnEnable() override;
    void OnDisable() override;

  private:
    bool playing_ = false;
    double start_ = 0;
};

}  // namespace bh
