#pragma once
// Player input as the game reads it: the on-screen stick, the primary pointer (a touch or the
// left mouse button) and keyboard keys.
//
// Two sides. Feeders (the scenario runner, tests, the windowed front-end's event pump) call the
// Feed* operations at any time between frames. At the start of every frame (SceneService's
// BeginFrame, the first thing a frame does) the input is latched: for the whole frame the game
// reads one consistent state, and "down" / "up" hold in exactly one frame. A press and release
// that both arrive between two frames are both seen, in the same frame (a quick tap is never
// lost), and the control reads as not held in that frame.
//
// Screen points are in pixels with (0, 0) at the bottom-left corner, as the camera uses them.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"

namespace bh {

class Input : public SceneService {
  public:
    // ---- feeding ----
    // The stick's handle stays inside its ring: a point beyond length 1 is pulled back onto it.
    void FeedStick(float horizontal, float vertical);
    void ReleaseStick() { FeedStick(0, 0); }
    void FeedPointer(bool pressed, Vec2 screen);
    void FeedPointerMove(Vec2 screen);
    // Key names are compared without regard to case ("S", "s", "Space", "Escape").
    void FeedKey(std::string_view name, bool pressed);
    // The window lost focus: every held control is let go (an "up" in the next frame).
    void ReleaseAll();

    // ---- reading (the state latched for this frame) ----
    void BeginFrame();  // latches what was fed since the last frame (app/Frame.cpp)

    // "Horizontal" or "Vertical", each -1..1. Another name is reported once and reads 0.
    float GetAxis(std::string_view axis) const;
    Vec2 Stick() const { return stick_; }

    bool GetPointer() const { return pointerHeld_; }              // held now
    bool GetPointerDown() const { return pointerDown_; }          // went down since the last frame
    bool GetPointerUp() const { return pointerUp_; }              // went up since the last frame
    Vec2 PointerPosition() const { return pointerPos_; }          // the latest known position
    Vec2 PointerDownPosition() const { return pointerDownPos_; }  // where it last went down

    bool GetKey(std::string_view name) const;
    bool GetKeyDown(std::string_view name) const;
    bool GetKeyUp(std::string_view name) const;

  private:
    static std::string Normalize(std::string_view name);

    // Fed since the last latch.
    Vec2 rawStick_{};
    bool rawPointer_ = false;
    Vec2 rawPointerPos_{};
    Vec2 rawPointerDownPos_{};
    bool pendingPointerDown_ = false;
    bool pendingPointerUp_ = false;
    std::unordered_set<std::string> rawKeys_;
    std::unordered_set<std::string> pendingKeyDown_, pendingKeyUp_;

    // Latched.
    Vec2 stick_{};
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    Vec2 pointerPos_{}, pointerDownPos_{};
    std::unordered_set<std::string> keys_, keysDown_, keysUp_;
};

}  // namespace bh
