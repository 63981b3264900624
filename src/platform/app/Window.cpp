#include "platform/app/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "platform/render/Gl.h"

namespace bh {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
};

std::unique_ptr<Window> Window::Open(const WindowDef& def, Failure* failure, std::string* error) {
    auto fail = [&](Failure f, std::string why) -> std::unique_ptr<Window> {
        if (failure) *failure = f;
        if (error) *error = std::move(why);
        return nullptr;
    };
    // With no X or Wayland display SDL falls back to drawing off screen, which would run the game
    // where nobody sees it; only a console's direct rendering is worth trying then. A driver
    // asked for by name (SDL_VIDEODRIVER) is always taken.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!asked && !desktop) SDL_SetHint(SDL_HINT_VIDEODRIVER, "KMSDRM");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(Failure::NoDisplay,
                    desktop || asked ? SDL_GetError() : "neither DISPLAY nor WAYLAND_DISPLAY is set");
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!asked && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(Failure::NoDisplay, "no X11 or Wayland display is set");
    }
    auto w = std::unique_ptr<Window>(new Window());
    w->impl_ = std::make_unique<Impl>();
    // A gamepad is optional: without the subsystem the game is played with mouse and keys.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Multisampled edges where the display offers them; without, the same window without them.
    for (int samples : {def.Samples, 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
        w->impl_->window = SDL_CreateWindow(def.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            def.Width, def.Height, flags);
        if (w->impl_->window) w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
        if (w->impl_->context || samples <= 1) break;
        if (w->impl_->window) SDL_DestroyWindow(w->impl_->window);
        w->impl_->window = nullptr;
    }
    if (!w->impl_->window) return fail(Failure::NoOpenGL, SDL_GetError());
    if (!w->impl_->context)
        return fail(Failure::NoOpenGL, std::string("no OpenGL 3.3 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
    std::string why;
    if (!gl::Load(&SDL_GL_GetProcAddress, &why)) return fail(Failure::NoOpenGL, why);
    // Late vsync where the driver has it, plain vsync otherwise.
    if (def.VSync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    return w;
}

Window::~Window() = default;

int Window::DrawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int Window::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

float Window::PixelsPerPoint() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    return ww > 0 ? static_cast<float>(DrawableWidth()) / static_cast<float>(ww) : 1.0f;
}

void Window::SetSize(int width, int height) {
    // A size larger than the screen shrinks to fit it, in the same shape: a window taller than
    // the screen hides the HUD's top or bottom.
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (width > usable.w || height > usable.h)) {
        const double fit =
            std::min(static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height);
        width = std::max(64, static_cast<int>(width * fit));
        height = std::max(64, static_cast<int>(height * fit));
    }
    SDL_SetWindowSize(impl_->window, width, height);
    SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void Window::SetFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::Swap() { SDL_GL_SwapWindow(impl_->window); }

void* Window::Handle() const { return impl_->window; }

}  // namespace bh
