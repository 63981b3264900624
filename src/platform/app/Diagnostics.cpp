/*
 * Turns each frame's real duration into the figures shown by the developers' overlay. FPS::Step
 * keeps the frame-rate numbers and their texts; Diagnostics::Step drives it, holds on to the
 * player's handle and measures the save's write rate about once a second. Build changes none of
 * that state: it appends shapes for the latest figures, the advertising history's tail and the
 * player's label to the list it is given.
 */
#include "platform/app/Diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/core/PlayerFinder.h"
#include "platform/core/Scene.h"
#include "platform/services/Ads.h"
#include "platform/store/Store.h"
#include "platform/ui/HudDraw.h"
#include "platform/ui/Projection.h"

namespace bh {

void FPS::Step(double realSeconds) {
    if (realSeconds <= 0) return;
    now_ += realSeconds;
    const int rate = static_cast<int>(1.0 / realSeconds);
    // The frame that ends the warm-up also takes the first sample: Rate becomes now_, so the check
    // below lets it through and the low value starts at this frame's rate.
    if (!DebugFPS) {
        if (now_ < WarmUp) return;
        DebugFPS = true;
        MinFrame = rate;
        Text_MinFrame = std::to_string(MinFrame);
        Rate = now_;
    }
    if (now_ < Rate) return;
    if (rate != Frame) {
        Frame = rate;
        Text_Frame = std::to_string(Frame);
        // The mean uses the low value from before this sample. With a low of 60 and a sample of
        // 40, the mean is 50 and the low then sinks to 50. Another 40 changes nothing, because it
        // equals Frame.
        AverageFrame = (MinFrame + Frame) / 2;
        Text_AverageFPS = std::to_string(AverageFrame);
        if (Frame < MinFrame) {
            MinFrame = (MinFrame + Frame) / 2;
            Text_MinFrame = std::to_string(MinFrame);
        }
    }
    // Counted from this frame rather than from the planned time, so a long stall gives one sample
    // and no burst of late ones.
    Rate = now_ + Timer;
}

void Diagnostics::Step(Scene& scene, double realSeconds) {
    fps_.Step(realSeconds);
    if (!player_)
        if (const auto* finder = scene.FindService<PlayerFinder>()) player_ = finder->Find(scene);
    sinceRate_ += std::max(0.0, realSeconds);
    if (sinceRate_ >= 1.0) {
        const Store* store = scene.FindService<Store>();
        const uint64_t writes = store ? store->WriteCount() : 0;
        // The min keeps the unsigned subtraction from wrapping when the count is lower than last
        // time, as when there is no store now; the rate is then 0. Dividing by the real span
        // matters because it can exceed a second: 30 writes in 1.2 s give 25.
        writesPerSecond_ = static_cast<double>(writes - std::min(writes, writesAtRate_)) / sinceRate_;
        writesAtRate_ = writes;
        sinceRate_ = 0;
    }
}

void Diagnostics::Build(const Scene& scene, int width, int height, std::vector<HudShape>& out) const {
    const float line = std::max(18.0f, static_cast<float>(height) / 48.0f);
    float y = static_cast<float>(height) * 0.78f;
    // Each call moves y down one line, so the order of the calls is the order of the rows.
    auto text = [&](std::string value, Color tint = Color::White()) {
        HudShape s;
        s.Type = HudShape::Kind::Text;
        s.Rect = {10, y, static_cast<float>(width) - 20, line};
        s.Value = std::move(value);
        s.PixelSize = line * 0.9f;
        s.Align = TextAlign::Left;
        s.Shadow = true;
        s.Tint = tint;
        out.push_back(std::move(s));
        y -= line;
    };
    HudShape back;
    // Sized for nine rows: frame rate, low and mean, save, advertising heading and five history
    // entries. Its top meets the first row's top, with 0.2 of a line spare below the ninth.
    // Another row needs a taller panel.
    back.Rect = {4, y - line * 8.2f, static_cast<float>(width) * 0.62f, line * 9.2f};
    back.Tint = {0, 0, 0, 0.45f};
    out.push_back(back);
    const FPS& f = fps_;
    text("FPS " + (f.DebugFPS ? f.Text_Frame : std::string("...")), {0.6f, 1, 0.6f, 1});
    text("low " + (f.DebugFPS ? f.Text_MinFrame : std::string("...")) + "   mean " +
         (f.DebugFPS ? f.Text_AverageFPS : std::string("...")));
    char rate[48];
    std::snprintf(rate, sizeof rate, "save: %.1f writes/s", writesPerSecond_);
    text(rate);
    if (const AdService* ads = scene.FindService<AdService>()) {
        text(std::string("ads (") + AdModeName(ads->settings().mode) + "):", {1, 0.85f, 0.4f, 1});
        const auto& h = ads->History();
        // The size test comes before the subtraction because h.size() - 5 would wrap on a shorter
        // history.
        for (size_t i = h.size() > 5 ? h.size() - 5 : 0; i < h.size(); ++i) text("  " + h[i]);
    }
    // The debug label: "1" where the player's commander stands on the screen, as wide as it is
    // deep in front of the camera.
    if (GameObject* player = player_.Get())
        if (auto p = WorldToScreenPoint(scene, player->transform().position())) {
            HudShape label;
            label.Type = HudShape::Kind::Text;
            label.Rect = {p->x, p->y + line * 3, std::max(line, p->z), line};
            label.Value = "1";
            label.PixelSize = line;
            label.Shadow = true;
            out.push_back(label);
        }
}

}  // namespace bh
