#pragma once
// The advertising service, in process. It behaves like a mobile advertising library: ads are
// created per unit identifier, loaded by a request, report loaded / failed to load, are shown,
// report opening, an earned reward (rewarded videos) and closed. Nothing is downloaded and no
// advertising network is linked; the service runs in one of three modes (AdMode):
//   simulated  loads succeed or fail by rule after a short delay and a shown ad "plays" for a
//              while, invisibly: headless runs and tests;
//   house      the game's own cards: a shown interstitial or rewarded video holds the game (no
//              game time, no input to the world) until the player closes it; the HUD draws it. An
//              interstitial may be closed 3 s after it opened; a rewarded video counts down and
//              is earned only when its countdown reaches zero;
//   off        every load reports no fill, so nothing is ever shown.
// Events are delivered on the main thread at the service's frame step, never inside a call.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scene.h"

namespace bh {

class AdService;

struct AdRequest {};  // an empty request: no targeting, no keywords
struct AdReward {
    double amount = 0;
    std::string type;
};
enum class AdKind { Banner, Interstitial, Rewarded };
enum class AdMode { Simulated, House, Off };
// "simulated", "house", "off"; nothing for another word.
std::optional<AdMode> AdModeByName(std::string_view name);
const char* AdModeName(AdMode mode);
enum class AdPosition { Bottom, Top };

struct AdEvents {
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void(const std::string& message)> onFailedToShow;
    std::function<void(const AdReward&)> onUserEarnedReward;
    std::function<void()> onLeavingApplication;
};

class Ad {
  public:
    Ad(AdService& service, AdKind kind, std::string unitId)
        : service_(&service), kind_(kind), unitId_(std::move(unitId)) {}
    AdKind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded_; }
    // Banners show when loaded if asked to; interstitials and rewarded videos play once per load.
    void Show();
    void Destroy();
    bool destroyed() const { return destroyed_; }
    bool showing() const { return showing_; }
    AdEvents events;

  private:
    friend class AdService;
    AdService* service_;
    AdKind kind_;
    std::string unitId_;
    bool loaded_ = false;
    bool loading_ = false;
    bool showing_ = false;
    bool destroyed_ = false;
};

class AdService : public SceneService {
  public:
    struct Settings {
        AdMode mode = AdMode::Simulated;
        double loadSeconds = 0.5;  // from a request to loaded / failed
        double showSeconds = 5.0;  // how long an interstitial or video plays; house: the video's countdown
        double closeAfterSeconds = 3.0;  // house: an interstitial's close button comes after this
        bool fill = true;                // false: every load fails ("No fill")
        bool watchToEnd = true;          // false: the user closes rewarded videos early (no reward)
        AdReward reward{1.0, "Reward"};
    };

    AdService() = default;
    explicit AdService(Settings s) : settings_(std::move(s)) {}
    // One service for the whole run: its loaded ads, deliveries and history go on across levels.
    bool OutlivesLevel() const override { return true; }

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    std::shared_ptr<Ad> CreateBanner(std::string unitId, AdPosition position = AdPosition::Bottom);
    std::shared_ptr<Ad> CreateInterstitial(std::string unitId);
    std::shared_ptr<Ad> CreateRewarded(std::string unitId);

    // Every request and show, in order ("load banner X", "show interstitial Y", ...): for tests and
    // the diagnostics overlay.
    const std::vector<std::string>& History() const { return history_; }

    // Delivers the loads and shows that came due (app/Frame.cpp). `dt` is real time: a house ad
    // counts down while the game it holds stands still.
    void FrameStep(float dt);

    // House mode: the interstitial or rewarded video on the screen, or null.
    Ad* Showing() const;
    // True while a house ad is on the screen: the frame runs only the HUD and the service.
    bool HoldsTheGame() const { return Showing() != nullptr; }
    // Seconds the showing ad has been open.
    double ShowingFor() const { return now_ - shownAt_; }
    // A house rewarded video's seconds left to its reward (0 once earned).
    double RewardCountdown() const;
    // The player may close it: an interstitial after closeAfterSeconds, a rewarded video any
    // time (before its countdown ends, for nothing).
    bool CanClose() const;
    // The player closes the showing house ad. Returns false when there is none or it may not be
    // closed yet.
    bool CloseShowing();
    // Whether a loaded banner is up.
    bool BannerShowing() const;
    // Called after every step, held or not: the HUD's presenter of house ads relabels from here.
    void SetPresenter(std::function<void()> presenter) { presenter_ = std::move(presenter); }
    // How many ads of a kind have opened (banners: have shown) since the service began.
    int Opened(AdKind kind) const { return opened_[static_cast<size_t>(kind)]; }

  private:
    friend class Ad;
    struct Pending {
        double due;
        std::weak_ptr<Ad> ad;
        enum class What { LoadDone, ShowStart, Closed } what;
    };
    void Schedule(Ad& ad, double delay, Pending::What what);
    std::shared_ptr<Ad> Make(AdKind kind, std::string unitId);

    void Close(Ad& ad);

    Settings settings_;
    double now_ = 0;
    std::function<void()> presenter_;
    std::weak_ptr<Ad> showing_;  // house mode
    double shownAt_ = 0;
    bool earned_ = false;
    int opened_[3] = {0, 0, 0};
    std::vector<std::shared_ptr<Ad>> ads_;
    std::deque<Pending> pending_;
    std::vector<std::string> history_;
};

const char* AdKindName(AdKind kind);

}  // namespace bh
