#pragma once
// The controls that steer like the on-screen stick, turned into its two axes (-1..1):
//   TouchStick  press and drag anywhere: the ring appears under the finger or the mouse, the
//               knob follows the drag and stops at the ring's edge; a drag inside the dead zone
//               reads 0, one just past it already reads kTouchFirstStep (a walk), rising with the
//               square root of the rest of the way to 1 at the ring
//   KeyStick    W A S D (or the keys the player chose) and the arrow keys (diagonals are as
//               long as straight moves)
//   PadStick    a gamepad's left stick, with a dead zone
// CombineSticks adds them up and keeps the result inside the ring, so a player may use any.
// Screen points are pixels with (0, 0) at the bottom-left corner.

#include <array>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace bh {

// The touch stick's response, chosen by trying it with a mouse and a finger: a jitter of a few
// pixels does nothing, a short drag walks, half the ring runs at four fifths.
inline constexpr float kTouchDeadZone = 0.1f;    // of the ring's radius
inline constexpr float kTouchFirstStep = 0.45f;  // the reading just past the dead zone

class TouchStick {
  public:
    // Radius of the ring in pixels (the front-end scales it with the HUD).
    void SetRadius(float pixels) { radius_ = pixels > 1 ? pixels : 1; }
    float Radius() const { return radius_; }

    void Press(Vec2 at);
    void Drag(Vec2 to);  // ignored while not pressed
    void Release();

    bool Active() const { return active_; }
    Vec2 Centre() const { return centre_; }
    Vec2 Knob() const;  // where the knob is drawn: the drag point pulled back into the ring
    Vec2 Axes() const;  // (0, 0) while not pressed

  private:
    float radius_ = 100;
    bool active_ = false;
    Vec2 centre_{}, at_{};
};

class KeyStick {
  public:
    // Returns true when the key is one of the stick's (a walk key or an arrow), by SDL-style
    // name: "W", "A", "S", "D", "Up", "Down", "Left", "Right" (any case).
    bool Key(std::string_view name, bool pressed);
    void ReleaseAll();
    Vec2 Axes() const;

    // The keys that walk besides the arrows (W A S D at first); an empty name leaves that way to
    // the arrow alone. Whatever was held is let go.
    void SetWalkKeys(std::string_view up, std::string_view left, std::string_view down,
                     std::string_view right);

  private:
    // Counts, so that holding both A and Left and letting one go still steers left.
    int left_ = 0, right_ = 0, up_ = 0, down_ = 0;
    bool held_[8] = {};
    // Lower case, in pairs per way: left, right, up, down; the second of each is the arrow.
    std::array<std::string, 8> names_{"a", "left", "d", "right", "w", "up", "s", "down"};
};

// Raw gamepad axes (-32768..32767, y growing downward as gamepads report it) to stick axes
// (y up). Inside the dead zone it reads 0; beyond it the range is stretched back to 0..1.
Vec2 PadStick(int rawX, int rawY, float deadZone = 0.2f);

Vec2 CombineSticks(Vec2 a, Vec2 b, Vec2 c);

}  // namespace bh
