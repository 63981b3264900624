#pragma once
// The heads-up display as state: screen rectangles, canvases, text labels, images and buttons.
// Nothing here draws; the windowed front-end draws what these hold, and headless runs read and
// press them (see UiService).
//
// Screen space. Screen points are pixels with (0, 0) at the bottom-left corner, as the camera
// uses them. Layouts are made for a reference screen of 1080 x 1920 and scaled to the real one
// by UiScale(). A canvas (a root object) covers the whole screen: it sits at the screen's
// centre and is scaled by UiScale(), so the local positions and sizes of everything below it
// are in reference units while their world positions are screen pixels. A HUD object can
// therefore be moved, tweened and re-parented like any scene object, and its
// transform().position() is where it is on the screen.
//
// Wide screens. On a screen wider than tall the reference is turned on its side (1920 x 1080),
// so that words keep the size they have on a phone held upright instead of shrinking to fit
// 1920 units into the screen's height. A screen frame (a rectangle of the reference's size,
// either way round) takes the current reference's shape, and what is anchored in it follows its
// edges; a WideLayout moves (and may shrink) a panel that would not fit the shorter frame.
//
// Anchors. A RectTransform's anchor is a point of its parent's rectangle (0..1 on each axis);
// AnchoredPosition is the offset of its pivot from that point. When the screen's shape changes,
// each rectangle moves with its anchor (a counter anchored to the top-right corner stays there).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace bh {

constexpr float kReferenceWidth = 1080.0f;
constexpr float kReferenceHeight = 1920.0f;

// Pixels per reference unit on a screen: the reference layout (turned on a wide screen) fits it
// whole. UiScale() is that of the current screen.
float UiScaleFor(int width, int height);
float UiScale();
bool WideScreen(int width, int height);
// The reference screen's size, in reference units, for the current screen's shape.
Vec2 ReferenceSize();

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;  // pixels; (x, y) is the bottom-left corner
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool operator==(const ScreenRect&) const = default;
};

class RectTransform : public Behaviour<RectTransform> {
  public:
    Vec2 Anchor{0.5f, 0.5f};  // point of the parent's rectangle the offset counts from
    Vec2 Pivot{0.5f, 0.5f};   // point of this rectangle that sits at the object's position
    Vec2 Size{100, 100};      // reference units

    static constexpr auto Fields() {
        return std::tuple{Field{"Anchor", &RectTransform::Anchor}, Field{"Pivot", &RectTransform::Pivot},
                          Field{"Size", &RectTransform::Size}};
    }

    RectTransform() = default;
    RectTransform(Vec2 anchor, Vec2 anchoredPosition, Vec2 size, Vec2 pivot = {0.5f, 0.5f})
        : Anchor(anchor), Pivot(pivot), Size(size), initialOffset_(anchoredPosition), placeOnAwake_(true) {}
    RectTransform(const RectTransform& o);

    // Offset of the pivot from the anchor point, in reference units. Without a parent
    // rectangle it is the local position.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 offset);

    // Where it is on the screen, in pixels.
    ScreenRect screenRect() const;
    Vec2 screenPosition() const;  // the pivot
    void SetScreenPosition(Vec2 pixels);

    RectTransform* parentRect() const;
    // Its size as the level made it, before any relayout turned a screen frame.
    Vec2 MadeSize() const;

    void Awake() override;
    // Keeps the anchored position when the parent's size changed since the last call, and turns
    // a screen frame to the current reference's shape (UiService calls it, parents first, when
    // the screen changes shape).
    void Relayout();

  private:
    // Takes the parent's size its position was made for (once: on waking or at the first
    // relayout, whichever comes first; a hidden panel may wake long after the screen turned).
    void FirstLayout();

    Vec2 initialOffset_{};
    bool placeOnAwake_ = false;
    bool laidOut_ = false;
    mutable Vec2 madeSize_{};
    mutable bool madeSizeKnown_ = false;
    Handle<RectTransform> laidOutIn_;  // the parent rectangle of the last layout
    Vec2 laidOutParentSize_{};
};

// Where a HUD rectangle sits on a wide screen, when its place on a tall one would not fit the
// shorter frame: its anchored position there and a scale for the whole of it. Applied after
// each relayout; on a tall screen the rectangle goes back to the place and scale it was made with.
class WideLayout : public Behaviour<WideLayout> {
  public:
    Vec2 Offset{0, 0};  // reference units from its anchor
    float Scale = 1;

    static constexpr auto Fields() {
        return std::tuple{Field{"Offset", &WideLayout::Offset}, Field{"Scale", &WideLayout::Scale}};
    }

    void Apply(bool wide);

  private:
    Vec2 tallOffset_{};
    Vec3 tallScale_{1, 1, 1};
    bool captured_ = false;
};

// Covers the screen; the root of a HUD tree. Later sort orders draw (and take taps) on top.
class Canvas : public Behaviour<Canvas> {
  public:
    int SortOrder = 0;

    static constexpr auto Fields() { return std::tuple{Field{"SortOrder", &Canvas::SortOrder}}; }

    void Awake() override;
    // Places the canvas over the current screen (adds a RectTransform if the object has none).
    void Fit();
};

enum class TextAlign { Left, Center, Right };

// A text label: on the HUD when its object has a RectTransform, in the world otherwise
// (a price over a plot).
class Text : public Behaviour<Text> {
  public:
    std::string Value;
    Color Tint = Color::Black();
    int FontSize = 40;  // reference units
    TextAlign Alignment = TextAlign::Center;
    bool RaycastTarget = false;  // blocks taps to what lies below

    static constexpr auto Fields() {
        return std::tuple{Field{"Value", &Text::Value}, Field{"Tint", &Text::Tint},
                          Field{"FontSize", &Text::FontSize}, Field{"Alignment", &Text::Alignment},
                          Field{"RaycastTarget", &Text::RaycastTarget}};
    }
};

enum class ImageFill { None, Horizontal, Vertical, Radial };

class Image : public Behaviour<Image> {
  public:
    std::string Sprite;  // picture name; empty: a plain rectangle in Tint
    Color Tint = Color::White();
    ImageFill Fill = ImageFill::None;  // how FillAmount cuts the picture
    float FillAmount = 1;              // 0..1; use SetFillAmount, or read fillAmount()
    bool RaycastTarget = true;

    static constexpr auto Fields() {
        return std::tuple{Field{"Sprite", &Image::Sprite}, Field{"Tint", &Image::Tint},
                          Field{"Fill", &Image::Fill}, Field{"FillAmount", &Image::FillAmount},
                          Field{"RaycastTarget", &Image::RaycastTarget}};
    }

    void SetFillAmount(float amount);  // clamped to 0..1; not a number reads as 0
    float fillAmount() const;
};

// A button bound to an operation: the editor-set binding (an operation called by name on a
// target component, remapped when the button is copied) and listeners added by code (not
// copied, like any callback that captured the original's state).
class Button : public Behaviour<Button> {
  public:
    bool Interactable = true;
    Handle<Component> Target;
    std::string Operation;

    static constexpr auto Fields() {
        return std::tuple{Field{"Interactable", &Button::Interactable}, Field{"Target", &Button::Target},
                          Field{"Operation", &Button::Operation}};
    }

    Button() = default;
    Button(const Button& o)
        : Behaviour<Button>(o), Interactable(o.Interactable), Target(o.Target), Operation(o.Operation) {}

    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }

    // Shown (active), enabled and interactable.
    bool CanPress() const;
    // Runs the binding, then the listeners in the order added. Does nothing and returns false
    // when the button cannot be pressed. A binding whose target is gone is reported once.
    bool Press();
    int pressCount() const { return presses_; }

  private:
    std::vector<std::function<void()>> listeners_;
    int presses_ = 0;
};

}  // namespace bh
