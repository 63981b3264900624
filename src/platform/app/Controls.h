#pragma once
// A person's controls in the windowed game, turned into the Input service's feed and the game's
// pause. The front-end translates the window's events into these calls (pixels from the
// bottom-left corner, keys by name: "W", "Left", "Escape", "Return").
//
//   pointer     always fed as the primary pointer; a press on no HUD element also starts the
//               on-screen stick under it (a press on a button is a tap on it, not a walk)
//   keys        fed by name; the walk keys (W A S D unless the player chose others) and the
//               arrows also steer like the stick; Escape pauses and resumes; Return presses the
//               topmost shown button (panels without a mouse)
//   gamepad     left stick steers; Start pauses; A presses the topmost button
//   focus       losing it lets every control go and pauses; getting it back resumes, unless
//               the player paused with Escape
// While paused nothing but the resume reaches the game, and a click that resumes is not also a
// tap. The game hears pauses through OnApplicationPause.
//
// With a pause menu given (SetMenu), a pause by the player (Escape, Start, the on-screen pause
// button) opens it, and while it is open keys, pointer presses and the gamepad's d-pad, left
// stick, A and B go to the menu; it resumes or asks to quit (quitAsked). A pause for lost focus shows no
// menu.

#include <string_view>

#include "platform/app/PauseMenu.h"
#include "platform/core/Math.h"
#include "platform/input/Sticks.h"
#include "platform/ui/Widgets.h"

namespace bh {

class Scene;
class Input;
class UiService;

class Controls {
  public:
    Controls(Scene& scene, Input& input, UiService& ui) : scene_(scene), input_(input), ui_(ui) {}

    void PointerDown(Vec2 at);
    void PointerMove(Vec2 to);
    void PointerUp(Vec2 at);
    void Key(std::string_view name, bool down);
    void Focus(bool gained);
    enum class PadButton { Start, A, B, Up, Down, Left, Right };
    void PadPress(PadButton button);
    // The left stick, once a frame. While the menu is open a push most of the way is one step
    // in it (as the d-pad), and the next step waits for the stick to come back near the middle.
    void SetPad(Vec2 axes);

    // Once a frame, after the events and before the frame runs: the stick the game reads.
    void FeedStick();

    void SetStickRadius(float pixels) { touch_.SetRadius(pixels); }
    void SetWalkKeys(std::string_view up, std::string_view left, std::string_view down,
                     std::string_view right) {
        keys_.SetWalkKeys(up, left, down, right);
    }
    // Null: no menu, a pause shows only that the game is paused.
    void SetMenu(PauseMenu* menu) { menu_ = menu; }
    // Where the on-screen pause button is now (pixels); a press on it pauses. Empty: none.
    void SetPauseButton(ScreenRect button) { pauseButton_ = button; }
    bool menuOpen() const { return menu_ && pausedByKey_; }
    bool quitAsked() const { return quit_; }
    bool paused() const { return pausedByKey_ || pausedByFocus_; }
    const TouchStick& stick() const { return touch_; }

  private:
    void LetGo();
    void SetPause(bool byKey, bool byFocus);
    void PressTopButton();
    void Act(PauseMenu::Outcome outcome);

    Scene& scene_;
    Input& input_;
    UiService& ui_;
    TouchStick touch_;
    KeyStick keys_;
    Vec2 pad_{};
    bool pausedByKey_ = false, pausedByFocus_ = false;
    bool swallowRelease_ = false;
    PauseMenu* menu_ = nullptr;
    ScreenRect pauseButton_;
    bool quit_ = false;
    bool stickStepped_ = false;  // the stick stepped the menu and has not come back yet
};

}  // namespace bh
