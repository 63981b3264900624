#pragma once
// Draws HUD shapes (HudDraw.h) with Dear ImGui's draw lists over the rendered scene. Windowed
// front-end only: needs the OpenGL context current for its whole life.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/HudDraw.h"

namespace bh {

class ImGuiHud {
  public:
    // `fontFile`: a TrueType font; when it cannot be read the library's own small font is used
    // (and said once in the log).
    explicit ImGuiHud(const std::string& fontFile);
    ~ImGuiHud();
    ImGuiHud(const ImGuiHud&) = delete;
    ImGuiHud& operator=(const ImGuiHud&) = delete;

    // The OpenGL texture of a sprite by name; 0 when there is none (a plain rectangle is drawn).
    using SpriteLookup = std::function<unsigned(const std::string&)>;
    // Returns the number of draw calls it made.
    int Draw(const std::vector<HudShape>& shapes, int width, int height, float dt,
             const SpriteLookup& sprites);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bh
