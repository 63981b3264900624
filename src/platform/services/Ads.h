#pragma once
// The advertising service, in process. It behaves like a mobile advertising library: ads are
// created per unit identifier, loaded by a request, report loaded / failed to load, are shown,
// report opening, an earned reward (rewarded videos) and closed. Nothing is downloaded: loads
// succeed or fail by rule after a short delay in game time, and a shown ad "plays" for a while.
// Events are delivered on the main thread at the service's frame step, never inside a call.

#include <deque>
#include <functional>
#include <memory>
#include <string>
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
        double loadSeconds = 0.5;  // from a request to loaded / failed
        double showSeconds = 5.0;  // how long an interstitial or video plays
        bool fill = true;          // false: every load fails ("No fill")
        bool watchToEnd = true;    // false: the user closes rewarded videos early (no reward)
        AdReward reward{1.0, "Reward"};
    };

    AdService() = default;
    explicit AdService(Settings s) : settings_(std::move(s)) {}

    Settings& settings() { return settings_; }
    std::shared_ptr<Ad> CreateBanner(std::string unitId, AdPosition position = AdPosition::Bottom);
    std::shared_ptr<Ad> CreateInterstitial(std::string unitId);
    std::shared_ptr<Ad> CreateRewarded(std::string unitId);

    // Every request and show, in order ("load banner X", "show interstitial Y", ...): for tests and
    // the diagnostics overlay.
    const std::vector<std::string>& History() const { return history_; }

    // Delivers the loads and shows that came due (app/Frame.cpp).
    void FrameStep(float dt);

  private:
    friend class Ad;
    struct Pending {
        double due;
        std::weak_ptr<Ad> ad;
        enum class What { LoadDone, ShowStart, Closed } what;
    };
    void Schedule(Ad& ad, double delay, Pending::What what);
    std::shared_ptr<Ad> Make(AdKind kind, std::string unitId);

    Settings settings_;
    double now_ = 0;
    std::vector<std::shared_ptr<Ad>> ads_;
    std::deque<Pending> pending_;
    std::vector<std::string> history_;
};

const char* AdKindName(AdKind kind);

}  // namespace bh
