/*
 * Paints a list of HudShape values through Dear ImGui and its OpenGL 3 backend. The constructor
 * sets up the context, the font and the backend; Draw then runs one complete ImGui frame per call,
 * and the destructor takes things down in reverse order. Shapes are painted in list order, so
 * later ones cover earlier ones. Inputs keep the engine's upward y, and Draw flips them as it
 * converts each shape.
 */
#include "platform/ui/ImGuiHud.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "platform/core/Log.h"

namespace bh {

namespace {

// The font is baked once at this size and scaled for every label: large enough that the
// biggest counters stay sharp, small enough for a quick start.
constexpr float kBakedFontSize = 56.0f;

ImU32 ToImColor(Color c) {
    // Clamping comes first because IM_COL32 packs the four values by shifting: a channel above 255
    // would spill into its neighbour. 0.5 becomes 127.5 and rounds to 128.
    auto b = [](float v) { return static_cast<int>(std::lround(Clamp01(v) * 255.0f)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

}  // namespace

// Keeps ImGui's types out of the header. The font belongs to the context's atlas, so it is not
// freed separately.
struct ImGuiHud::Impl {
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
};

ImGuiHud::ImGuiHud(const std::string& fontFile) : impl_(std::make_unique<Impl>()) {
    IMGUI_CHECKVERSION();
    impl_->context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini left in the player's folder
    io.LogFilename = nullptr;
    // With an error code, a path that cannot be examined yields false instead of an exception. The
    // check comes first because ImGui's loader may assert on a file it cannot open.
    std::error_code ec;
    if (!fontFile.empty() && std::filesystem::is_regular_file(fontFile, ec)) {
        ImFontConfig config;
        // Extra samples per glyph keep edges smoother, as words are drawn at sizes and positions
        // other than the baked ones.
        config.OversampleH = 2;
        config.OversampleV = 2;
        impl_->font = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kBakedFontSize, &config);
    }
    // Catches an empty name, a missing file and a failed load alike, so `font` is set by the time
    // Draw uses it.
    if (!impl_->font) {
        log::Once("hud-font", log::Level::Warning,
                  "HUD font \"" + fontFile + "\" could not be read; the HUD uses the built-in font");
        ImFontConfig config;
        config.SizePixels = 13.0f * 2;
        impl_->font = io.Fonts->AddFontDefault(&config);
    }
    // Has to follow CreateContext, since the backend keeps its state in the current ImGui context.
    // The shader version calls for OpenGL 3.3 or later.
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

ImGuiHud::~ImGuiHud() {
    // The backend goes first: it finds its data through the ImGui context and deletes OpenGL
    // objects, so both contexts must still exist.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(impl_->context);
}

int ImGuiHud::Draw(const std::vector<HudShape>& shapes, int width, int height, float dt,
                   const SpriteLookup& sprites) {
    // GetIO and the calls after it act on whichever context is current, so this one is selected
    // first.
    ImGui::SetCurrentContext(impl_->context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // With a scale of 1, one ImGui unit is one framebuffer pixel, which is the unit the shapes
    // use.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui requires a positive time step, so a zero or negative one, as in a paused frame, is
    // replaced by a sixtieth of a second.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();

    // This list needs no ImGui window and lies above any that exist.
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    const float h = static_cast<float>(height);
    // Engine rectangles count y up from the bottom; ImGui counts down from the top.
    auto topLeft = [h](const ScreenRect& r) { return ImVec2(r.x, h - r.y - r.height); };
    // On a screen 1080 high, a box at y = 100 and 50 high runs from 930 down to 980 in ImGui's
    // numbers.
    auto bottomRight = [h](const ScreenRect& r) { return ImVec2(r.x + r.width, h - r.y); };

    for (const HudShape& s : shapes) {
        const ImU32 col = ToImColor(s.Tint);
        switch (s.Type) {
            case HudShape::Kind::Rect: {
                // Texture 0 stands for "no picture" and selects the plain shapes below; an unset
                // lookup function gives the same result.
                unsigned tex = s.Sprite.empty() || !sprites ? 0 : sprites(s.Sprite);
                // A full radial fill skips this branch and is drawn as an ordinary box.
                if (s.Fill == ImageFill::Radial && s.Amount < 1.0f) {
                    // A pie from twelve o'clock, clockwise.
                    ImVec2 c((topLeft(s.Rect).x + bottomRight(s.Rect).x) * 0.5f,
                             (topLeft(s.Rect).y + bottomRight(s.Rect).y) * 0.5f);
                    float radius = std::min(s.Rect.width, s.Rect.height) * 0.5f;
                    // An amount of 0.6 sweeps 216 degrees, drawn as pieces of 90, 90 and 36. The
                    // small tolerance in the loop prevents an extra sliver caused by rounding.
                    float start = -kPi * 0.5f, end = start + 2 * kPi * s.Amount;
                    // Convex pieces of at most a quarter turn each.
                    for (float a = start; a < end - 1e-4f; a += kPi * 0.5f) {
                        // Each piece starts again from the centre, because PathFillConvex empties
                        // the path when it fills.
                        dl->PathLineTo(c);
                        dl->PathArcTo(c, radius, a, std::min(end, a + kPi * 0.5f), 12);
                        dl->PathFillConvex(col);
                    }
                    break;
                }
                ScreenRect shown = FillRect(s.Rect, s.Fill, s.Amount);
                if (s.Angle != 0.0f) {
                    // A turned box: its four corners about the centre (screen y runs down, so a
                    // counter-clockwise turn on the screen is a clockwise one in ImGui's numbers).
                    ImVec2 c((topLeft(shown).x + bottomRight(shown).x) * 0.5f,
                             (topLeft(shown).y + bottomRight(shown).y) * 0.5f);
                    // For an Angle of 90, `cs` is 0 and `sn` is -1, so the middle of the right
                    // edge moves to straight above the centre, as a counter-clockwise turn should.
                    const float a = -s.Angle * kPi / 180.0f, cs = std::cos(a), sn = std::sin(a);
                    auto corner = [&](float x, float y) {
                        return ImVec2(c.x + x * cs - y * sn, c.y + x * sn + y * cs);
                    };
                    const float hw = shown.width * 0.5f, hh = shown.height * 0.5f;
                    ImVec2 tl = corner(-hw, -hh), tr = corner(hw, -hh), br = corner(hw, hh),
                           bl = corner(-hw, hh);
                    if (tex)
                        dl->AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), tl, tr,
                                         br, bl, ImVec2(0, 1), ImVec2(1, 1), ImVec2(1, 0), ImVec2(0, 0), col);
                    else
                        dl->AddQuadFilled(tl, tr, br, bl, col);
                    break;
                }
                if (tex) {
                    // The picture is cut with the rectangle; its rows run bottom-up, so v = 0 is
                    // the bottom edge.
                    float u1 = s.Rect.width > 0 ? shown.width / s.Rect.width : 1;
                    // An empty box would divide by zero, hence the fallback to 1. Cutting a 200
                    // wide box to 50 gives u1 = 0.25, so the picture is cropped and not squeezed.
                    float v1 = s.Rect.height > 0 ? shown.height / s.Rect.height : 1;
                    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), topLeft(shown),
                                 bottomRight(shown), ImVec2(0, v1), ImVec2(u1, 0), col);
                } else {
                    // Corners follow the shorter side: 60 pixels give a radius of 10.8, and from
                    // 100 pixels upward it stays at 18.
                    float rounding = std::min(shown.width, shown.height) * 0.18f;
                    dl->AddRectFilled(topLeft(shown), bottomRight(shown), col, std::min(rounding, 18.0f));
                }
                break;
            }
            case HudShape::Kind::Text: {
                ImFont* font = impl_->font;
                const float size = std::max(1.0f, s.PixelSize);
                const char* b = s.Value.c_str();
                const char* e = b + s.Value.size();
                // Measured at the drawn size, with no wrapping and a practically unlimited width,
                // so the alignment below fits what is painted.
                ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, b, e);
                ImVec2 tl = topLeft(s.Rect);
                float x = tl.x;
                // Words wider than the box are not clipped: 260 pixels in a box of 200 start 30 to
                // the left and overhang equally on both sides.
                if (s.Align == TextAlign::Center) x = tl.x + (s.Rect.width - extent.x) * 0.5f;
                if (s.Align == TextAlign::Right) x = tl.x + s.Rect.width - extent.x;
                float y = tl.y + (s.Rect.height - extent.y) * 0.5f;
                if (s.Shadow) {
                    // The shadow's offset grows with the words, 3 pixels at size 50, and its alpha
                    // follows theirs so that both fade out together.
                    float off = std::max(1.0f, size * 0.06f);
                    Color shade{0, 0, 0, 0.55f * s.Tint.a};
                    dl->AddText(font, size, ImVec2(x + off, y + off), ToImColor(shade), b, e);
                }
                dl->AddText(font, size, ImVec2(x, y), col, b, e);
                break;
            }
            case HudShape::Kind::Circle:
            case HudShape::Kind::Ring: {
                ImVec2 tl = topLeft(s.Rect), br = bottomRight(s.Rect);
                ImVec2 c((tl.x + br.x) * 0.5f, (tl.y + br.y) * 0.5f);
                // The shorter side sets the radius, so a box that is not square still gives a true
                // circle inside it.
                float radius = std::min(s.Rect.width, s.Rect.height) * 0.5f;
                if (s.Type == HudShape::Kind::Circle)
                    dl->AddCircleFilled(c, radius, col, 40);
                else
                    dl->AddCircle(c, radius, col, 48, std::max(1.0f, s.Thickness));
                break;
            }
        }
    }

    ImGui::Render();
    // The draw data stays valid only until the next NewFrame, so it is rendered and counted here.
    ImDrawData* data = ImGui::GetDrawData();
    ImGui_ImplOpenGL3_RenderDrawData(data);
    int calls = 0;
    // Counts draw commands, not shapes: neighbours that share a texture are merged, while a sprite
    // among plain shapes and words starts a new command.
    for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
    return calls;
}

}  // namespace bh
