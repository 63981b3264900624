/*
 * Turns HUD objects, immediate labels and world labels into a flat list of HudShape entries. The
 * three Build functions append to the caller's list without clearing it, so their calls can share
 * one list and the call order is the order of the shapes. Entries that would show nothing, such as
 * those with zero alpha, are left out. World labels are first projected to the screen, and those
 * with an enabled tag are handed to AppendWorldTag.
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

// Cuts a rectangle down to its filled part, keeping the x, y corner in place: a width of 200 at
// amount 0.25 becomes 50. An amount that is not finite counts as empty. Radial comes back whole,
// since a partial turn cannot be expressed as a smaller rectangle.
ScreenRect FillRect(ScreenRect r, ImageFill fill, float amount) {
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
        // Every object in the draw list must carry a RectTransform, as its rectangle is read
        // straight away.
        const auto* rt = o->GetComponent<RectTransform>();
        const ScreenRect rect = rt->screenRect();
        // Holding an object also darkens everything below it, so a button's label changes together
        // with its background.
        const bool pressed = held && (o == held || o->transform().IsChildOf(*held));
        // Remembers where this object's shapes begin so that the pressed tint reaches no earlier
        // ones. An index stays valid when push_back reallocates the list.
        const size_t first = out.size();
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (const auto* img = dynamic_cast<const Image*>(c.get())) {
                if (img->Tint.a <= 0.0f) continue;
                const float amount = img->fillAmount();
                // The amount matters only for a filling image; with ImageFill::None it is ignored
                // and the shape gets 1.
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
                // Brings the angle to a signed turn, so 350 becomes -10. Without this a tiny
                // negative turn would read as nearly 360 and miss the snap to zero below.
                if (angle > 180.0f) angle -= 360.0f;
                s.Angle = std::fabs(angle) < 0.01f ? 0.0f : angle;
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
                s.Shadow = IsLight(text->Tint);
                out.push_back(std::move(s));
            }
        }
        // Runs after the shapes are built, so the shadow was chosen from the unpressed tint and
        // does not flicker on a press. Alpha is kept.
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
        // The font size is taken directly as pixels here, with no scale applied; zero or negative
        // sizes count as 1.
        s.PixelSize = static_cast<float>(std::max(1, l.FontSize));
        s.Align = TextAlign::Left;
        s.Shadow = IsLight(l.Tint);
        out.push_back(std::move(s));
    }
}

void BuildWorldLabels(const std::vector<WorldLabel>& labels, const Camera& camera,
                      std::vector<HudShape>& out) {
    const float scale = UiScale();
    const float w = static_cast<float>(Camera::ScreenWidth()), h = static_cast<float>(Camera::ScreenHeight());
    for (const WorldLabel& l : labels) {
        if (!l.Label || l.Label->Tint.a <= 0) continue;
        Vec3 p = camera.WorldToScreenPoint(l.Position);
        // Drops points behind the camera or closer than its near plane. With a positive NearClip
        // this also keeps the division by p.z below valid.
        if (p.z <= camera.NearClip) continue;
        if (l.Tag && l.Tag->enabled()) {
            const float size = WorldTagPixelSize(l.Label->FontSize, l.Tag->MinPixelSize, p.z);
            // A tag reaches some words' widths to either side and two lines up: one that far off
            // the screen shows nothing of itself.
            const float reach = size * (1.0f + 0.7f * static_cast<float>(l.Label->Value.size()));
            // With size 20 and five characters, reach is 20 * (1 + 3.5) = 90: a tag at x = -80 is
            // kept and one at x = -100 is dropped.
            if (p.x + reach < 0 || p.x - reach > w || p.y + 3 * size < 0 || p.y - size > h) continue;
            AppendWorldTag(*l.Tag, *l.Label, {p.x, p.y}, size, out);
            continue;
        }
        // Labels shrink with distance within limits: the factor is 1 at depth 20 and 0.5 at 40,
        // stays at 0.25 from 80 on, and is capped at 3 close up.
        float size =
            static_cast<float>(std::max(1, l.Label->FontSize)) * scale * Clamp(20.0f / p.z, 0.25f, 3.0f);
        // The box is an estimate from the length of the text, not a measurement: ten characters at
        // size 20 give 140 by 24. It centres the words on the point and serves the screen test.
        float boxW = size * static_cast<float>(l.Label->Value.size()) * 0.7f, boxH = size * 1.2f;
        ScreenRect r{p.x - boxW * 0.5f, p.y - boxH * 0.5f, boxW, boxH};
        // Only a box wholly outside the screen is dropped, so labels slide over the edge instead
        // of vanishing there.
        if (r.x > w || r.y > h || r.x + r.width < 0 || r.y + r.height < 0) continue;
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
