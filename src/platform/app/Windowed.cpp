// The windowed front-end: the same frame as headless runs (app/Frame.cpp), driven in real time,
// fed by the mouse, the keys and a gamepad, drawn by the OpenGL renderer and the HUD, heard
// through the sound device.
//
// Sections: events | sprites | settings | the run

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <unordered_map>

#include <SDL.h>

#include "platform/app/App.h"
#include "platform/app/Controls.h"
#include "platform/app/Diagnostics.h"
#include "platform/app/Frame.h"
#include "platform/app/Loading.h"
#include "platform/app/PauseMenu.h"
#include "platform/app/Session.h"
#include "platform/app/Settings.h"
#include "platform/app/Window.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SdlAudio.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/input/Sticks.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/HudDraw.h"
#include "platform/ui/ImGuiHud.h"
#include "platform/ui/Projection.h"
#include "platform/ui/UiService.h"

namespace bh {

namespace {

namespace fs = std::filesystem;

// ============================== events ==============================

// Window events to the controls. SDL counts window points from the top; the game counts pixels
// from the bottom. Returns false when the game should quit.
bool Translate(const SDL_Event& e, Controls& controls, SDL_GameController*& pad, float pixelsPerPoint,
               int screenHeight, bool followFocus) {
    auto at = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * pixelsPerPoint,
                    static_cast<float>(screenHeight) - static_cast<float>(y) * pixelsPerPoint};
    };
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (followFocus && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) controls.Focus(false);
            if (followFocus && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) controls.Focus(true);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) controls.PointerDown(at(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) controls.PointerUp(at(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            controls.PointerMove(at(e.motion.x, e.motion.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!e.key.repeat) controls.Key(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (!pad) pad = SDL_GameControllerOpen(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                SDL_GameControllerClose(pad);
                pad = nullptr;
                controls.SetPad({});
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_START:
                    controls.PadPress(Controls::PadButton::Start);
                    break;
                case SDL_CONTROLLER_BUTTON_A:
                    controls.PadPress(Controls::PadButton::A);
                    break;
                case SDL_CONTROLLER_BUTTON_B:
                    controls.PadPress(Controls::PadButton::B);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    controls.PadPress(Controls::PadButton::Up);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    controls.PadPress(Controls::PadButton::Down);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                    controls.PadPress(Controls::PadButton::Left);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                    controls.PadPress(Controls::PadButton::Right);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return true;
}

// ============================== sprites ==============================

// HUD pictures by name, from sprites/<name>.png under the content folder, read once. A name that
// is itself a PNG file's path (a picture a content file named, such as a commander's icon) is
// read from that file.
class SpriteBook {
  public:
    SpriteBook(fs::path folder, Renderer& renderer) : folder_(std::move(folder)), renderer_(renderer) {}
    unsigned Find(const std::string& name) {
        auto it = pictures_.find(name);
        if (it == pictures_.end()) {
            std::string why;
            std::unique_ptr<Texture> t;
            fs::path file = name.ends_with(".png") ? fs::path(name) : folder_ / (name + ".png");
            std::error_code ec;
            if (fs::is_regular_file(file, ec)) t = LoadPicture(file.string(), &why);
            if (!t)
                log::Once("sprite:" + name, log::Level::Warning,
                          "HUD picture \"" + name + "\" (" + file.string() + ") " +
                              (why.empty() ? "does not exist" : why) + "; a plain rectangle is drawn");
            it = pictures_.emplace(name, std::move(t)).first;
        }
        return it->second ? renderer_.TextureFor(*it->second) : 0;
    }

  private:
    fs::path folder_;
    Renderer& renderer_;
    std::unordered_map<std::string, std::unique_ptr<Texture>> pictures_;
};

void AddOverlay(const Controls& controls, const PauseMenu& menu, int width, int height,
                std::vector<HudShape>& out) {
    const bool paused = controls.paused();
    const float scale = UiScale();
    if (controls.stick().Active()) {
        const TouchStick& s = controls.stick();
        float r = s.Radius();
        Vec2 c = s.Centre(), k = s.Knob();
        HudShape ring;
        ring.Type = HudShape::Kind::Circle;
        ring.Rect = {c.x - r, c.y - r, 2 * r, 2 * r};
        ring.Tint = {1, 1, 1, 0.18f};
        out.push_back(ring);
        ring.Type = HudShape::Kind::Ring;
        ring.Tint = {1, 1, 1, 0.6f};
        ring.Thickness = std::max(2.0f, 6 * scale);
        out.push_back(ring);
        HudShape knob;
        knob.Type = HudShape::Kind::Circle;
        float kr = r * 0.45f;
        knob.Rect = {k.x - kr, k.y - kr, 2 * kr, 2 * kr};
        knob.Tint = {1, 1, 1, 0.85f};
        out.push_back(knob);
    }
    if (controls.menuOpen()) {
        menu.Build(out);
    } else if (!paused) {
        PauseMenu::BuildPauseButton(width, height, out);
    } else {
        HudShape dim;
        dim.Rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        dim.Tint = {0.02f, 0.04f, 0.1f, 0.55f};
        out.push_back(dim);
        HudShape title;
        title.Type = HudShape::Kind::Text;
        title.Rect = {0, height * 0.5f, static_cast<float>(width), 120 * scale};
        title.Value = "PAUSED";
        title.PixelSize = 110 * scale;
        title.Shadow = true;
        out.push_back(title);
        title.Rect.y -= 110 * scale;
        title.Value = "Esc or click to play on";
        title.PixelSize = 48 * scale;
        out.push_back(title);
    }
}

// ============================== settings ==============================

// The settings take hold at once: the volumes, the walk keys, the smooth edges, and the window
// when its part changed since `before` (so a volume step never undoes a window the player
// dragged larger).
void Apply(const Settings& s, const Settings& before, Window& window, AudioService& audio, Controls& controls,
           Renderer& renderer) {
    renderer.SetSamples(s.Samples(Renderer::SoftwareRenderer()));
    audio.SetVolume(SoundBus::Music, s.MusicVolume);
    audio.SetVolume(SoundBus::Effects, s.EffectsVolume);
    controls.SetWalkKeys(s.WalkKeys[0], s.WalkKeys[1], s.WalkKeys[2], s.WalkKeys[3]);
    if (s.Fullscreen != before.Fullscreen) window.SetFullscreen(s.Fullscreen);
    if (!s.Fullscreen && (s.Fullscreen != before.Fullscreen || s.WindowWidth != before.WindowWidth ||
                          s.WindowHeight != before.WindowHeight))
        window.SetSize(s.WindowWidth, s.WindowHeight);
}

// ============================== the run's steps ==============================

// The game's window, sized by the command line or else by the settings; null when there is no
// display or no OpenGL (told on `err`).
std::unique_ptr<Window> OpenGameWindow(const Options& o, const Settings& settings, bool timed,
                                       std::ostream& err) {
    Window::Failure failure = Window::Failure::None;
    std::string why;
    auto window = Window::Open({.Title = "Bridgehead",
                                .Width = o.windowGiven ? o.windowWidth : settings.WindowWidth,
                                .Height = o.windowGiven ? o.windowHeight : settings.WindowHeight,
                                .Fullscreen = o.fullscreen || (!o.windowGiven && settings.Fullscreen),
                                .VSync = !timed,
                                // Smooth edges are the renderer's (Renderer::SetSamples).
                                .Samples = 0},
                               &failure, &why);
    if (!window) {
        if (failure == Window::Failure::NoDisplay)
            err << "bridgehead: no display to open a window on (" << why
                << "); run with --headless to play without one\n";
        else
            err << "bridgehead: cannot open the game window: " << why << "\n";
        return nullptr;
    }
    // A size from the settings fits the screen it opens on (one from --window is taken as given).
    if (!o.windowGiven && !o.fullscreen && !settings.Fullscreen)
        window->SetSize(settings.WindowWidth, settings.WindowHeight);
    Camera::SetScreenSize(window->DrawableWidth(), window->DrawableHeight());
    return window;
}

// The renderer and the HUD's drawer; false when OpenGL cannot build them (told on `err`).
bool MakeDrawers(const fs::path& content, std::unique_ptr<Renderer>& renderer, std::unique_ptr<ImGuiHud>& hud,
                 std::ostream& err) {
    try {
        renderer = std::make_unique<Renderer>();
        renderer->SetContentFolder(content);
        // The game's own font if it ships one, else the system's DejaVu Sans Bold.
        std::string font = (content / "fonts" / "HudFont.ttf").string();
        std::error_code ec;
        if (!fs::is_regular_file(font, ec)) font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        hud = std::make_unique<ImGuiHud>(font);
    } catch (const std::exception& e) {
        err << "bridgehead: cannot draw the game: " << e.what() << "\n";
        return false;
    }
    return true;
}

// The level loaded a step a frame behind the loading screen, which is drawn each step. Returns
// the loader's status when it fails; `status` becomes 1 when the halfway picture asked for
// could not be written.
int LoadBehindTheScreen(HeadlessSession& session, Window& window, Renderer& renderer, ImGuiHud& hud,
                        const Options& o, std::ostream& err, int& status) {
    // The start scene: one step of the loader a frame, drawn, ending on 100 %.
    LoadingScreen loading;
    Scene blank;
    std::vector<HudShape> screen;
    auto clock = std::chrono::steady_clock::now();
    auto show = [&](float progress) {
        auto now = std::chrono::steady_clock::now();
        loading.Step(std::chrono::duration<double>(now - clock).count(), progress);
        clock = now;
        const int w = window.DrawableWidth(), h = window.DrawableHeight();
        renderer.Render(blank, nullptr, w, h);
        screen.clear();
        loading.Build(w, h, screen);
        hud.Draw(screen, w, h, 1.0f / 60.0f, [](const std::string&) { return 0u; });
        window.Swap();
        SDL_PumpEvents();
    };
    show(0);
    for (bool shot = o.loadingScreenshot.empty();;) {
        HeadlessSession::LoadStep step = session.LoadNext(/*firstFrame=*/true);
        if (step.status != 0) return step.status;
        show(step.progress);
        if (!shot && step.progress >= 0.5f) {
            // Halfway: the bar, its percentage and the dots all show.
            shot = true;
            std::unique_ptr<Texture> picture =
                ReadFramebuffer(window.DrawableWidth(), window.DrawableHeight());
            std::string saveWhy;
            if (!SavePicture(*picture, o.loadingScreenshot, &saveWhy)) {
                err << "bridgehead: " << saveWhy << "\n";
                status = 1;
            }
        }
        if (step.done) break;
    }
    return 0;
}

// The theme and the sound device; the speaker to pump each frame, null when there is none.
SdlAudioBackend* StartSound(Scene& scene, AudioService& audio) {
    // The theme: the run's music, on the music bus, looping for as long as the game runs.
    audio.MarkMusic("Clip_Theme");
    SdlAudioBackend* speaker = nullptr;
    std::string audioWhy;
    if (auto backend = SdlAudioBackend::Open(&audioWhy)) {
        for (const auto& [name, clip] : audio.Samples()) backend->AddClip(name, clip, audio.BusOf(name));
        speaker = backend.get();
        audio.SetBackend(std::move(backend));
    } else {
        log::Once("sound-device", log::Level::Warning,
                  "no sound device (" + audioWhy + "); the game plays silent");
    }

    if (audio.HasClip("Clip_Theme")) {
        auto& theme = scene.CreateObject("Music").AddComponent<AudioSource>();
        theme.Clip = "Clip_Theme";
        theme.SetLoop(true);
        theme.Play();
    }
    return speaker;
}

// A level that brings no camera of its own gets one that follows the player's commander.
void EnsureCamera(Scene& scene) {
    if (Camera::Main(scene)) return;
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.AddComponent<FollowCamera>();
}

// The world, then the HUD over it: world labels, the HUD, the overlay and the diagnostics.
void DrawFrame(Scene& scene, Renderer& renderer, ImGuiHud& hud, SpriteBook& sprites, Input& input,
               UiService& ui, Controls& controls, PauseMenu& menu, std::optional<Diagnostics>& diagnostics,
               int w, int h, double dt, std::vector<HudShape>& shapes) {
    const Camera* camera = Camera::Main(scene);
    renderer.Render(scene, camera, w, h);
    shapes.clear();
    // The button under a held pointer, if it went down on that button.
    const GameObject* held = nullptr;
    if (input.GetPointer())
        if (Button* b = ui.ButtonAt(ScreenToViewport(input.PointerPosition()));
            b && b == ui.ButtonAt(ScreenToViewport(input.PointerDownPosition())))
            held = &b->gameObject();
    // The HUD is laid out first, so that the world labels under its backings are left out; the
    // labels are then moved in front of it, to be drawn under it.
    BuildHud(ui, shapes, held);
    const size_t hudShapes = shapes.size();
    if (camera) {
        const RenderList& seen = renderer.LastList();
        BuildWorldLabels(seen.Labels, seen.TagClearZones, shapes, *camera, shapes);
        std::rotate(shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(hudShapes), shapes.end());
    }
    BuildImmediateLabels(ui, shapes);
    AddOverlay(controls, menu, w, h, shapes);
    if (diagnostics) {
        diagnostics->Step(scene, dt);
        diagnostics->Build(scene, w, h, shapes);
    }
    hud.Draw(shapes, w, h, static_cast<float>(dt), [&](const std::string& n) { return sprites.Find(n); });
}

// The last frame as the picture --screenshot asks for; false when it could not be written (told
// on `err`).
bool Screenshot(const Options& o, int w, int h, int64_t frames, std::ostream& out, std::ostream& err) {
    if (o.screenshot.empty()) return true;
    std::unique_ptr<Texture> shot = ReadFramebuffer(w, h);
    std::string saveWhy;
    if (!SavePicture(*shot, o.screenshot, &saveWhy)) {
        err << "bridgehead: " << saveWhy << "\n";
        return false;
    }
    out << "bridgehead: wrote " << o.screenshot << " (" << w << "x" << h << ", " << frames << " frames)\n";
    return true;
}

}  // namespace

// ============================== the run ==============================

int RunWindowed(const Options& o, const AppHooks& hooks, std::ostream& out, std::ostream& err) {
    const bool timed = o.frames.has_value() || !o.screenshot.empty();
    const int64_t frames = o.frames.value_or(timed ? 60 : 0);

    // The player's settings come first: they size the window, unless the command line does.
    std::string settingsWhy;
    const std::optional<fs::path> settingsFile = DefaultSettingsPath(settingsWhy);
    SettingsLoad loaded;
    if (settingsFile) loaded = LoadSettings(*settingsFile);
    if (!loaded.Report.empty()) err << "bridgehead: " << loaded.Report << "\n";
    Settings settings = loaded.Value;

    std::unique_ptr<Window> window = OpenGameWindow(o, settings, timed, err);
    if (!window) return 2;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ImGuiHud> hud;
    const fs::path content = hooks.contentDir.empty() ? fs::path("content") : fs::path(hooks.contentDir);
    if (!MakeDrawers(content, renderer, hud, err)) return 2;

    int status = 0;
    {
        // The scene goes before the renderer and the window: its sources stop their sounds and
        // its textures are let go while the device and the context still exist.
        // The same start as a headless run: content, then the save, then the level.
        Options run = o;
        if (run.ads.empty()) run.ads = settings.Ads;
        HeadlessSession session(run, hooks, err);
        if (hooks.loadContent || hooks.setUpLevel) {
            if (int failed = LoadBehindTheScreen(session, *window, *renderer, *hud, o, err, status))
                return failed;
        } else {
            // No level: a bare scene with what the controls and the HUD read.
            session.BeginEmpty();
            session.scene().AddService<Input>();
            session.scene().AddService<UiService>(session.scene());
            session.scene().AddService<AudioService>();
        }
        // The level's set-up added input, the HUD's service and sound with its clips, as for a
        // headless run; the window only brings the devices.
        Scene& scene = session.scene();
        Input& input = scene.RequireService<Input>();
        UiService& ui = scene.RequireService<UiService>();
        AudioService& audio = scene.RequireService<AudioService>();
        SdlAudioBackend* speaker = StartSound(scene, audio);
        EnsureCamera(scene);

        Controls controls(scene, input, ui);
        PauseMenu menu(settings);
        menu.SetSoftwareRenderer(Renderer::SoftwareRenderer());
        controls.SetMenu(&menu);
        Apply(settings, settings, *window, audio, controls, *renderer);
        SDL_GameController* pad = nullptr;
        SpriteBook sprites(content / "sprites", *renderer);
        std::vector<HudShape> shapes;
        std::optional<Diagnostics> diagnostics;
        if (o.diagnostics) diagnostics.emplace();
        auto last = std::chrono::steady_clock::now();
        bool running = true;
        int fittedWidth = 0, fittedHeight = 0;
        for (int64_t frame = 0; running; ++frame) {
            const int w = window->DrawableWidth(), h = window->DrawableHeight();
            Camera::SetScreenSize(w, h);
            controls.SetStickRadius(130.0f * UiScale());
            controls.SetPauseButton(PauseMenu::PauseButton(w, h));
            menu.SetScreen(w, h);
            const float ppp = window->PixelsPerPoint() > 0 ? window->PixelsPerPoint() : 1.0f;
            menu.SetWindowSize(static_cast<int>(std::lround(static_cast<float>(w) / ppp)),
                               static_cast<int>(std::lround(static_cast<float>(h) / ppp)));
            if (hooks.onWindowFrame) hooks.onWindowFrame(scene);
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (!Translate(e, controls, pad, window->PixelsPerPoint(), h, !timed)) running = false;
            if (menu.TakeChange()) {
                Apply(menu.settings(), settings, *window, audio, controls, *renderer);
                settings = menu.settings();
                std::string saveWhy = settingsWhy;
                if (!settingsFile || !SaveSettings(*settingsFile, settings, saveWhy))
                    log::Once(
                        "settings-save", log::Level::Warning,
                        "the settings could not be kept (" + saveWhy + "); they last until the game ends");
            }
            if (controls.quitAsked()) running = false;
            if (!running) break;
            if (pad)
                controls.SetPad(PadStick(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                                         SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)));
            controls.FeedStick();

            auto now = std::chrono::steady_clock::now();
            double dt = timed ? o.frameStep : std::chrono::duration<double>(now - last).count();
            last = now;
            // A stall (a dragged window, a breakpoint) is one long frame, not a jump in the game.
            dt = std::clamp(dt, 1e-4, 0.1);
            if (!controls.paused()) RunFrame(scene, dt);
            // No frame runs while paused, so the HUD follows a window the menu resized by itself.
            else if (w != fittedWidth || h != fittedHeight)
                ui.Refit();
            fittedWidth = w, fittedHeight = h;

            DrawFrame(scene, *renderer, *hud, sprites, input, ui, controls, menu, diagnostics, w, h, dt,
                      shapes);
            if (speaker) speaker->Pump();
            if (timed && frame + 1 >= frames) {
                if (!Screenshot(o, w, h, frame + 1, out, err)) status = 1;
                running = false;
            }
            window->Swap();
        }
        if (pad) SDL_GameControllerClose(pad);
        // Pause and quit reach the game, every write is done, the save closes.
        session.End();
    }
    return status;
}

}  // namespace bh
