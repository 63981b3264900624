/*
 * Lays out a world label as flat shapes in screen pixels. WorldTagPixelSize turns a font size and
 * a depth into the height of the words, and AppendWorldTag derives its boxes, icons and gaps from
 * such a height, so the tag keeps its proportions as it shrinks. Nothing is drawn here: shapes are
 * appended to the caller's list, backing first and words last.
 */
#include "platform/ui/WorldTag.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/ui/HudDraw.h"
#include "platform/ui/Widgets.h"

namespace bh {

// Finiteness is tested before the clamp because a NaN fails every comparison and could pass
// through one.
void WorldTag::SetFillAmount(float amount) { FillAmount = std::isfinite(amount) ? Clamp01(amount) : 0.0f; }
// Checked again on reading, since FillAmount is public and listed in Fields, so a value can arrive
// without the setter.
float WorldTag::fillAmount() const { return std::isfinite(FillAmount) ? Clamp01(FillAmount) : 0.0f; }

float WorldTagPixelSize(int fontSize, float minPixelSize, float depth) {
    const float screen = static_cast<float>(Camera::ScreenHeight()) / kReferenceHeight;
    // The scale is 1 at depth 20, stops growing at 3 from about 6.7 units inward and stops
    // shrinking at 0.25 from 80 outward. A point at or behind the camera takes 3, which also
    // avoids dividing by zero.
    const float perspective = depth > 0 ? Clamp(20.0f / depth, 0.25f, 3.0f) : 3.0f;
    const float size = static_cast<float>(std::max(1, fontSize)) * screen * perspective;
    return std::max(size, std::isfinite(minPixelSize) ? minPixelSize : 0.0f);
}

namespace {

// The width of words in the HUD's bold font, by the advance of its kinds of letters: the tag is
// laid out before the drawing library measures anything, so it keeps to these estimates.
float WordsWidth(const std::string& words, float size) {
    float em = 0;
    for (char c : words) {
        if (c >= '0' && c <= '9')
            em += 0.70f;
        else if (c == '.' || c == ',' || c == ' ')
            em += 0.38f;
        else if (c >= 'A' && c <= 'Z')
            em += 0.80f;
        else
            em += 0.68f;
    }
    return em * size;
}

HudShape Box(ScreenRect r, Color tint) {
    HudShape s;
    s.Type = HudShape::Kind::Rect;
    s.Rect = r;
    s.Tint = tint;
    return s;
}

HudShape Picture(ScreenRect r, const std::string& sprite) {
    HudShape s = Box(r, Color::White());
    s.Sprite = sprite;
    return s;
}

HudShape Words(ScreenRect r, const std::string& value, float size, Color tint) {
    HudShape s;
    s.Type = HudShape::Kind::Text;
    s.Rect = r;
    s.Tint = tint;
    s.Value = value;
    s.PixelSize = size;
    s.Align = TextAlign::Center;
    s.Shadow = true;
    return s;
}

}  // namespace

void AppendWorldTag(const WorldTag& tag, const Text& label, Vec2 centre, float size,
                    std::vector<HudShape>& out) {
    const float p = std::max(1.0f, size);
    // The price line: [pad][icon][gap][words][pad], 1.4 words high.
    const bool icon = !tag.Icon.empty();
    const float iconSide = icon ? 1.1f * p : 0.0f, gap = icon ? 0.22f * p : 0.0f, pad = 0.34f * p;
    const float wordsW = WordsWidth(label.Value, p);
    const float h = 1.4f * p, w = pad + iconSide + gap + wordsW + pad;
    // For "250" with an icon at p = 20: 6.8 + 22 + 4.4 + 42 + 6.8 = 82 wide and 28 high.
    const ScreenRect back{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    out.push_back(Box(back, tag.Backing));
    if (const float paid = tag.fillAmount(); paid > 0) {
        HudShape fill = Box(back, tag.FillTint);
        fill.Fill = ImageFill::Horizontal;
        fill.Amount = paid;
        out.push_back(std::move(fill));
    }
    if (icon)
        out.push_back(Picture({back.x + pad, centre.y - iconSide * 0.5f, iconSide, iconSide}, tag.Icon));
    out.push_back(Words({back.x + pad + iconSide + gap, back.y, wordsW, h}, label.Value, p, label.Tint));

    // The badge above: [pad][picture][gap][caption][pad], a little smaller than the price.
    const bool badgeIcon = !tag.BadgeIcon.empty(), caption = !tag.BadgeText.empty();
    if (!badgeIcon && !caption) return;
    // The caption keeps to the smallest size words are read at, a little under the price's.
    const float bp = std::max(0.62f * p, 0.75f * tag.MinPixelSize), badgeH = 1.2f * p, bPad = 0.26f * p;
    const float bIcon = badgeIcon ? 1.0f * p : 0.0f, bGap = badgeIcon && caption ? 0.16f * p : 0.0f;
    const float bWordsW = caption ? WordsWidth(tag.BadgeText, bp) : 0.0f;
    const float bw = bPad + bIcon + bGap + bWordsW + bPad;
    // y grows upward, so back.y + h is the top edge of the price line.
    const ScreenRect badge{centre.x - bw * 0.5f, back.y + h + 0.12f * p, bw, badgeH};
    out.push_back(Box(badge, tag.Backing));
    if (badgeIcon)
        out.push_back(
            Picture({badge.x + bPad, badge.y + (badgeH - bIcon) * 0.5f, bIcon, bIcon}, tag.BadgeIcon));
    if (caption)
        out.push_back(Words({badge.x + bPad + bIcon + bGap, badge.y, bWordsW, badgeH}, tag.BadgeText, bp,
                            Color::White()));
}

}  // namespace bh
