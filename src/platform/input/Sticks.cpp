/*
 * Turns drags, key events and raw pad axes into vectors of length at most 1. The touch and key
 * sticks record state as events arrive, and Axes works out the reading from it afresh on each
 * call. The pad conversion and the final sum keep no state.
 */
#include "platform/input/Sticks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace bh {

namespace {
Vec2 ClampToUnit(Vec2 v) {
    float l = v.Length();
    return l > 1.0f ? v * (1.0f / l) : v;
}
}  // namespace

// ============================== touch ==============================

void TouchStick::Press(Vec2 at) {
    active_ = true;
    centre_ = at;
    at_ = at;
}

void TouchStick::Drag(Vec2 to) {
    if (active_) at_ = to;
}

void TouchStick::Release() { active_ = false; }

Vec2 TouchStick::Knob() const {
    if (!active_) return centre_;
    return centre_ + ClampToUnit((at_ - centre_) * (1.0f / radius_)) * radius_;
}

Vec2 TouchStick::Axes() const {
    if (!active_) return {};
    const Vec2 raw = ClampToUnit((at_ - centre_) * (1.0f / radius_));
    const float l = raw.Length();
    // This return also keeps l above zero for the division below.
    if (l <= kTouchDeadZone) return {};
    // Past the dead zone the stick starts at a walk and rises quickly: a short drag already
    // steers him, a long one runs. The direction is the drag's.
    const float t = (l - kTouchDeadZone) / (1.0f - kTouchDeadZone);
    // With radius 100, a drag of 32.5 pixels gives l = 0.325, t = 0.25 and out = 0.45 + 0.55 * 0.5
    // = 0.725.
    const float out = kTouchFirstStep + (1.0f - kTouchFirstStep) * std::sqrt(t);
    return raw * (out / l);
}

// ============================== keys ==============================

namespace {
std::string Lower(std::string_view name) {
    std::string k(name);
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
}
}  // namespace

bool KeyStick::Key(std::string_view name, bool pressed) {
    const std::string k = Lower(name);
    int slot = -1;
    // A way without a walk key stores an empty name, which an empty key name must not match.
    for (int i = 0; i < 8 && !k.empty(); ++i)
        if (k == names_[static_cast<size_t>(i)]) slot = i;
    if (slot < 0) return false;
    if (held_[slot] == pressed) return true;  // key repeat, or a release we never saw pressed
    held_[slot] = pressed;
    // Slots 0 and 1 share left_, 2 and 3 right_, and so on; the check above keeps a repeat from
    // counting twice.
    int* counts[4] = {&left_, &right_, &up_, &down_};
    *counts[slot / 2] += pressed ? 1 : -1;
    return true;
}

void KeyStick::ReleaseAll() {
    left_ = right_ = up_ = down_ = 0;
    std::fill(std::begin(held_), std::end(held_), false);
}

void KeyStick::SetWalkKeys(std::string_view up, std::string_view left, std::string_view down,
                           std::string_view right) {
    // Comes before the names change: a key held under its old name would not match on release, and
    // its count would stay up.
    ReleaseAll();
    names_[0] = Lower(left);
    names_[2] = Lower(right);
    names_[4] = Lower(up);
    names_[6] = Lower(down);
}

Vec2 KeyStick::Axes() const {
    Vec2 v{static_cast<float>((right_ > 0) - (left_ > 0)), static_cast<float>((up_ > 0) - (down_ > 0))};
    float l = v.Length();
    return l > 0 ? v * (1.0f / l) : v;
}

// ============================== gamepad ==============================

Vec2 PadStick(int rawX, int rawY, float deadZone) {
    auto norm = [](int v) { return std::max(-1.0f, static_cast<float>(v) / 32767.0f); };
    Vec2 v{norm(rawX), -norm(rawY)};
    float l = v.Length();
    // The upper limit keeps the divisor below from reaching zero.
    deadZone = Clamp(deadZone, 0.0f, 0.95f);
    if (l <= deadZone) return {};
    // A diagonal can be longer than 1, hence the cap. With dead zone 0.2, a length of 0.6 reads
    // 0.5.
    float stretched = std::min(1.0f, (l - deadZone) / (1.0f - deadZone));
    return v * (stretched / l);
}

Vec2 CombineSticks(Vec2 a, Vec2 b, Vec2 c) { return ClampToUnit(a + b + c); }

}  // namespace bh
