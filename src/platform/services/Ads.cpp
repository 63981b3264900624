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

std::shared_ptr<Ad> AdService::Make(AdKind kind, std::string unitId) {
    auto ad = std::make_shared<Ad>(*this, kind, std::move(unitId));
    ads_.push_back(ad);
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

void AdService::Schedule(Ad& ad, double delay, Pending::What what) {
    // Find the shared owner of this ad so the event can tell if it was dropped meanwhile.
    for (auto& a : ads_)
        if (a.get() == &ad) {
            pending_.push_back({now_ + delay, a, what});
            return;
        }
}

void Ad::LoadAd(const AdRequest&) {
    if (destroyed_ || loading_) return;
    loading_ = true;
    service_->history_.push_back(std::string("load ") + AdKindName(kind_) + " " + unitId_);
    service_->Schedule(*this, service_->settings_.loadSeconds, AdService::Pending::What::LoadDone);
}

void Ad::Show() {
    if (destroyed_) return;
    service_->history_.push_back(std::string("show ") + AdKindName(kind_) + " " + unitId_);
    if (!loaded_) {
        if (kind_ == AdKind::Rewarded && events.onFailedToShow) events.onFailedToShow("Ad is not ready");
        return;
    }
    if (kind_ == AdKind::Banner) {
        showing_ = true;
        return;
    }
    loaded_ = false;  // one show per load
    service_->Schedule(*this, 0.0, AdService::Pending::What::ShowStart);
}

void Ad::Destroy() {
    destroyed_ = true;
    loaded_ = showing_ = false;
}

void AdService::FrameStep(float dt) {
    now_ += dt;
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
                ad->loading_ = false;
                if (settings_.fill) {
                    ad->loaded_ = true;
                    if (ad->kind_ == AdKind::Banner) ad->showing_ = true;
                    if (ad->events.onLoaded) ad->events.onLoaded();
                } else if (ad->events.onFailedToLoad) {
                    ad->events.onFailedToLoad("No fill");
                }
                break;
            case Pending::What::ShowStart:
                ad->showing_ = true;
                if (ad->events.onOpening) ad->events.onOpening();
                pending_.push_back({now_ + settings_.showSeconds, ad, Pending::What::Closed});
                break;
            case Pending::What::Closed:
                ad->showing_ = false;
                if (ad->kind_ == AdKind::Rewarded && settings_.watchToEnd && ad->events.onUserEarnedReward)
                    ad->events.onUserEarnedReward(settings_.reward);
                if (ad->events.onClosed) ad->events.onClosed();
                break;
        }
    }
}

}  // namespace bh
