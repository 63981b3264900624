/*
 * Works out an effect's live particles directly from the time passed since Play, with no
 * per-particle state. Play stores the start time, Stop and disabling clear the playing flag, and
 * ParticlesAt recomputes every particle from those two and the public fields on each call. Editing
 * a field while the effect plays therefore also moves particles already in the air.
 */
#include "platform/render/Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/time/Time.h"

namespace bh {

// A field added to the class must be added here too, or copies silently get its default.
ParticleEffect::ParticleEffect(const ParticleEffect& o)
    : Behaviour<ParticleEffect>(o),
      StartColor(o.StartColor),
      StartSize(o.StartSize),
      StartSpeed(o.StartSpeed),
      Lifetime(o.Lifetime),
      Duration(o.Duration),
      Count(o.Count),
      SpreadAngle(o.SpreadAngle),
      Gravity(o.Gravity),
      Loop(o.Loop),
      PlayOnAwake(o.PlayOnAwake) {}

void ParticleEffect::Play() {
    playing_ = true;
    start_ = Time().Now();
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::OnEnable() {
    if (PlayOnAwake) Play();
}

void ParticleEffect::OnDisable() { Stop(); }

bool ParticleEffect::isPlaying() const {
    if (!playing_ || !isActiveAndEnabled() || Count <= 0 || !(Lifetime > 0)) return false;
    if (Loop) return true;
    // The last particle leaves just before Duration ends and lives Lifetime more: 0.2 + 0.8 = 1
    // second by default.
    return Time().Now() - start_ < std::max(0.0f, Duration) + Lifetime;
}

void ParticleEffect::Particles(std::vector<Particle>& out) const { ParticlesAt(Time().Now(), out); }

void ParticleEffect::ParticlesAt(double now, std::vector<Particle>& out) const {
    if (!playing_ || !isActiveAndEnabled() || Count <= 0 || !(Lifetime > 0)) return;
    const double elapsed = now - start_;
    if (elapsed < 0) return;
    const int count = std::min(Count, 4096);
    const double duration = std::max(0.0f, Duration);
    const double spacing = duration / count;
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    const float spread = Clamp(SpreadAngle, 0.0f, 180.0f) * kDeg2Rad;
    // Rounds that can still have particles in the air.
    double period = Loop ? std::max(duration, 1e-3) : 0;
    long firstRound = 0, lastRound = 0;
    if (Loop) {
        lastRound = static_cast<long>(std::floor(elapsed / period));
        // Skips rounds whose last particle has expired: looping with the defaults at 3.1 seconds,
        // only rounds 10 to 15 are walked.
        firstRound = std::max(0L, static_cast<long>(std::floor((elapsed - duration - Lifetime) / period)));
    }
    for (long round = firstRound; round <= lastRound; ++round) {
        for (int i = 0; i < count; ++i) {
            // By default spacing is 0.2 / 16 = 0.0125 seconds, so particle 4 of round 0 appears at
            // 0.05.
            double age = elapsed - round * period - i * spacing;
            if (age < 0 || age >= Lifetime) continue;
            // Golden-angle spiral over the cone: even coverage without random numbers.
            float k = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
            // The square root spaces particles evenly by area; without it they would crowd the
            // axis.
            float polar = spread * std::sqrt(k);
            float azimuth = static_cast<float>(i) * 2.39996323f + static_cast<float>(round) * 0.7f;
            Vec3 dir{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                     std::sin(polar) * std::sin(azimuth)};
            dir = rot * dir;
            auto a = static_cast<float>(age);
            Vec3 p = origin + dir * (StartSpeed * a) + Vec3{0, -0.5f * Gravity * a * a, 0};
            float life = a / Lifetime;
            bh::Color c = StartColor;
            c.a *= 1.0f - life * life;
            out.push_back({p, StartSize * (1.0f - 0.7f * life), c});
        }
    }
}

}  // namespace bh
