/*
 * Runs ads against the service's own clock, which moves only in FrameStep. Loading an ad, or
 * showing a loaded interstitial or rewarded video, queues a Pending entry with a due time, and
 * FrameStep later changes the ad's flags and calls its handlers. In house mode a shown ad also
 * becomes `showing_`, with its opening time and reward state beside it, and stays until
 * CloseShowing; in other modes a queued Closed entry ends it. Queue entries and `showing_` hold
 * weak references, so neither keeps an ad alive.
 */
#include "platform/services/Ads.h"

#include <algorithm>

namespace bh {

const char* AdKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner:
            return "banner";
        case AdKind::Interstitial:
            return "interstitial";
        case AdKind::Rewarded:
            return "rewarded";
    }
    return "?";
}

std::optional<AdMode> AdModeByName(std::string_view name) {
    // Going through AdModeName keeps the spellings in one place. A new mode must be added to this
    // list to be found by name.
    for (AdMode m : {AdMode::Simulated, AdMode::House, AdMode::Off})
        if (name == AdModeName(m)) return m;
    return std::nullopt;
}

const char* AdModeName(AdMode mode) {
    switch (mode) {
        case AdMode::Simulated:
            return "simulated";
        case AdMode::House:
            return "house";
        case AdMode::Off:
            return "off";
    }
    return "?";
}

std::shared_ptr<Ad> AdService::Make(AdKind kind, std::string unitId) {
    auto ad = std::make_shared<Ad>(*this, kind, std::move(unitId));
    ads_.push_back(ad);
    // A use count of 1 means that only this list still holds the ad. The new ad survives the sweep
    // because the local `ad` is its second owner. Dropped ads are removed only here, so one may
    // live on until the next ad is made.
    std::erase_if(ads_, [](const std::shared_ptr<Ad>& a) { return a.use_count() == 1 || a->destroyed(); });
    return ad;
}

std::shared_ptr<Ad> AdService::CreateBanner(std::string unitId, AdPosition) {
    return Make(AdKind::Banner, std::move(unitId));
}
std::shared_ptr<Ad> AdService::CreateInterstitial(std::string unitId) {
    return Make(AdKind::Interstitial, std::move(unitId));
}
std::shared_ptr<Ad> AdService::CreateRewarded(std::string unitId) {
    return Make(AdKind::Rewarded, std::move(unitId));
}

// With the clock at 10 and a delay of 0.5 the entry falls due at 10.5. An ad that is not in `ads_`
// gets no entry.
void AdService::Schedule(Ad& ad, double delay, Pending::What what) {
    // Find the shared owner of this ad so the event can tell if it was dropped meanwhile.
    for (auto& a : ads_)
        if (a.get() == &ad) {
            pending_.push_back({now_ + delay, a, what});
            return;
        }
}

void Ad::LoadAd(const AdRequest&) {
    // A second request during a load is ignored and leaves no history line; `loading_` clears when
    // the result is delivered.
    if (destroyed_ || loading_) return;
    loading_ = true;
    service_->history_.push_back(std::string("load ") + AdKindName(kind_) + " " + unitId_);
    service_->Schedule(*this, service_->settings_.loadSeconds, AdService::Pending::What::LoadDone);
}

void Ad::Show() {
    if (destroyed_) return;
    service_->history_.push_back(std::string("show ") + AdKindName(kind_) + " " + unitId_);
    if (!loaded_) {
        // Called straight from Show, not through the queue. Other kinds that are not loaded return
        // without a report.
        if (kind_ == AdKind::Rewarded && events.onFailedToShow) events.onFailedToShow("Ad is not ready");
        return;
    }
    if (kind_ == AdKind::Banner) {
        showing_ = true;
        return;
    }
    loaded_ = false;  // one show per load
    // Even with no delay the opening waits for FrameStep to deliver it.
    service_->Schedule(*this, 0.0, AdService::Pending::What::ShowStart);
}

// Queued entries stay where they are; FrameStep drops them when it sees `destroyed_`. No onClosed
// is called.
void Ad::Destroy() {
    destroyed_ = true;
    loaded_ = showing_ = false;
}

// The result is a plain pointer that owns nothing, so it should not be kept: a later Make may
// release the ad.
Ad* AdService::Showing() const {
    Ad* ad = showing_.lock().get();
    return ad && ad->showing_ && !ad->destroyed_ ? ad : nullptr;
}

double AdService::RewardCountdown() const {
    Ad* ad = Showing();
    if (!ad || ad->kind_ != AdKind::Rewarded || earned_) return 0;
    // A 5 s video opened 2 s ago gives 3.
    return std::max(0.0, settings_.showSeconds - ShowingFor());
}

bool AdService::BannerShowing() const {
    return std::any_of(ads_.begin(), ads_.end(), [](const std::shared_ptr<Ad>& a) {
        return a->kind() == AdKind::Banner && a->showing() && !a->destroyed();
    });
}

bool AdService::CanClose() const {
    Ad* ad = Showing();
    if (!ad) return false;
    // The clock is a sum of float steps and may land a hair under the limit; the small tolerance
    // absorbs that.
    return ad->kind_ == AdKind::Rewarded || ShowingFor() >= settings_.closeAfterSeconds - 1e-9;
}

bool AdService::CloseShowing() {
    if (!CanClose()) return false;
    auto ad = showing_.lock();
    // Cleared before the handler runs, so onClosed already finds no ad holding the game. The local
    // `ad` keeps the object alive meanwhile.
    showing_.reset();
    Close(*ad);
    return true;
}

void AdService::Close(Ad& ad) {
    ad.showing_ = false;
    history_.push_back(std::string("close ") + AdKindName(ad.kind_) + " " + ad.unitId_);
    if (ad.events.onClosed) ad.events.onClosed();
}

void AdService::FrameStep(float dt) {
    now_ += dt;
    // A house video's countdown reaching zero earns its reward; the player closes it after.
    if (Ad* ad = Showing();
        ad && ad->kind_ == AdKind::Rewarded && !earned_ && ShowingFor() >= settings_.showSeconds - 1e-9) {
        // Set before the handler is called, so the reward is given once per showing.
        earned_ = true;
        history_.push_back("reward " + ad->unitId_);
        if (ad->events.onUserEarnedReward) ad->events.onUserEarnedReward(settings_.reward);
    }
    // Handlers may create ads and schedule more events; those wait for their own time.
    size_t n = pending_.size();
    for (size_t i = 0; i < n && !pending_.empty(); ++i) {
        Pending p = pending_.front();
        pending_.pop_front();
        if (p.due > now_ + 1e-9) {
            pending_.push_back(p);
            continue;
        }
        auto ad = p.ad.lock();
        if (!ad || ad->destroyed_) continue;
        switch (p.what) {
            case Pending::What::LoadDone:
                // Cleared before the handlers, so that onFailedToLoad can ask for another load at
                // once.
                ad->loading_ = false;
                // House ads are the game's own: they always fill. Off: nothing ever does.
                if (settings_.mode == AdMode::House ||
                    (settings_.mode == AdMode::Simulated && settings_.fill)) {
                    ad->loaded_ = true;
                    if (ad->kind_ == AdKind::Banner) {
                        ad->showing_ = true;
                        ++opened_[static_cast<size_t>(AdKind::Banner)];
                    }
                    if (ad->events.onLoaded) ad->events.onLoaded();
                } else if (ad->events.onFailedToLoad) {
                    ad->events.onFailedToLoad("No fill");
                }
                break;
            case Pending::What::ShowStart:
                ad->showing_ = true;
                ++opened_[static_cast<size_t>(ad->kind_)];
                if (settings_.mode == AdMode::House) {
                    // On the screen until the player closes it.
                    showing_ = ad;
                    shownAt_ = now_;
                    earned_ = false;
                } else {
                    pending_.push_back({now_ + settings_.showSeconds, ad, Pending::What::Closed});
                }
                if (ad->events.onOpening) ad->events.onOpening();
                break;
            case Pending::What::Closed:
                if (ad->kind_ == AdKind::Rewarded && settings_.watchToEnd && ad->events.onUserEarnedReward)
                    ad->events.onUserEarnedReward(settings_.reward);
                Close(*ad);
                break;
        }
    }
    // Comes last, so the presenter sees the state after this step's deliveries.
    if (presenter_) presenter_();
}

}  // namespace bh
