/*
 * Keeps the state of the loading screen and lays it out for any window size. Step takes the real
 * time passed and the loader's progress and updates the bar's fill, the percentage and the dots.
 * Build reads that state without changing it, so Step has to run first for a frame to show new
 * progress.
 */
#include "platform/app/Loading.h"

#include <algorithm>

#include "platform/ui/HudDraw.h"
#include "platform/ui/UiService.h"

namespace bh {

void LoadingScreen::Step(double realSeconds, float progress) {
    fill_ = std::clamp(progress, 0.0f, 1.0f);
    // The small addition makes up for float error before truncation: 28.99999 shows as 29%, while
    // 42.5 still shows as 42%.
    progress_ = std::to_string(static_cast<int>(fill_ * 100.0f + 1e-4f)) + "%";
    if (!first_) sinceDots_ += std::max(0.0, realSeconds);
    if (first_ || sinceDots_ >= DotSeconds) {
        // Subtracting keeps the remainder, so the rhythm does not drift. The first call shows its
        // empty row at once and ignores its elapsed time. One call moves on by one step at most;
        // after a 5 s stall the following calls catch up.
        if (!first_) sinceDots_ -= DotSeconds;
        first_ = false;
        dots_ = std::string(static_cast<size_t>(LengthLoadingText), '.');
        LengthLoadingText = (LengthLoadingText + 1) % 4;
    }
}

void LoadingScreen::Build(int width, int height, std::vector<HudShape>& out) const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The layout is drawn for 1080 x 1920 and scaled by the tighter side. At 540 x 960 the unit is
    // 0.5, so the bar is 380 pixels wide and starts at x = 80.
    const float unit = std::min(w / 1080.0f, h / 1920.0f);
    HudShape back;
    back.Rect = {0, 0, w, h};
    back.Tint = {0.08f, 0.16f, 0.3f, 1};
    out.push_back(back);
    HudShape sea = back;
    sea.Rect = {0, 0, w, h * 0.35f};
    sea.Tint = {0.12f, 0.45f, 0.75f, 1};
    out.push_back(sea);
    auto text = [&](std::string value, float y, float size, Color tint, TextAlign align = TextAlign::Center,
                    float x = 0, float boxWidth = -1) {
        // A negative boxWidth stands for the full window width.
        HudShape t;
        t.Type = HudShape::Kind::Text;
        t.Rect = {x, y, boxWidth < 0 ? w : boxWidth, size * 1.2f};
        t.Value = std::move(value);
        t.PixelSize = size;
        t.Tint = tint;
        t.Align = align;
        t.Shadow = true;
        out.push_back(std::move(t));
    };
    text("BRIDGEHEAD", h * 0.62f, 150 * unit, {0.96f, 0.83f, 0.37f, 1});
    text("take the islands, one bridge at a time", h * 0.57f, 48 * unit, {1, 1, 1, 0.9f});
    const float barW = 760 * unit, barH = 64 * unit, barX = (w - barW) / 2, barY = h * 0.42f;
    HudShape frame;
    frame.Rect = {barX - 6 * unit, barY - 6 * unit, barW + 12 * unit, barH + 12 * unit};
    frame.Tint = {0, 0, 0, 0.55f};
    out.push_back(frame);
    HudShape bar;
    bar.Rect = {barX, barY, barW * fill_, barH};
    bar.Tint = {0.35f, 0.85f, 0.35f, 1};
    out.push_back(bar);
    text(progress_, barY + barH * 0.05f, 46 * unit, {1, 1, 1, 1});
    // "Loading" stays put while its dots come and go to its right.
    const float wordW = 300 * unit;
    // The word's box ends 110 units right of the centre and the dots' box starts at 114. One is
    // aligned right and the other left, so the number of dots moves neither.
    text("Loading", barY - 110 * unit, 56 * unit, {1, 1, 1, 1}, TextAlign::Right, 0,
         w / 2 + wordW / 2 - 40 * unit);
    text(dots_, barY - 110 * unit, 56 * unit, {1, 1, 1, 1}, TextAlign::Left, w / 2 + wordW / 2 - 36 * unit,
         200 * unit);
}

}  // namespace bh
