/*
 * Keeps one game scene at a time and takes it through start, frames, restart and end. A start runs
 * LoadNext's steps in order: a fresh scene with its content, then the save, then the level,
 * because the level is set up on a scene that already holds its Store. TearDown ends a scene and
 * NewScene builds the next; between the two, lasting_ carries the run-level services of a clean
 * end. The save path is settled once and kept, so later starts open the same save.
 */
#include "platform/app/Session.h"

#include <ostream>
#include <utility>

#include "platform/app/Frame.h"
#include "platform/app/SaveCommand.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerFinder.h"
#include "platform/core/Scene.h"
#include "platform/services/Ads.h"
#include "platform/store/Store.h"

namespace bh {

// A wrapper, so that the header can forward-declare it and hold a pointer without including
// Scene.h.
struct SceneLasting {
    Scene::Lasting Services;
};

AdService::Settings AdSettingsOf(const Options& options) {
    AdService::Settings s;
    s.mode = AdModeByName(options.ads).value_or(AdMode::Simulated);
    if (options.adFill) s.fill = *options.adFill;
    if (options.adWatch) s.watchToEnd = *options.adWatch;
    if (options.adShowSeconds) s.showSeconds = *options.adShowSeconds;
    return s;
}

HeadlessSession::HeadlessSession(const Options& options, const AppHooks& hooks, std::ostream& err)
    : options_(options), hooks_(hooks), err_(err) {}

HeadlessSession::~HeadlessSession() {
    if (scene_) TearDown(/*crash=*/false);
}

int HeadlessSession::Begin() {
    loadStep_ = 0;
    for (;;) {
        LoadStep step = LoadNext(/*firstFrame=*/false);
        if (step.status != 0) return step.status;
        if (step.done) return 0;
    }
}

// The step counter moves on after a failed step too, so the caller stops at the first `done` and
// passes the same `firstFrame` throughout. Once the save is open, progress is 2/4 = 0.5 with the
// first frame and 2/3 without it.
HeadlessSession::LoadStep HeadlessSession::LoadNext(bool firstFrame) {
    const int steps = firstFrame ? 4 : 3;
    auto after = [&](int status) {
        ++loadStep_;
        return LoadStep{.done = status != 0 || loadStep_ >= steps,
                        .status = status,
                        .progress = static_cast<float>(loadStep_) / static_cast<float>(steps)};
    };
    switch (loadStep_) {
        case 0:
            NewScene();
            return after(hooks_.loadContent ? hooks_.loadContent(*scene_, options_, err_) : 0);
        case 1:
            return after(OpenSave());
        case 2:
            return after(hooks_.setUpLevel ? hooks_.setUpLevel(*scene_, options_, err_) : 0);
        case 3:
            Frame();
            return after(0);
        default:
            return {.done = true, .progress = 1};
    }
}

int HeadlessSession::OpenSave() {
    if (savePath_.empty()) {
        savePath_ = options_.save;
        if (savePath_.empty()) {
            std::string why;
            auto path = DefaultSavePath(true, why);
            if (!path) {
                err_ << "bridgehead: " << why << "\n";
                return 2;
            }
            savePath_ = *path;
        }
        log::Info("save " + savePath_);
    }
    StoreError storeError;
    auto store = Store::Open(savePath_, storeError);
    if (!store) {
        err_ << DescribeOpenFailure(storeError, savePath_);
        return 2;
    }
    Store& opened = scene_->AddService<Store>(std::move(*store));
    // The seed is emptied before it runs, so a later start does not repeat it. A save that fails
    // to open returns above and leaves the seed waiting for the next start.
    if (auto seed = std::exchange(seed_, nullptr)) seed(opened);
    return 0;
}

void HeadlessSession::BeginEmpty() { NewScene(); }

void HeadlessSession::NewScene() {
    // A level started again gets the next seed, so a restart does not replay the same draws.
    scene_ = std::make_unique<Scene>(options_.seed + runs_++);
    if (hooks_.findPlayer) scene_->AddService<PlayerFinder>(hooks_.findPlayer);
    // The run-level services of the level before, if any: the advertising goes on where it was.
    if (lasting_) scene_->PutLasting(std::move(std::exchange(lasting_, nullptr)->Services));
    // Added only when the carried services brought none; otherwise a restart would begin with
    // fresh settings and counts.
    if (!scene_->FindService<AdService>()) scene_->AddService<AdService>(AdSettingsOf(options_));
}

void HeadlessSession::Frame() { RunFrame(*scene_, options_.frameStep); }

// Needs a scene. The services are taken out before the scene is destroyed, and only on the clean
// way, so after a crash NewScene finds nothing to carry over.
void HeadlessSession::TearDown(bool crash) {
    if (crash) {
        // Nothing the game does while it is torn down reaches the save.
        scene_->TakeService<Store>().reset();
    } else {
        scene_->SendApplicationPause(true);
        scene_->SendApplicationQuit();
        // The run goes on past a restart (a crash is a new run).
        lasting_ = std::make_unique<SceneLasting>(SceneLasting{scene_->TakeLasting()});
    }
    scene_.reset();
}

void HeadlessSession::End() {
    if (scene_) TearDown(false);
    lasting_.reset();
}

// A named level is stored in options_, so later restarts play it too. TearDown needs a scene, so
// this cannot follow End.
int HeadlessSession::Restart(bool crash, const std::string& level) {
    TearDown(crash);
    if (!level.empty()) options_.level = level;
    return Begin();
}

}  // namespace bh
