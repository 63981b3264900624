/*
 * Gathers fed input between frames and publishes it once per frame. The Feed operations touch only
 * the raw state and the pending edges; BeginFrame copies the raw state over, hands on the edges
 * and empties them, and the getters read only that latched copy. Key names are lower-cased both
 * when fed and when asked for, so the two sides meet on the same string.
 */
#include "platform/input/Input.h"

#include <cctype>
#include <cmath>

#include "platform/core/Log.h"

namespace bh {

namespace {
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

std::string Input::Normalize(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void Input::FeedStick(float horizontal, float vertical) {
    Vec2 v{Finite(horizontal), Finite(vertical)};
    float len = v.Length();
    // (3, 4) has length 5 and becomes (0.6, 0.8); a shorter vector keeps its length.
    rawStick_ = len > 1.0f ? v * (1.0f / len) : v;
}

void Input::FeedPointer(bool pressed, Vec2 screen) {
    rawPointerPos_ = {Finite(screen.x), Finite(screen.y)};
    if (pressed && !rawPointer_) {
        pendingPointerDown_ = true;
        rawPointerDownPos_ = rawPointerPos_;
    }
    if (!pressed && rawPointer_) pendingPointerUp_ = true;
    rawPointer_ = pressed;
}

void Input::FeedPointerMove(Vec2 screen) { rawPointerPos_ = {Finite(screen.x), Finite(screen.y)}; }

void Input::FeedKey(std::string_view name, bool pressed) {
    std::string key = Normalize(name);
    if (key.empty()) return;
    bool held = rawKeys_.count(key) != 0;
    // A key repeat finds the key already held and so adds no second "down".
    if (pressed && !held) {
        rawKeys_.insert(key);
        pendingKeyDown_.insert(key);
    } else if (!pressed && held) {
        rawKeys_.erase(key);
        pendingKeyUp_.insert(key);
    }
}

void Input::ReleaseAll() {
    rawStick_ = {};
    // Going through FeedPointer records the "up" as a normal release would.
    if (rawPointer_) FeedPointer(false, rawPointerPos_);
    for (const std::string& k : rawKeys_) pendingKeyUp_.insert(k);
    rawKeys_.clear();
}

void Input::BeginFrame() {
    stick_ = rawStick_;
    pointerHeld_ = rawPointer_;
    pointerDown_ = pendingPointerDown_;
    pointerUp_ = pendingPointerUp_;
    pointerPos_ = rawPointerPos_;
    pointerDownPos_ = rawPointerDownPos_;
    pendingPointerDown_ = pendingPointerUp_ = false;
    keys_ = rawKeys_;
    // The swap leaves last frame's edges in the pending sets, so they must be cleared below or
    // they would be reported again.
    keysDown_.swap(pendingKeyDown_);
    keysUp_.swap(pendingKeyUp_);
    pendingKeyDown_.clear();
    pendingKeyUp_.clear();
}

float Input::GetAxis(std::string_view axis) const {
    if (axis == "Horizontal") return stick_.x;
    if (axis == "Vertical") return stick_.y;
    log::Once("input-axis:" + std::string(axis), log::Level::Warning,
              "input has no axis \"" + std::string(axis) +
                  "\" (there are \"Horizontal\" and \"Vertical\"); it reads 0");
    return 0;
}

bool Input::GetKey(std::string_view name) const { return keys_.count(Normalize(name)) != 0; }
bool Input::GetKeyDown(std::string_view name) const { return keysDown_.count(Normalize(name)) != 0; }
bool Input::GetKeyUp(std::string_view name) const { return keysUp_.count(Normalize(name)) != 0; }

}  // namespace bh
