/*
 * Turns UI elements, immediate labels and world-space labels into one flat list of HudShape values
 * in screen pixels, without drawing anything. The builders append to `out` and do not clear it, so
 * the order of the calls becomes the painting order. BuildWorldLabels also reads shapes that
 * BuildHud has already made: those marked HidesWorld suppress the world labels that cross them, so
 * the HUD must be built before the world labels. Colour, size and visibility are all settled here,
 * which leaves the front-end only the cutting of fills and the painting.
 */
#include "platform/ui/HudDraw.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WorldTag.h"

namespace bh {

namespace {

// Light words get a shadow; dark words on light panels do not need one.
bool IsLight(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.55f; }

}  // namespace

ScreenRect FillRect(ScreenRect r, ImageFill fill, float amount) {
    // NaN and infinity count as an empty fill, so they cannot reach the box's size. A horizontal
    // box 200 wide at 0.25 comes back 50 wide with its left edge unmoved.
    float a = std::isfinite(amount) ? Clamp01(amount) : 0.0f;
    switch (fill) {
        case ImageFill::Horizontal:
            return {r.x, r.y, r.width * a, r.height};
        case ImageFill::Vertical:
            return {r.x, r.y, r.width, r.height * a};
        case ImageFill::None:
        case ImageFill::Radial:
            break;
    }
    return r;
}

void BuildHud(const UiService& ui, std::vector<HudShape>& out, const GameObject* held) {
    for (GameObject* o : ui.DrawList()) {
        // Relies on each object in the draw list having a RectTransform.
        const auto* rt = o->GetComponent<RectTransform>();
        const ScreenRect rect = rt->screenRect();
        // Children of the held button count too, so its caption darkens together with its
        // background.
        const bool pressed = held && (o == held || o->transform().IsChildOf(*held));
        // Remembers where this object's shapes begin, so the press tint below touches no other
        // object's.
        const size_t first = out.size();
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (const auto* img = dynamic_cast<const Image*>(c.get())) {
                if (img->Tint.a <= 0.0f) continue;
                const float amount = img->fillAmount();
                // An empty fill gives no shape at all; an unfilled image ignores the amount and is
                // kept.
                if (img->Fill != ImageFill::None && amount <= 0.0f) continue;
                HudShape s;
                s.Type = HudShape::Kind::Rect;
                s.Rect = rect;
                s.Tint = img->Tint;
                s.Sprite = img->Sprite;
                s.Fill = img->Fill;
                s.Amount = img->Fill == ImageFill::None ? 1.0f : amount;
                // Only the turn in the screen's plane shows; the rest of a HUD object's rotation is ignored.
                float angle = o->transform().eulerAngles().z;
                // Brings the turn into a signed range: 350 degrees becomes -10. Tiny angles then
                // snap to exactly 0, because the drawing code tests for 0 to choose its upright
                // path.
                if (angle > 180.0f) angle -= 360.0f;
                s.Angle = std::fabs(angle) < 0.01f ? 0.0f : angle;
                // Decided from the alpha alone, which the press tint leaves as it is, so a held
                // button goes on hiding the labels under it.
                s.HidesWorld = s.Sprite.empty() && s.Fill == ImageFill::None && s.Tint.a >= 0.5f;
                out.push_back(std::move(s));
            } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
                if (text->Tint.a <= 0.0f || text->Value.empty()) continue;
                HudShape s;
                s.Type = HudShape::Kind::Text;
                s.Rect = rect;
                s.Tint = text->Tint;
                s.Value = text->Value;
                // Reference units to pixels through the whole chain of scales: the canvas's (the
                // screen) and any of the label's own (a floating text that grows).
                s.PixelSize = static_cast<float>(std::max(1, text->FontSize)) *
                              std::fabs(o->transform().lossyScale().y);
                s.Align = text->Alignment;
                // Chosen before the press tint: a grey of 0.6 falls to 0.468 while held, under the
                // 0.55 limit, yet keeps its shadow.
                s.Shadow = IsLight(text->Tint);
                out.push_back(std::move(s));
            }
        }
        if (pressed)
            for (size_t i = first; i < out.size(); ++i)
                out[i].Tint = {out[i].Tint.r * 0.78f, out[i].Tint.g * 0.78f, out[i].Tint.b * 0.78f,
                               out[i].Tint.a};
    }
}

void BuildImmediateLabels(const UiService& ui, std::vector<HudShape>& out) {
    for (const ImmediateLabel& l : ui.Labels()) {
        if (l.Value.empty() || l.Tint.a <= 0) continue;
        HudShape s;
        s.Type = HudShape::Kind::Text;
        s.Rect = l.Rect;
        s.Tint = l.Tint;
        s.Value = l.Value;
        // Used as pixels directly: no canvas scale applies to immediate labels. The floor of 1
        // guards against a zero or negative size.
        s.PixelSize = static_cast<float>(std::max(1, l.FontSize));
        s.Align = TextAlign::Left;
        s.Shadow = IsLight(l.Tint);
        out.push_back(std::move(s));
    }
}

namespace {

// Whether `o` is `owner` or lies under it.
bool Under(const GameObject* o, const GameObject* owner) {
    // Climbs the parent chain from `o` itself; a null `o` gives false.
    for (; o; o = o->transform().parent())
        if (o == owner) return true;
    return false;
}

// The box around shapes [first, end) of `out`.
ScreenRect Around(const std::vector<HudShape>& out, size_t first) {
    // The inverted start values let the first shape set all four sides. With no shapes the width
    // and height come out negative, and Crosses then finds no overlap with a backing.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = first; i < out.size(); ++i) {
        const ScreenRect& r = out[i].Rect;
        x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Crosses(const ScreenRect& a, const ScreenRect& b) {
    // Strict comparisons: boxes that only share an edge do not cross, such as one ending at x =
    // 100 and one starting there.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool UnderBacking(const std::vector<HudShape>& hud, const ScreenRect& box) {
    for (const HudShape& s : hud)
        if (s.HidesWorld && Crosses(s.Rect, box)) return true;
    return false;
}

// The faintest opacity the clear balls ask of a tag drawn in `box` for `object`: 1 when they
// cross none.
float ClearOpacity(const std::vector<TagClearZone>& clear, const Camera& camera, const GameObject* object,
                   const ScreenRect& box) {
    if (clear.empty()) return 1;
    const float x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
    // Pixels a world unit at depth 1: the vertical view angle spans the screen's height.
    const float focal = static_cast<float>(Camera::ScreenHeight()) * 0.5f /
                        std::tan(camera.FieldOfView * 0.5f * 3.14159265f / 180.0f);
    float opacity = 1;
    for (const TagClearZone& z : clear) {
        const Vec3 c = camera.WorldToScreenPoint(z.Centre);
        // Must come before the division by depth: a centre at or before the near plane has no
        // usable size on the screen.
        if (c.z <= camera.NearClip) continue;
        // On a screen 1080 high with a 90 degree view, `focal` is 540, so a ball of radius 2 at
        // depth 10 covers 108 pixels around its centre.
        const float r = z.Radius * focal / c.z;
        // The nearest point of the tag's box to the ball's centre.
        const float nx = Clamp(c.x, x0, x1) - c.x, ny = Clamp(c.y, y0, y1) - c.y;
        if (nx * nx + ny * ny >= r * r) continue;
        // Tested after the overlap, so the climb through the parents is made only for balls that
        // matter. A ball without an owner, or a tag without an object, gets no exemption.
        if (object && z.Owner && Under(object, z.Owner)) continue;
        // The strongest demand wins and they do not multiply: balls asking for 0.5 and 0.3 give
        // 0.3, not 0.15.
        opacity = std::min(opacity, Clamp01(z.TagOpacity));
    }
    return opacity;
}

}  // namespace

void BuildWorldLabels(const std::vector<WorldLabel>& labels, const Camera& camera,
                      std::vector<HudShape>& out) {
    // Empty lists mean no fading and no hiding; being static, they are built once and not on each
    // call.
    static const std::vector<TagClearZone> kNoZones;
    static const std::vector<HudShape> kNoHud;
    BuildWorldLabels(labels, kNoZones, kNoHud, camera, out);
}

void BuildWorldLabels(const std::vector<WorldLabel>& labels, const std::vector<TagClearZone>& clear,
                      const std::vector<HudShape>& hud, const Camera& camera, std::vector<HudShape>& out) {
    const float scale = UiScale();
    const float w = static_cast<float>(Camera::ScreenWidth()), h = static_cast<float>(Camera::ScreenHeight());
    for (const WorldLabel& l : labels) {
        if (!l.Label || l.Label->Tint.a <= 0) continue;
        Vec3 p = camera.WorldToScreenPoint(l.Position);
        // Drops points behind the camera before the depth is used for sizing below.
        if (p.z <= camera.NearClip) continue;
        if (l.Tag && l.Tag->enabled()) {
            const float size = WorldTagPixelSize(l.Label->FontSize, l.Tag->MinPixelSize, p.z);
            // A tag reaches some words' widths to either side and two lines up: one that far off
            // the screen shows nothing of itself.
            const float reach = size * (1.0f + 0.7f * static_cast<float>(l.Label->Value.size()));
            // The vertical margins differ because a tag extends upward from its point: three sizes
            // are allowed below the bottom edge but only one above the top. At size 20, five
            // characters reach 20 * (1 + 3.5) = 90 pixels sideways.
            if (p.x + reach < 0 || p.x - reach > w || p.y + 3 * size < 0 || p.y - size > h) continue;
            const size_t first = out.size();
            // A tag's true box is known only once its shapes exist, so they are appended first,
            // measured, and cut off again if a backing covers them.
            AppendWorldTag(*l.Tag, *l.Label, {p.x, p.y}, size, out);
            const ScreenRect box = Around(out, first);
            if (UnderBacking(hud, box)) {
                out.resize(first);
                continue;
            }
            // Scales the alpha of each of the tag's shapes, so their relative strengths survive:
            // 0.8 under an opacity of 0.25 becomes 0.2.
            if (const float a = ClearOpacity(clear, camera, l.Object, box); a < 1)
                for (size_t i = first; i < out.size(); ++i) out[i].Tint.a *= a;
            continue;
        }
        // Size 30 at UI scale 1 gives 15 pixels at depth 40. The factor stops shrinking beyond
        // depth 80 (0.25) and stops growing nearer than about 6.7 (3).
        float size =
            static_cast<float>(std::max(1, l.Label->FontSize)) * scale * Clamp(20.0f / p.z, 0.25f, 3.0f);
        // An estimate, since no font is at hand here: 0.7 of the size for each byte of the text.
        // Ten bytes at size 20 make a box of 140 by 24, used for both tests below and for centring
        // the words.
        float boxW = size * static_cast<float>(l.Label->Value.size()) * 0.7f, boxH = size * 1.2f;
        ScreenRect r{p.x - boxW * 0.5f, p.y - boxH * 0.5f, boxW, boxH};
        if (r.x > w || r.y > h || r.x + r.width < 0 || r.y + r.height < 0) continue;
        if (UnderBacking(hud, r)) continue;
        HudShape s;
        s.Type = HudShape::Kind::Text;
        s.Rect = r;
        s.Tint = l.Label->Tint;
        s.Value = l.Label->Value;
        s.PixelSize = size;
        s.Align = TextAlign::Center;
        s.Shadow = IsLight(l.Label->Tint);
        out.push_back(std::move(s));
    }
}

}  // namespace bh
