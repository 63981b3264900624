#pragma once
// The scene's user-interface service: finds labels and buttons by name, presses them, hit-tests
// screen points against the HUD, turns pointer taps into button presses, keeps the canvases
// fitted to the screen, and collects the frame's immediate-mode labels.
//
// Taps are read from the Input service in the frame step, after the per-frame callbacks
// (app/Frame.cpp): a button's operation runs in the frame in which the pointer is released over
// the button it went down on.
//
// Names: an object name, or a path of names ("Island 2/Market", "PanelTutorial/Valid_Button")
// whose first part may be anywhere in the scene. The first active match counts.
// Draw order (and so which element takes a tap): canvases by sort order, then scene order
// (roots in creation order, each object before its children, later siblings on top).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace bh {

enum class PressResult {
    Pressed,
    NotFound,         // no object of that name, shown or hidden
    Hidden,           // only inactive objects of that name
    NotAButton,       // the object has no button
    NotInteractable,  // the button is disabled or not interactable
    Missed,           // a tap on no HUD element
    Blocked,          // a tap on a HUD element that is not a button (a panel over the HUD)
};
const char* ToString(PressResult result);

struct ImmediateLabel {
    ScreenRect Rect;  // pixels
    std::string Value;
    Color Tint = Color::White();
    int FontSize = 32;
};

class UiService : public SceneService {
  public:
    explicit UiService(Scene& scene) : scene_(scene) {}

    void BeginFrame();         // clears the immediate labels; refits on a new screen size
    void FrameStep(float dt);  // pointer taps on buttons

    // ---- look-up ----
    GameObject* FindObject(std::string_view nameOrPath, bool includeInactive = false) const;
    // The label on the object, or the first shown one among its children (a button's caption).
    Text* FindLabel(std::string_view nameOrPath) const;
    std::optional<std::string> LabelText(std::string_view nameOrPath) const;
    Button* FindButton(std::string_view nameOrPath) const;

    // ---- pressing ----
    PressResult Press(std::string_view nameOrPath);
    // A HUD element under a viewport point (0..1 from the bottom-left): the topmost one that
    // takes taps, and the button that owns it (itself or its nearest ancestor with one).
    GameObject* TopmostAt(Vec2 viewport) const;
    Button* ButtonAt(Vec2 viewport) const;
    // Presses what lies under a viewport point, at once.
    PressResult Tap(Vec2 viewport);

    // ---- drawing ----
    // Shown HUD objects (with a RectTransform) in draw order.
    std::vector<GameObject*> DrawList() const;
    // An immediate-mode label for this frame only (the windowed front-end draws it after the
    // frame; headless runs may read it until the next frame starts).
    void Label(ScreenRect rect, std::string value, Color tint = Color::White(), int fontSize = 32);
    const std::vector<ImmediateLabel>& Labels() const { return labels_; }

    // Fits every canvas to the screen and moves anchored rectangles along (BeginFrame does it
    // when the screen size changes).
    void Refit();

  private:
    GameObject* TopmostAtPixel(Vec2 pixel) const;
    Button* OwningButton(GameObject* hit) const;

    Scene& scene_;
    std::vector<ImmediateLabel> labels_;
    int fittedWidth_ = 0, fittedHeight_ = 0;
    Handle<Button> pointerButton_;  // the button the pointer went down on
};

}  // namespace bh
