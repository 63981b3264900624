// Makes the game's sound clips and HUD pictures from nothing but arithmetic, once; the results
// are committed under content/sounds and content/sprites.
//
//   build/default/bh_make_content content
//
// Each clip is a few lines of synthesis (tones, filtered noise, envelopes) at 22,050 Hz mono,
// 16-bit. The noise comes from a fixed generator, so running the tool again makes the same files.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/audio/Wav.h"
#include "platform/render/Texture.h"

#include "game/SoundClips.h"

namespace {

using bh::Color;
// Samples per second. Render gives this rate to each clip and also divides the sample index by it
// to get seconds, so raising it makes longer arrays without changing pitch or tempo.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

// A generator whose whole state is one 32-bit word with a fixed start. Each Rumble below holds one
// of its own, so adding or reordering noisy clips does not disturb the noise in the others.
struct Noise {
    uint32_t state = 0x12345678u;
    double Next() {  // -1..1
        // Unsigned arithmetic wraps at 2^32, and that wrap is the generator's modulus. With an odd
        // increment and a multiplier one above a multiple of 4, the state passes through all 2^32
        // values before it repeats.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so the bottom eight are dropped. The
        // remaining 24 bits run from 0 to 16777215; divided by 2^23 and lowered by 1, they give -1
        // up to just under 1.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// A clip as a function of time, with a short fade at both ends so nothing clicks.
bh::WavClip Render(double seconds, const std::function<double(double)>& f) {
    // `f` is called exactly once per sample, in rising order of time. The noisy clips rely on
    // this, since their functions advance a generator and a filter on each call; sampling out of
    // order or twice would change their sound.
    bh::WavClip c;
    c.SampleRate = kRate;
    c.Channels = 1;
    // The cast drops a partial sample: 0.35 s at 22,050 Hz is 7717.5, so 7717 samples are made.
    const auto n = static_cast<size_t>(seconds * kRate);
    c.Samples.resize(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        // The smallest of three ramps wins: a rise over the first 4 ms (about 88 samples), a fall
        // over the last 10 ms (about 220), and 1 between them. At t = 0.002 the factor is 0.5, and
        // the very first sample is 0.
        double edge = std::min({1.0, t / 0.004, (seconds - t) / 0.01});
        // Several clips add up to more than full scale, for example noise with a gain of 2.2.
        // Clamping flattens those peaks; without it the conversion to 16 bits below could go out
        // of range.
        double v = std::clamp(f(t) * edge, -1.0, 1.0);
        // Full scale maps to 32000 rather than 32767, so even a clamped peak stays a little inside
        // the 16-bit range.
        c.Samples[i] = static_cast<int16_t>(std::lround(v * 32000));
    }
    return c;
}

// Loudness of one hit: a straight rise from 0 to 1 over `attack` seconds, then an exponential fall
// that reaches about 37% after each further `decay` seconds. Both branches give 1 where they meet,
// so there is no step. Before the hit it returns 0, which lets callers place a hit at time `at` by
// writing Env(t - at, ...).
double Env(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}
double Sine(double t, double hz) { return std::sin(kTau * hz * t); }
// The first three odd harmonics of a square wave at their proper strengths, which gives a brassy
// tone. Stopping at the fifth keeps the highest note that uses it, 784 Hz, at 3920 Hz, well below
// the 11,025 Hz that this sample rate can carry.
double Square(double t, double hz) { return Sine(t, hz) + Sine(t, 3 * hz) / 3 + Sine(t, 5 * hz) / 5; }

// One-pole low-pass noise: `smooth` near 1 is darker.
struct Rumble {
    Noise noise;
    double y = 0;
    // The two weights add up to 1, so for `smooth` from 0 to 1 the result stays within -1..1. A
    // higher `smooth` also makes the noise quieter, because fast swings average out; that is why
    // darker clips use larger gains. Each call moves both the noise and the filter one sample on.
    double Next(double smooth) { return y = y * smooth + noise.Next() * (1 - smooth); }
};

// A note that starts at `at` seconds.
double Note(double t, double at, double hz, double decay, double (*wave)(double, double) = Sine) {
    // Time is counted from the note's own start, so its wave begins at phase zero wherever it is
    // placed. A note not yet begun adds 0, so a tune is simply a sum of notes, and earlier ones
    // ring on under later ones.
    double u = t - at;
    return u < 0 ? 0 : wave(u, hz) * Env(u, 0.005, decay);
}

// A clip for each name of the game's list (game/SoundClips.h), at its place in the list; a name
// without one is left empty, and main refuses to write the set.
std::array<bh::WavClip, bh::kSoundClipNames.size()> Clips() {
    std::array<bh::WavClip, bh::kSoundClipNames.size()> out;
    // Renders at once and stores by the clip's enum value, so the order of the calls below does
    // not matter for where a clip lands. It matches kSoundClipNames only while the enum and that
    // list keep the same order.
    auto add = [&](bh::SoundClip clip, double seconds, std::function<double(double)> f) {
        out[static_cast<size_t>(clip)] = Render(seconds, std::move(f));
    };
    // Two overlapping notes, the second a fourth higher and 70 ms later, ringing twice as long.
    add(bh::SoundClip::Clip_Coins, 0.3,
        [](double t) { return 0.5 * Note(t, 0, 988, 0.06) + 0.5 * Note(t, 0.07, 1319, 0.12); });
    add(bh::SoundClip::Clip_Diamond, 0.5, [](double t) {
        return 0.35 * (Note(t, 0, 1568, 0.1) + Note(t, 0.06, 2093, 0.1) + Note(t, 0.12, 2637, 0.2));
    });
    {
        // The filter lives behind a shared pointer because a lambda's captures are read-only in
        // its body and std::function may copy the lambda: through the pointer the state can still
        // advance, and copies share it. Each block makes a fresh Rumble, so no clip starts from
        // the filter state another one left.
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_Rocks, 0.35, [r](double t) {
            return 1.6 * r->Next(0.8) * Env(t, 0.002, 0.06) + 0.3 * Sine(t, 90) * Env(t, 0.002, 0.05);
        });
    }
    {
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_Explode, 1.1, [r](double t) {
            // The blast starts bright and darkens: 0.6 at the start, 0.79 at 0.4 s, 0.98 from 0.8
            // s on. The cap matters, since at 1.1 s the ramp would otherwise reach 1.12, and above
            // 1 the filter grows instead of settling.
            double smooth = 0.6 + 0.38 * std::min(1.0, t / 0.8);
            // In the low tone the frequency itself depends on t, so the pitch heard falls twice as
            // fast as the formula suggests: the phase is 55t - 20t², whose slope is 55 - 40t,
            // going from 55 Hz down to 11 Hz.
            return 2.2 * r->Next(smooth) * Env(t, 0.003, 0.3) +
                   0.6 * Sine(t, 55 - 20 * t) * Env(t, 0.003, 0.25);
        });
    }
    {
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_Typing, 0.45, [r](double t) {
            double v = 0;
            // The key clicks are one stream of noise opened by four short envelopes at uneven
            // gaps. Summing the envelopes first keeps it to one filter step per sample.
            for (double at : {0.0, 0.11, 0.2, 0.33}) v += Env(t - at, 0.001, 0.012);
            return 0.9 * r->Next(0.2) * v;
        });
    }
    {
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_FootSteps, 0.42, [r](double t) {
            // Two steps 0.21 s apart, the second softer. The clip lasts 0.42 s, so when it is
            // played back to back the steps keep an even pace.
            double v = Env(t, 0.004, 0.04) + 0.8 * Env(t - 0.21, 0.004, 0.04);
            return 2.0 * r->Next(0.92) * v + 0.25 * Sine(t, 70) * v;
        });
    }
    {
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_BasicGun, 0.25, [r](double t) {
            return 1.4 * r->Next(0.35) * Env(t, 0.001, 0.045) + 0.4 * Sine(t, 140) * Env(t, 0.001, 0.04);
        });
    }
    {
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_GunToAir, 0.55, [r](double t) {
            double v = 0;
            // Four shots 0.12 s apart, the last at 0.36 s, which leaves 0.19 s for it to die away
            // before the clip ends.
            for (int i = 0; i < 4; ++i) v += Env(t - i * 0.12, 0.001, 0.035);
            return 1.3 * r->Next(0.4) * v;
        });
    }
    {
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_MissileToAir, 1.0, [r](double t) {
            // The opposite of the explosion: the hiss brightens from 0.95 to 0.45 over the clip's
            // one second. The floor of 0.3 would come into play only in a clip longer than 1.3 s.
            double smooth = 0.95 - 0.5 * t;
            // The slow 0.15 s attack makes the missile swell in rather than bang. Its whistle
            // climbs from 300 Hz to about 1300 Hz, since the phase 300t + 500t² has the slope 300
            // + 1000t.
            return 1.5 * r->Next(std::max(0.3, smooth)) * Env(t, 0.15, 0.5) +
                   0.15 * Sine(t, 300 + 500 * t) * Env(t, 0.1, 0.4);
        });
    }
    {
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_Batle, 1.6, [r](double t) {
            double v = 0;
            const double hits[] = {0.0, 0.18, 0.31, 0.52, 0.7, 0.83, 1.05, 1.22, 1.4};
            for (double at : hits) v += Env(t - at, 0.002, 0.05);
            double clang = 0;
            // Three metallic rings at 0.1, 0.55 and 1.0 s, at 1200, 1370 and 1540 Hz, laid over
            // the uneven blows so that the fight has no regular beat.
            for (int i = 0; i < 3; ++i) clang += Note(t, 0.1 + i * 0.45, 1200 + i * 170, 0.08);
            return 1.1 * r->Next(0.5) * v + 0.25 * clang + 0.2 * r->Next(0.97);
        });
    }
    {
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_Building, 0.4, [r](double t) {
            double v = Env(t, 0.001, 0.03) + Env(t - 0.2, 0.001, 0.03);
            return 0.6 * Sine(t, 210) * v + 0.7 * r->Next(0.6) * v;
        });
    }
    {
        // A plank laid on a bridge: a hollow wooden knock and the lighter one of its far end
        // settling, lower and rounder than a brick on a tower.
        auto r = std::make_shared<Rumble>();
        add(bh::SoundClip::Clip_Plank, 0.45, [r](double t) {
            const double knock = Env(t, 0.001, 0.06), settle = 0.5 * Env(t - 0.14, 0.001, 0.05);
            // 330 Hz is 2.2 times 150 Hz, not a whole multiple, so the pair is heard as a knock on
            // wood rather than as a musical note.
            return 0.55 * (Sine(t, 150) + 0.5 * Sine(t, 330)) * (knock + settle) +
                   0.3 * r->Next(0.85) * (knock + settle);
        });
    }
    add(bh::SoundClip::Clip_StartWar, 1.3, [](double t) {
        // Two single notes lead to a chord: 659 and 784 Hz start together at 0.44 s and ring
        // longest. The common factor of 0.3 leaves room for the overlapping notes below full
        // scale.
        return 0.3 * (Note(t, 0, 392, 0.25, Square) + Note(t, 0.22, 523, 0.25, Square) +
                      Note(t, 0.44, 659, 0.6, Square) + Note(t, 0.44, 784, 0.6, Square) * 0.6);
    });
    add(bh::SoundClip::Clip_Win, 1.3, [](double t) {
        return 0.32 * (Note(t, 0, 523, 0.2) + Note(t, 0.15, 659, 0.2) + Note(t, 0.3, 784, 0.2) +
                       Note(t, 0.45, 1047, 0.6) + Note(t, 0.45, 1319, 0.6) * 0.5);
    });
    add(bh::SoundClip::Clip_Lose, 1.3, [](double t) {
        // Four notes stepping down from 440 to 349 Hz, the last held longer: the falling
        // counterpart of the win's rising chord.
        return 0.3 * (Note(t, 0, 440, 0.3, Square) + Note(t, 0.25, 415, 0.3, Square) +
                      Note(t, 0.5, 392, 0.3, Square) + Note(t, 0.75, 349, 0.5, Square));
    });
    add(bh::SoundClip::Clip_NewLand, 0.8,
        [](double t) { return 0.4 * (Note(t, 0, 784, 0.3) + Note(t, 0.12, 1175, 0.45)); });
    // The theme: eight bars at 120 beats a minute (16 s), a tune over a walking bass, meant to
    // loop (it ends where it began).
    add(bh::SoundClip::Clip_Theme, 16.0, [](double t) {
        // One entry per beat, in semitones above 261.63 Hz; -1 is a rest. The 32 beats of 0.5 s
        // fill the 16 s exactly, so a change to the clip's length or the beat needs a table of
        // matching size.
        static const int tune[32] = {0, 4, 7, 4,  5, 9, 7, 4, 2, 5, 9, 5, 4, 7, 12, 7,
                                     0, 4, 7, 12, 9, 5, 9, 7, 5, 4, 2, 5, 4, 2, 0,  -1};
        // One root note per two-second bar, in the same semitones as the tune; the code below
        // plays it two octaves down.
        static const int bass[8] = {0, 5, 2, 4, 0, 5, 2, 0};
        auto hz = [](int semitones) { return 261.63 * std::pow(2.0, semitones / 12.0); };
        const double beat = 0.5;
        // The beat under way, used as the index into the tune. At t = 3.2 it is 6, the entry there
        // is 7, and hz(7) gives about 392 Hz for a note that began at 3.0 s. The remainder keeps
        // the index inside the table.
        const int n = static_cast<int>(t / beat) % 32;
        double v = 0;
        if (tune[n] >= 0) v += 0.22 * Note(t, n * beat, hz(tune[n]), 0.35);
        const int bar = static_cast<int>(t / 2.0) % 8;
        // Four bass notes a bar alternate between the root and the fifth above it (7 semitones).
        // In bar 1 the root is 5, so hz(-19), about 87 Hz, takes turns with hz(-12), about 131 Hz.
        // Beats still to come add nothing, because Note returns 0 before its start.
        for (int k = 0; k < 4; ++k)
            v +=
                0.16 * Note(t, bar * 2.0 + k * beat, hz(bass[bar] - 24 + (k % 2 ? 7 : 0)), 0.3, Square) * 0.5;
        return v;
    });
    // Meant to loop: a whole number of wobbles, so the seam does not show.
    add(bh::SoundClip::Clip_SpaceshipMove, 1.5, [](double t) {
        // Four wobbles a second for 1.5 s make six whole ones, and 110 Hz makes 165 whole cycles,
        // with the two overtones whole as well. A change to the length or either rate has to keep
        // these counts whole.
        double wobble = 1 + 0.04 * Sine(t, 4);
        return 0.35 * (Sine(t, 110 * wobble) + 0.5 * Sine(t, 220 * wobble) + 0.2 * Sine(t, 330 * wobble));
    });
    return out;
}

// ---- pictures ----

// Paints a square picture from a function of the point (0..1, y up) giving a colour.
bh::Texture Paint(int side, const std::function<Color(double, double)>& f) {
    bh::Texture t(side, side);
    // Four samples a pixel for smooth edges.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            Color sum{0, 0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                // The four samples sit a quarter and three quarters of the way across the pixel in
                // each direction. For a side of 96, the first pixel reads u at 0.25/96 and
                // 0.75/96.
                double u = (x + 0.25 + 0.5 * (s % 2)) / side, v = (y + 0.25 + 0.5 * (s / 2)) / side;
                Color c = f(u, v);
                // Colours are weighted by their alpha, so the black of a clear sample does not
                // darken a shape's edge. One red sample and three clear ones give pure red with an
                // alpha of 0.25, not a dark red.
                sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
            }
            // Alpha is the plain mean of the four samples, while the colour is divided by the
            // summed alpha to undo the weighting. A wholly clear pixel has a sum of 0 and takes
            // the other branch, which avoids dividing by it.
            float a = sum.a / 4;
            t.SetPixel(x, y,
                       a > 0 ? Color{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a} : Color{0, 0, 0, 0});
        }
    return t;
}

// Declared ahead because Sprites appends these pictures to its own list before the function is
// defined.
void RewardCards(std::vector<std::pair<std::string, bh::Texture>>& out);

// Each name becomes a file name in main, so names have to be unique: a repeated one would be
// written to the same path. In the painters the first test that returns wins, so what lies in
// front is tested first.
std::vector<std::pair<std::string, bh::Texture>> Sprites() {
    std::vector<std::pair<std::string, bh::Texture>> out;
    out.emplace_back(
        "Coin", Paint(96, [](double u, double v) {
            double d = std::hypot(u - 0.5, v - 0.5);
            if (d > 0.47) return Color{0, 0, 0, 0};
            if (d > 0.40) return Color{0.80f, 0.52f, 0.06f, 1};
            // A highlight up and to the left, fading to nothing about 0.31 away from its centre.
            // The face's red is already 1.0, so the sums below are capped.
            double shine = std::max(0.0, 1 - std::hypot(u - 0.38, v - 0.64) * 3.2);
            float s = static_cast<float>(shine * 0.35);
            // A raised bar across the face.
            bool bar = std::fabs(u - 0.5) < 0.07 && std::fabs(v - 0.5) < 0.22;
            Color c = bar ? Color{0.86f, 0.6f, 0.08f, 1} : Color{1.0f, 0.80f, 0.16f, 1};
            return Color{std::min(1.0f, c.r + s), std::min(1.0f, c.g + s), std::min(1.0f, c.b + s), 1};
        }));
    out.emplace_back("Brick", Paint(96, [](double u, double v) {
                         if (u < 0.06 || u > 0.94 || v < 0.2 || v > 0.8) return Color{0, 0, 0, 0};
                         // Two rows of bricks with mortar between.
                         double row = (v - 0.2) / 0.3;
                         int r = static_cast<int>(row);
                         // Two bricks of width 0.44 fill the row from 0.06 to 0.94. The upper row
                         // is shifted by half a brick, so its upright joints fall between those of
                         // the lower one.
                         double col = (u - 0.06) / 0.44 + (r % 2 ? 0.5 : 0);
                         // Mortar is drawn near each whole number of rows or columns. The two
                         // limits differ because the units do: 0.08 of a 0.3 row and 0.05 of a
                         // 0.44 brick are both about 0.023 of the picture.
                         bool mortar = std::fabs(row - std::round(row)) < 0.08 ||
                                       std::fabs(col - std::round(col)) < 0.05;
                         if (mortar) return Color{0.93f, 0.86f, 0.74f, 1};
                         float shade = r == 1 ? 1.0f : 0.86f;
                         return Color{0.86f * shade, 0.36f * shade, 0.2f * shade, 1};
                     }));
    out.emplace_back("Diamond", Paint(96, [](double u, double v) {
                         // A gem: a flat top and a point at the bottom.
                         double x = std::fabs(u - 0.5);
                         // The half width shrinks from 0.36 at v = 0.62 to 0.26 at the flat top.
                         // The lower part grows from 0 at its point to the same 0.36, so the two
                         // outlines meet without a step.
                         bool top = v >= 0.62 && v <= 0.82 && x <= 0.26 + (v - 0.62) * -0.5 + 0.1;
                         bool bottom = v >= 0.14 && v < 0.62 && x <= (v - 0.14) / 0.48 * 0.36;
                         if (!top && !bottom) return Color{0, 0, 0, 0};
                         bool facet = (top && x < 0.1) || (bottom && x < (v - 0.14) * 0.3);
                         return facet ? Color{0.75f, 0.97f, 1.0f, 1} : Color{0.25f, 0.8f, 0.98f, 1};
                     }));
    out.emplace_back("Soldier", Paint(96, [](double u, double v) {
                         double head = std::hypot(u - 0.5, v - 0.7);
                         if (head < 0.16) return Color{0.98f, 0.85f, 0.7f, 1};
                         if (v > 0.7 && v < 0.86 && std::fabs(u - 0.5) < 0.2)
                             return Color{0.3f, 0.45f, 0.25f, 1};
                         double body = std::hypot((u - 0.5) * 1.2, v - 0.22);
                         if (body < 0.3 && v < 0.52) return Color{0.35f, 0.52f, 0.3f, 1};
                         return Color{0, 0, 0, 0};
                     }));
    // What a plot for sale holds, shown on its price tag.
    out.emplace_back("Kind_Stone", Paint(96, [](double u, double v) {
                         // Three grey boulders, lit from the top left, the front one largest.
                         struct Boulder {
                             double x, y, r;
                         };
                         // Listed from back to front: the loop lets a later boulder paint over an
                         // earlier one, so the large front one has to stay last.
                         const Boulder rocks[] = {{0.30, 0.42, 0.19}, {0.70, 0.44, 0.18}, {0.5, 0.32, 0.24}};
                         Color c{0, 0, 0, 0};
                         for (const Boulder& b : rocks) {
                             double dx = (u - b.x) / b.r, dy = (v - b.y) / (b.r * 0.82);
                             double d = dx * dx + dy * dy;
                             if (d > 1 || v < 0.14) continue;
                             // Brightness grows toward the upper left and never drops below 0.62
                             // before the outer ring (d above 0.8) is darkened to set each boulder
                             // off from its neighbour.
                             double light = 0.62 + 0.38 * std::max(0.0, -dx * 0.5 + dy * 0.7);
                             float l = static_cast<float>(d > 0.8 ? light * 0.7 : light);
                             c = Color{0.62f * l, 0.63f * l, 0.66f * l, 1};
                         }
                         if (c.a == 0 && v >= 0.1 && v < 0.16 && u > 0.08 && u < 0.92)
                             return Color{0.36f, 0.62f, 0.28f, 1};  // the grass they lie on
                         return c;
                     }));
    out.emplace_back("Kind_Tower", Paint(96, [](double u, double v) {
                         // A stone tower with battlements and a door, and a red flag.
                         double x = std::fabs(u - 0.5);
                         bool pole = u > 0.49 && u < 0.52 && v > 0.76 && v < 0.96;
                         bool flag = u >= 0.52 && u < 0.7 && v > 0.84 && v < 0.95 - (u - 0.52) * 0.3;
                         if (flag) return Color{0.9f, 0.22f, 0.2f, 1};
                         if (pole) return Color{0.35f, 0.25f, 0.16f, 1};
                         bool body = x < 0.22 && v > 0.08 && v < 0.66;
                         bool top = x < 0.28 && v >= 0.62 && v < 0.72;
                         bool merlon =
                             x < 0.28 && v >= 0.72 && v < 0.8 && std::fmod(u - 0.22 + 1, 0.12) < 0.07;
                         if (!body && !top && !merlon) return Color{0, 0, 0, 0};
                         bool door = x < 0.07 && v > 0.08 && v < 0.3;
                         if (door) return Color{0.3f, 0.2f, 0.12f, 1};
                         bool window = x < 0.04 && v > 0.44 && v < 0.54;
                         if (window) return Color{0.2f, 0.18f, 0.22f, 1};
                         // Courses of stone.
                         bool joint = std::fmod(v, 0.1) < 0.012;
                         float shade = u < 0.5 ? 1.0f : 0.86f;
                         return joint ? Color{0.62f, 0.58f, 0.52f, 1}
                                      : Color{0.9f * shade, 0.86f * shade, 0.78f * shade, 1};
                     }));
    out.emplace_back("Kind_Land", Paint(96, [](double u, double v) {
                         // A green field seen from the side with a young sprout: land to build on.
                         double hill = 0.3 + 0.05 * std::sin(u * 6.0);
                         if (v < hill && v > 0.1 && u > 0.06 && u < 0.94) {
                             bool stripe = std::fmod(u + v * 0.5, 0.16) < 0.05;
                             return stripe ? Color{0.42f, 0.74f, 0.3f, 1} : Color{0.36f, 0.66f, 0.26f, 1};
                         }
                         // The stem starts slightly below the hill's line so that no gap shows
                         // between them; the hill has already returned for the points they share.
                         bool stem = std::fabs(u - 0.5) < 0.03 && v >= hill - 0.02 && v < 0.66;
                         if (stem) return Color{0.25f, 0.55f, 0.2f, 1};
                         double left = std::hypot((u - 0.36) / 0.16, (v - 0.66) / 0.08);
                         double right = std::hypot((u - 0.64) / 0.16, (v - 0.74) / 0.08);
                         if (left < 1 || right < 1) return Color{0.48f, 0.84f, 0.34f, 1};
                         return Color{0, 0, 0, 0};
                     }));
    out.emplace_back("Kind_Market", Paint(96, [](double u, double v) {
                         // A stall under a striped awning, a coin on its sign.
                         double x = std::fabs(u - 0.5);
                         double coin = std::hypot(u - 0.5, v - 0.86);
                         if (coin < 0.09)
                             return coin > 0.07 ? Color{0.8f, 0.52f, 0.06f, 1} : Color{1, 0.8f, 0.16f, 1};
                         bool awning = x < 0.42 && v > 0.54 && v < 0.74;
                         // Half discs of radius 0.07 hang from the awning's lower edge, one every
                         // 0.14 from its left end at 0.08. The stripes below use the same start
                         // and spacing, so each scallop has a single colour.
                         bool scallop = x < 0.42 && v > 0.48 && v <= 0.54 &&
                                        std::hypot(std::fmod(u - 0.08, 0.14) - 0.07, v - 0.54) < 0.07;
                         if (awning || scallop) {
                             bool red = static_cast<int>((u - 0.08) / 0.14) % 2 == 0;
                             return red ? Color{0.88f, 0.24f, 0.22f, 1} : Color{0.98f, 0.96f, 0.92f, 1};
                         }
                         bool post = x > 0.34 && x < 0.4 && v > 0.1 && v <= 0.5;
                         if (post) return Color{0.5f, 0.33f, 0.18f, 1};
                         bool counter = x < 0.4 && v > 0.1 && v < 0.3;
                         if (counter)
                             return std::fmod(u, 0.1) < 0.012 ? Color{0.5f, 0.33f, 0.18f, 1}
                                                              : Color{0.74f, 0.52f, 0.3f, 1};
                         return Color{0, 0, 0, 0};
                     }));
    // The tutorial's pointing hand: a fist with the index finger up, its tip at the top middle.
    out.emplace_back(
        "Hand", Paint(128, [](double u, double v) {
            const Color skin{1.0f, 0.84f, 0.66f, 1}, edge{0.45f, 0.28f, 0.16f, 1};
            // The whole silhouette is one test, so the rim below follows the outer outline and no
            // dark lines appear where finger, fist and thumb overlap. The fist is a box with
            // rounded corners: all points within 0.1 of a smaller inner box.
            auto inside = [](double x, double y) {
                // The finger, rounded at its tip.
                bool finger = std::fabs(x - 0.47) < 0.09 && y > 0.42 && y < 0.86;
                bool tip = std::hypot(x - 0.47, y - 0.86) < 0.09;
                // The fist, with the thumb along its left side.
                bool fist = x > 0.3 && x < 0.78 && y > 0.1 && y < 0.5 &&
                            std::hypot(std::max(0.0, std::fabs(x - 0.54) - 0.14),
                                       std::max(0.0, std::fabs(y - 0.3) - 0.1)) < 0.1;
                bool thumb = std::hypot((x - 0.3) * 1.4, y - 0.4) < 0.1;
                return finger || tip || fist || thumb;
            };
            if (!inside(u, v)) return Color{0, 0, 0, 0};
            // A dark rim: any point a little away that lies outside.
            const double d = 0.03;
            bool rim = !inside(u + d, v) || !inside(u - d, v) || !inside(u, v + d) || !inside(u, v - d);
            // The folded fingers' creases.
            bool crease = u > 0.56 && u < 0.76 && std::fabs(std::fmod(v - 0.12, 0.11)) < 0.012 && v < 0.45;
            return rim || crease ? edge : skin;
        }));
    // The guide marker's arrow: it points up; the marker turns it toward the goal.
    out.emplace_back("Arrow", Paint(96, [](double u, double v) {
                         double x = std::fabs(u - 0.5);
                         bool head = v > 0.45 && v < 0.92 && x < (0.92 - v) * 0.85;
                         bool shaft = v > 0.1 && v <= 0.5 && x < 0.12;
                         if (!head && !shaft) return Color{0, 0, 0, 0};
                         // The same arrow drawn slightly smaller; what is left of the outer shape
                         // around it becomes the brown border. A change to the head's slope has to
                         // be made in both places.
                         bool inner = (head && x < (0.92 - v) * 0.85 - 0.06 && v > 0.5) ||
                                      (shaft && x < 0.07 && v > 0.15);
                         return inner ? Color{1.0f, 0.85f, 0.15f, 1} : Color{0.35f, 0.2f, 0.0f, 1};
                     }));
    // The guide marker: a round badge with a white rim and a point at the bottom toward its goal.
    out.emplace_back("Marker", Paint(128, [](double u, double v) {
                         double d = std::hypot(u - 0.5, v - 0.58);
                         // A triangle that widens upward from v = 0.04 and runs into the disc,
                         // whose lowest point is at 0.18, so badge and point join into one shape.
                         bool point = v < 0.3 && v > 0.04 && std::fabs(u - 0.5) < (v - 0.04) * 0.9;
                         if (d > 0.4 && !point) return Color{0, 0, 0, 0};
                         if (d > 0.33 || point) return Color{1, 1, 1, 1};
                         return Color{0.12f, 0.2f, 0.36f, 1};
                     }));
    // Icons of the goals the marker points at.
    out.emplace_back("StoneIcon", Paint(96, [](double u, double v) {
                         double d = std::hypot((u - 0.5) * 1.1, v - 0.45);
                         if (d > 0.38) return Color{0, 0, 0, 0};
                         double shine = std::max(0.0, 1 - std::hypot(u - 0.38, v - 0.6) * 3.5) * 0.4;
                         float g = static_cast<float>(0.55 + shine);
                         // The blue is raised by 4% for a cooler grey. At its brightest `g` is
                         // 0.95, which gives 0.988, still below 1.
                         return Color{g, g, g * 1.04f, 1};
                     }));
    out.emplace_back("Land", Paint(96, [](double u, double v) {
                         if (u < 0.12 || u > 0.88 || v < 0.12 || v > 0.88) return Color{0, 0, 0, 0};
                         bool rim = u < 0.2 || u > 0.8 || v < 0.2 || v > 0.8;
                         return rim ? Color{1.0f, 0.85f, 0.2f, 1} : Color{0.45f, 0.78f, 0.33f, 1};
                     }));
    out.emplace_back("Tower", Paint(96, [](double u, double v) {
                         double x = std::fabs(u - 0.5);
                         bool body = x < 0.22 && v > 0.08 && v < 0.72;
                         bool top = x < 0.3 && v >= 0.72 && v < 0.9 && std::fmod(u + 0.8, 0.2) < 0.12;
                         bool door = x < 0.08 && v > 0.08 && v < 0.3;
                         if (!(body || top)) return Color{0, 0, 0, 0};
                         return door ? Color{0.3f, 0.2f, 0.12f, 1} : Color{0.9f, 0.86f, 0.78f, 1};
                     }));
    out.emplace_back("Prison", Paint(96, [](double u, double v) {
                         if (u < 0.14 || u > 0.86 || v < 0.14 || v > 0.86) return Color{0, 0, 0, 0};
                         bool frame = u < 0.2 || u > 0.8 || v < 0.2 || v > 0.8;
                         // Bars 0.05 wide every 0.15, counted from the frame's inner edge. Left of
                         // 0.2 the remainder is negative and passes the test too, but those points
                         // belong to the frame and have the same colour.
                         bool bar = std::fmod(u - 0.2, 0.15) < 0.05;
                         return frame || bar ? Color{0.4f, 0.42f, 0.46f, 1} : Color{0.15f, 0.12f, 0.1f, 1};
                     }));
    RewardCards(out);
    return out;
}

// The reward cards' pictures: how the next beaten rival leaves (a helicopter, a jetski, a boat, the
// view from a captured tower, or a flag for falling on the spot), and the panel's backing.
void RewardCards(std::vector<std::pair<std::string, bh::Texture>>& out) {
    const Color clear{0, 0, 0, 0}, sea{0.16f, 0.5f, 0.82f, 1}, foam{0.9f, 0.96f, 1, 1};
    auto inBox = [](double u, double v, double x0, double y0, double x1, double y1) {
        return u >= x0 && u <= x1 && v >= y0 && v <= y1;
    };
    // The sea is the backdrop of the jetski and the boat, so they call this last, once nothing in
    // front has matched. About four waves fit across the card, each topped by a band of foam 0.03
    // thick.
    auto waves = [=](double u, double v, double top) {
        double crest = top + 0.025 * std::sin(u * 25.0);
        if (v > crest) return clear;
        return v > crest - 0.03 ? foam : sea;
    };
    out.emplace_back(
        "Card_Helicopter", Paint(128, [=](double u, double v) {
            // A body, a tail boom, skids and the rotor across the top.
            const Color body{0.85f, 0.25f, 0.22f, 1}, dark{0.2f, 0.22f, 0.26f, 1};
            if (inBox(u, v, 0.12, 0.74, 0.88, 0.78) || inBox(u, v, 0.48, 0.66, 0.52, 0.76)) return dark;
            double b = std::hypot((u - 0.42) / 0.24, (v - 0.5) / 0.16);
            if (b < 1)
                return std::hypot((u - 0.32) / 0.1, (v - 0.54) / 0.08) < 1 ? Color{0.7f, 0.9f, 1, 1} : body;
            if (inBox(u, v, 0.6, 0.5, 0.88, 0.56) || inBox(u, v, 0.84, 0.5, 0.9, 0.66)) return body;
            if (inBox(u, v, 0.22, 0.26, 0.66, 0.29) || inBox(u, v, 0.3, 0.29, 0.33, 0.36) ||
                inBox(u, v, 0.54, 0.29, 0.57, 0.36))
                return dark;
            return clear;
        }));
    out.emplace_back("Card_Jetski", Paint(128, [=](double u, double v) {
                         // A low hull with a seat and handlebars riding the waves.
                         const Color hull{0.98f, 0.82f, 0.2f, 1}, seat{0.15f, 0.15f, 0.18f, 1};
                         // The deck is level at 0.42 up to u = 0.7, then rises to 0.54 at the bow.
                         double deck = 0.42 + 0.12 * std::max(0.0, (u - 0.7) / 0.2);
                         if (u > 0.12 && u < 0.9 && v > 0.3 && v < deck) return hull;
                         if (inBox(u, v, 0.3, 0.42, 0.55, 0.48)) return seat;
                         if (inBox(u, v, 0.6, 0.42, 0.63, 0.62) || inBox(u, v, 0.55, 0.6, 0.7, 0.63))
                             return seat;
                         return waves(u, v, 0.32);
                     }));
    out.emplace_back("Card_Boat", Paint(128, [=](double u, double v) {
                         // A hull with a cabin and a mast on the sea.
                         const Color hull{0.95f, 0.95f, 0.95f, 1}, trim{0.2f, 0.3f, 0.6f, 1};
                         double x = std::fabs(u - 0.5);
                         if (v > 0.3 && v < 0.46 && x < 0.38 - (0.46 - v) * 0.8)
                             return v < 0.35 ? trim : hull;
                         if (inBox(u, v, 0.34, 0.46, 0.6, 0.6))
                             return std::fmod(u, 0.08) < 0.04 ? trim : hull;
                         if (inBox(u, v, 0.45, 0.6, 0.48, 0.86)) return trim;
                         // The sail's upper edge falls from 0.86 at the mast to 0.64 at u = 0.7,
                         // where it meets the lower edge, so the shape closes to a point.
                         if (u > 0.48 && u < 0.7 && v > 0.64 && v < 0.86 - (u - 0.48))
                             return Color{0.9f, 0.3f, 0.25f, 1};
                         return waves(u, v, 0.32);
                     }));
    out.emplace_back(
        "Card_Tower", Paint(128, [=](double u, double v) {
            // A tower with an eye over its battlements: the view from a captured tower.
            double x = std::fabs(u - 0.5);
            double eye = std::hypot((u - 0.5) / 0.2, (v - 0.84) / 0.09);
            if (eye < 1)
                return std::hypot(u - 0.5, v - 0.84) < 0.05 ? Color{0.15f, 0.2f, 0.3f, 1} : Color{1, 1, 1, 1};
            bool body = x < 0.2 && v > 0.08 && v < 0.6;
            bool merlon = x < 0.26 && v >= 0.6 && v < 0.7 && std::fmod(u - 0.24 + 1, 0.13) < 0.08;
            if (!body && !merlon) return clear;
            if (x < 0.07 && v > 0.08 && v < 0.28) return Color{0.3f, 0.2f, 0.12f, 1};
            return std::fmod(v, 0.1) < 0.012 ? Color{0.62f, 0.58f, 0.52f, 1} : Color{0.9f, 0.86f, 0.78f, 1};
        }));
    out.emplace_back("Card_Flag", Paint(128, [=](double u, double v) {
                         // A flag planted on a hill: the island taken, its rival down on the spot.
                         if (inBox(u, v, 0.3, 0.2, 0.34, 0.88)) return Color{0.35f, 0.25f, 0.16f, 1};
                         // The same offset moves the flag's upper and lower edges, so its height
                         // stays 0.26 while it ripples. It is 0 at the pole, where the cloth is
                         // attached.
                         double wave = 0.03 * std::sin((u - 0.34) * 14.0);
                         if (u > 0.34 && u < 0.8 && v > 0.6 + wave && v < 0.86 + wave)
                             return Color{0.35f, 0.75f, 0.3f, 1};
                         if (v < 0.22 - 0.4 * (u - 0.5) * (u - 0.5) && v > 0.06)
                             return Color{0.42f, 0.66f, 0.3f, 1};
                         return clear;
                     }));
    out.emplace_back("RewardBG", Paint(128, [](double u, double v) {
                         // A deep blue card, lighter toward its middle, with a gold rim.
                         if (u < 0.03 || u > 0.97 || v < 0.03 || v > 0.97) return Color{1.0f, 0.8f, 0.25f, 1};
                         float glow =
                             static_cast<float>(std::max(0.0, 1 - std::hypot(u - 0.5, v - 0.6) * 1.6));
                         return Color{0.1f + 0.15f * glow, 0.16f + 0.2f * glow, 0.32f + 0.25f * glow, 1};
                     }));
}

}  // namespace

// The exit status is 0 when all files were written, 1 when a clip is missing or a file could not
// be saved, and 2 for a wrong number of arguments.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bh_make_content CONTENT_DIR\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path root = argv[1];
    // Parent directories are made as needed and existing ones are accepted. This form throws when
    // it fails, which ends the program before anything is synthesised.
    fs::create_directories(root / "sounds");
    fs::create_directories(root / "sprites");
    int status = 0;
    const auto clips = Clips();
    // The full set is checked before the first file is written, so a name without a clip stops the
    // run with the sound files on disk unchanged.
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].Samples.empty()) {
            std::cerr << "bh_make_content: no sound made for " << bh::kSoundClipNames[i] << "\n";
            return 1;
        }
    for (size_t i = 0; i < clips.size(); ++i) {
        const bh::WavClip& clip = clips[i];
        std::string why;
        fs::path file = root / "sounds" / (std::string(bh::kSoundClipNames[i]) + ".wav");
        // A failed write is reported and remembered in `status`, but the loop goes on, so one run
        // shows all the files that have trouble.
        if (!bh::WriteWav(file, clip, &why)) {
            std::cerr << file.string() << ": " << why << "\n";
            status = 1;
        }
    }
    // Sprites runs once, and the loop keeps its returned list alive until the last picture is
    // saved. Failures here share `status` with the sounds.
    for (const auto& [name, picture] : Sprites()) {
        std::string why;
        fs::path file = root / "sprites" / (name + ".png");
        if (!bh::SavePicture(picture, file.string(), &why)) {
            std::cerr << file.string() << ": " << why << "\n";
            status = 1;
        }
    }
    return status;
}
