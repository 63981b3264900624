#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context whose functions are loaded.
// One at a time; closing it (destruction) shuts SDL's video down.

#include <memory>
#include <string>

namespace bh {

struct WindowDef {
    std::string Title = "Bridgehead";
    int Width = 540;
    int Height = 960;
    bool Fullscreen = false;
    bool VSync = true;
    // Samples per pixel for smooth edges; a display that has none gets a window without.
    int Samples = 4;
};

class Window {
  public:
    enum class Failure { None, NoDisplay, NoOpenGL };
    // Null on failure, with the kind of failure and SDL's words for it.
    static std::unique_ptr<Window> Open(const WindowDef& def, Failure* failure, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The size in pixels the renderer draws (larger than the window's size on a high-density
    // screen), and the ratio to turn window points into those pixels.
    int DrawableWidth() const;
    int DrawableHeight() const;
    float PixelsPerPoint() const;
    void Swap();
    // As the settings ask, while the game runs: the window's size in points when not on the full
    // screen (centred, and shrunk in the same shape when the screen is smaller), and the full
    // screen (the desktop's own resolution).
    void SetSize(int width, int height);
    void SetFullscreen(bool fullscreen);
    void* Handle() const;  // the SDL_Window

  private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bh
