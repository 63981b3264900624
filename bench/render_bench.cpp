// Rendering benchmark: CPU time of the render submission and draw calls per frame, in a real
// window (run it under a display, e.g. xvfb-run -a), on the default level (drawn as primitive
// shapes, then with its models) and on the stand-in level at three sizes.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/default/bench/bench_render [--frames N]
//
// Submission is everything the CPU does to hand a frame to OpenGL: gathering the scene,
// uploading instances, issuing the shadow, main and billboard passes, and building and issuing
// the HUD. The GPU's own work is not in it (with Mesa's software rasteriser it runs on other
// threads and at the swap); the whole frame's wall time is printed alongside for scale.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/Frame.h"
#include "platform/app/Window.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Wav.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerFinder.h"
#include "platform/core/Scene.h"
#include "platform/render/FollowCamera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/store/Store.h"
#include "platform/ui/HudDraw.h"
#include "platform/ui/ImGuiHud.h"
#include "platform/ui/UiService.h"

#include "Showcase.h"
#include "economy/Character.h"
#include "game/Island.h"
#include "war/EnemySoldiers.h"
#include "war/PrincipalSoldiers.h"
#include "world/GameHooks.h"
#include "world/Level.h"
#include "world/MainGame.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

bool noop = false;

void BuildStandIn(bh::Scene& scene, const bh::ShowcaseDef& def) {
    bh::BuildShowcase(scene, def);
    scene.AddService<bh::PlayerFinder>(bh::GameHooks().findPlayer);
    bh::RegisterSoundClips(scene.RequireService<bh::AudioService>(), BRIDGEHEAD_CONTENT_DIR "/sounds");
    bh::GameObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<bh::Camera>();
    cam.AddComponent<bh::FollowCamera>();
}

// The default level from an empty save in a temporary folder, as the game starts it.
bool BuildDefaultLevel(bh::Scene& scene) {
    bh::LevelLoad load = bh::LoadLevel(scene, bh::DefaultContentDir(), bh::DefaultLevelDir());
    if (!load.ok()) {
        std::fprintf(stderr, "bench_render: %s\n", load.error.c_str());
        return false;
    }
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "bh_render_bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    bh::StoreError error;
    auto store = bh::Store::Open((dir / "save.db").string(), error);
    if (!store) {
        std::fprintf(stderr, "bench_render: %s\n", error.message.c_str());
        return false;
    }
    scene.AddService<bh::Store>(std::move(*store));
    bh::StartLevel(scene, *load.game);
    return true;
}

// The default level with 400 soldiers in view around the commander, half of each side, in their
// commanders' looks, idling (their figures posed each frame).
bool BuildDefaultLevelWithSoldiers(bh::Scene& scene) {
    if (!BuildDefaultLevel(scene)) return false;
    bh::RunFrame(scene, 1.0 / 60);
    auto* content = scene.FindService<bh::ContentService>();
    auto* game = scene.FindObjectOfType<bh::MainGame>();
    if (!content || !game || !game->PrincipalCharacter) return false;
    bh::GameObject* player = &game->PrincipalCharacter->gameObject();
    bh::GameObject* rival = game->Level().Islands[1]->GetComponent<bh::Island>()->Island_Owner.Get();
    const bh::Vec3 at = player->transform().position();
    bh::PrincipalSoldiers* last = nullptr;
    for (int k = 0; k < 400; ++k) {
        const bool ours = k % 2 == 0;
        bh::GameObject* tpl = content->library().FindTemplate(ours ? "Soldier Player" : "Soldier Enemy");
        if (!tpl) return false;
        const bh::Vec3 place{at.x - 9.5f + static_cast<float>(k % 20), at.y,
                             at.z - 9.5f + static_cast<float>(k / 20)};
        bh::GameObject& o = scene.Instantiate(*tpl, place, bh::Quat{});
        if (auto* s = o.GetComponent<bh::PrincipalSoldiers>()) {
            s->Captain = player;
            s->HitTimer = 1.5f;  // slow blows: the back rows box for a while
            last = s;
        }
        auto* e = o.GetComponent<bh::EnemySoldiers>();
        if (!e) continue;
        e->Captain = rival ? rival : player;
        e->HitTimer = 1.5f;
        // The back rows duel (each soldier with the defender beside it), so boxing and hit
        // poses are in the picture too.
        if (k >= 300 && last) {
            last->StartRoutine(last->ManageDirection("Enemy", &o, {}));
            e->StartRoutine(e->ManageDirection("Enemy", &last->gameObject()));
        }
    }
    return true;
}

void Measure(const char* name, const std::function<bool(bh::Scene&)>& build, int frames,
             bh::Renderer& renderer, bh::ImGuiHud& hud, bh::Window& window) {
    bh::Scene scene(1);
    if (!build(scene)) return;
    auto* ui = scene.FindService<bh::UiService>();

    std::vector<double> submit, collect, hudMs, wall;
    std::vector<double> calls;
    size_t instances = 0;
    std::vector<bh::HudShape> shapes;
    const int w = window.DrawableWidth(), h = window.DrawableHeight();
    for (int f = 0; f < frames + 30; ++f) {
        auto t0 = Clock::now();
        bh::RunFrame(scene, 1.0 / 60);
        bh::RenderStats stats = renderer.Render(scene, bh::Camera::Main(scene), w, h);
        auto t1 = Clock::now();
        shapes.clear();
        bh::BuildHud(*ui, shapes);
        bh::BuildImmediateLabels(*ui, shapes);
        // Mesa's no-op driver crashes on the HUD's buffer updates; the HUD is measured with
        // the real driver.
        int hudCalls = noop ? 0 : hud.Draw(shapes, w, h, 1.0f / 60, {});
        auto t2 = Clock::now();
        window.Swap();
        auto t3 = Clock::now();
        if (f < 30) continue;  // warm-up: shader compiles, first uploads
        submit.push_back(stats.SubmitSeconds * 1000 + Ms(t1, t2));
        collect.push_back(stats.CollectSeconds * 1000);
        hudMs.push_back(Ms(t1, t2));
        calls.push_back(stats.DrawCalls + hudCalls);
        wall.push_back(Ms(t0, t3));
        instances = stats.Drawn;
    }
    // Counted once the level has set itself up (a level's world wakes in its first frame).
    size_t renderers = scene.FindObjectsOfType<bh::MeshRenderer>().size();
    std::printf(
        "%-28s %6zu renderers %5zu in view | submit median %.3f ms (p95 %.3f) [gather %.3f, HUD %.3f] | "
        "draw calls %.0f | whole frame %.2f ms\n",
        name, renderers, instances, Median(submit), Percentile(submit, 0.95), Median(collect), Median(hudMs),
        Median(calls), Median(wall));
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    noop = std::getenv("GALLIUM_NOOP") != nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
    bh::Window::Failure failure;
    std::string why;
    auto window = bh::Window::Open({.Width = 540, .Height = 960, .VSync = false}, &failure, &why);
    if (!window) {
        std::fprintf(stderr, "bench_render: no window (%s); run it under a display, e.g. xvfb-run -a\n",
                     why.c_str());
        return 2;
    }
    bh::Camera::SetScreenSize(window->DrawableWidth(), window->DrawableHeight());
    bh::Renderer renderer;
    bh::ImGuiHud hud("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    std::printf("540x960 (%d samples a pixel), %d frames each, medians of one run\n", renderer.Samples(),
                frames);
    // The level's look before and after its models, in the same run: first every renderer drawn
    // as its primitive shape (as the level was drawn before it had models), then with the models.
    renderer.SetMeshFilesShown(false);
    Measure("default level, shapes", BuildDefaultLevel, frames, renderer, hud, *window);
    Measure("... 400 soldiers, shapes", BuildDefaultLevelWithSoldiers, frames, renderer, hud, *window);
    renderer.SetMeshFilesShown(true);
    Measure("default level, models", BuildDefaultLevel, frames, renderer, hud, *window);
    Measure("... 400 soldiers, models", BuildDefaultLevelWithSoldiers, frames, renderer, hud, *window);
    auto standIn = [](bh::ShowcaseDef def) {
        return [def](bh::Scene& scene) {
            BuildStandIn(scene, def);
            return true;
        };
    };
    Measure("stand-in level (4 islands)", standIn({}), frames, renderer, hud, *window);
    Measure("large (10 islands, r 12)", standIn({.Islands = 10, .IslandRadius = 12, .SoldiersPerIsland = 40}),
            frames, renderer, hud, *window);
    Measure("huge (16 islands, r 16)", standIn({.Islands = 16, .IslandRadius = 16, .SoldiersPerIsland = 60}),
            frames, renderer, hud, *window);
    return 0;
}
