#pragma once
// The HUD as a list of shapes to draw, read from the UI state each frame (see UiService). Kept
// apart from the drawing library so that what the HUD shows (which rectangle, which words, how
// much of a fill) is tested headless; the windowed front-end hands the list to Dear ImGui.
//
// Coordinates stay the engine's: pixels, (0, 0) at the bottom-left corner.

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Widgets.h"

namespace bh {

class Scene;
class UiService;
class Camera;
class GameObject;
class Text;
class WorldTag;

// A world-space text the renderer found in its walk (render/RenderList.h), for the HUD to place,
// with the tag it is drawn as when its object has one (ui/WorldTag.h).
struct WorldLabel {
    const Text* Label = nullptr;
    Vec3 Position;
    const WorldTag* Tag = nullptr;
    const GameObject* Object = nullptr;  // the label's object (null: none known)
};
struct TagClearZone;

struct HudShape {
    enum class Kind { Rect, Text, Circle, Ring };
    Kind Type = Kind::Rect;
    ScreenRect Rect;  // Rect and Text: the box; Circle and Ring: the bounding box of the circle
    bh::Color Tint = bh::Color::White();
    // Rect: the picture drawn in the box (empty: plain colour) and how much of it shows.
    std::string Sprite;
    ImageFill Fill = ImageFill::None;
    float Amount = 1;
    float Angle = 0;  // Rect: degrees turned counter-clockwise about the box's centre (an arrow)
    // Text.
    std::string Value;
    float PixelSize = 0;
    TextAlign Align = TextAlign::Center;
    bool Shadow = false;  // a dark copy underneath keeps light words readable over the world
    float Thickness = 0;  // Ring: line width in pixels
    // A HUD backing: a plain, uncut rectangle dense enough to hide the world under it. No world
    // label that crosses one is drawn (it would show through and muddle what the HUD says).
    bool HidesWorld = false;
};

// The shown HUD elements in draw order: images as rectangles (cut to their fill), texts as texts.
// Elements whose colour is fully transparent are left out. Plain rectangles at least half opaque
// and uncut are marked as backings (HudShape::HidesWorld). `held`: a button being pressed; it and
// what it holds are drawn darker, so a press shows before the release acts.
void BuildHud(const UiService& ui, std::vector<HudShape>& out, const GameObject* held = nullptr);

// The frame's immediate-mode labels (UiService::Label), after the HUD.
void BuildImmediateLabels(const UiService& ui, std::vector<HudShape>& out);

// World-space labels (a price over a plot) projected through the camera; behind the camera or
// off the screen they are left out. Their font size is in reference units at 20 world units
// from the camera and shrinks with distance. A label with a tag is drawn as the tag, sized by
// the tag's rule (WorldTagPixelSize). A tag that would cross one of the `clear` balls on the
// screen, other than its own object's, is faded to that ball's opacity (ui/WorldTag.h).
void BuildWorldLabels(const std::vector<WorldLabel>& labels, const Camera& camera,
                      std::vector<HudShape>& out);
// `hud`: the frame's HUD shapes; a label crossing one of its backings (HidesWorld) is left out.
void BuildWorldLabels(const std::vector<WorldLabel>& labels, const std::vector<TagClearZone>& clear,
                      const std::vector<HudShape>& hud, const Camera& camera, std::vector<HudShape>& out);

// The part of a rectangle a fill shows: horizontal fills grow from the left, vertical ones from
// the bottom. Radial fills keep the whole box (the drawing cuts the pie).
ScreenRect FillRect(ScreenRect rect, ImageFill fill, float amount);

}  // namespace bh
