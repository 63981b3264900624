#pragma once
// A headless run of the game: its scene and its save, frame by frame, with the two ways a run can
// end and start again on the same save:
//   restart: pause and quit events reach the game, the level ends, the save is closed cleanly;
//   crash:   the save is dropped at once and the level torn down without any quit event, as if
//            the process had been killed (only what was already written survives).

#include <functional>
#include <iosfwd>
#include <memory>

#include "platform/app/App.h"
#include "platform/services/Ads.h"

namespace bh {

class Scene;
class Store;
struct SceneLasting;

// The advertising service's settings a run's options ask for.
AdService::Settings AdSettingsOf(const Options& options);

class HeadlessSession {
  public:
    HeadlessSession(const Options& options, const AppHooks& hooks, std::ostream& err);
    ~HeadlessSession();

    // Loads the content, opens the save, sets the level up. Returns 0 or the exit status.
    int Begin();
    // The same start one step a call, for a loading screen: read the files and build the
    // templates, open the save, build the level, and (with `firstFrame`) run the level's first
    // frame, in which it bakes its navigation. `progress` is the share done, 0 to 1.
    struct LoadStep {
        bool done = false;
        int status = 0;  // non-zero: the start failed (the reason is printed)
        float progress = 0;
    };
    LoadStep LoadNext(bool firstFrame);
    // An empty scene with no level and no save.
    void BeginEmpty();
    void Frame();
    // Ends the level and starts it again on the same save; a non-empty `level` is another level
    // folder, played from then on. Returns 0 or the exit status.
    int Restart(bool crash, const std::string& level = "");
    // Runs once, at the next Begin, after the save is opened and before the level sets itself up:
    // a scenario's `set` lines seed the save there, so the level starts from that state.
    void BeforeNextSetUp(std::function<void(Store&)> seed) { seed_ = std::move(seed); }
    // Quit events, save closed.
    void End();

    Scene& scene() { return *scene_; }
    double FrameStep() const { return options_.frameStep; }

  private:
    void NewScene();
    int OpenSave();
    void TearDown(bool crash);
    Options options_;
    const AppHooks& hooks_;
    std::ostream& err_;
    std::string savePath_;
    std::unique_ptr<Scene> scene_;
    uint64_t runs_ = 0;
    int loadStep_ = 0;  // LoadNext's next step
    std::function<void(Store&)> seed_;
    std::unique_ptr<SceneLasting> lasting_;  // the run-level services between two levels
};

}  // namespace bh
