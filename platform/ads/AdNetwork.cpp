/*
 * Puts banner and full-screen advertisements on top of LocalAdNetwork, which does the loading and
 * showing and counts the calls. An advertisement is created, loaded and then shown; a finished
 * load sets loaded_ and raises OnAdLoaded. Load callbacks hold weak references, while a
 * full-screen advertisement on show is held by its own callbacks.
 */
#include "platform/ads/AdNetwork.h"

#include "platform/ads/LocalAdNetwork.h"

namespace cd {
namespace {

constexpr double kInterstitialSeconds = 5;
constexpr double kRewardedSeconds = 10;
// What our network pays for a rewarded advertisement watched to its end.
const Reward kReward{"Reward", 1};

// The name an SDK call is counted under: "interstitial-load", "rewarded-show".
std::string CallName(AdFormat format, const char* call) {
    return std::string(format == AdFormat::Rewarded ? "rewarded" : "interstitial") + call;
}

} // namespace

void AdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    LocalAdNetwork::Post([onComplete = std::move(onComplete)] {
        // Calling an empty std::function throws, so a caller may pass none.
        if (onComplete) {
            onComplete(InitializationStatus{});
        }
    });
}

void AdNetwork::Initialize(const std::string& appId) {
    LocalAdNetwork::SetAppId(appId);
}

// ---------------------------------------------------------------- banner

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position) {}

std::shared_ptr<BannerView> BannerView::Create(std::string unitId, AdSize size,
                                               AdPosition position) {
    LocalAdNetwork::Count("banner-create");
    std::shared_ptr<BannerView> banner(new BannerView(std::move(unitId), size, position));
    // The strip belongs to the screen until it is destroyed, not to whoever holds the handle.
    LocalAdNetwork::AddBanner(banner);
    return banner;
}

void BannerView::LoadAd(const AdRequest&) {
    if (destroyed_) {
        return;
    }
    LocalAdNetwork::Load(unitId_, [weak = weak_from_this()] {
        // The strong reference keeps the banner alive while its handlers run. Destroyed is tested
        // again because Destroy may have come while the load was pending.
        auto self = weak.lock();
        if (self && !self->destroyed_) {
            self->loaded_ = true;
            self->OnAdLoaded.Raise(*self, AdEventArgs{});
        }
    });
}

void BannerView::Show() {
    LocalAdNetwork::Count("banner-show");
    // Showing a destroyed banner is still counted but leaves it hidden.
    shown_ = !destroyed_;
}

void BannerView::Destroy() {
    LocalAdNetwork::Count("banner-destroy");
    destroyed_ = true;
    // Comes last, as the list may hold the last reference to this banner; no member is touched
    // afterwards.
    LocalAdNetwork::RemoveBanner(this);
}

// ---------------------------------------------------------------- full screen

template <AdFormat Format>
std::shared_ptr<FullScreenAd<Format>> FullScreenAd<Format>::Create(std::string unitId) {
    return std::shared_ptr<FullScreenAd>(new FullScreenAd(std::move(unitId)));
}

template <AdFormat Format> void FullScreenAd<Format>::LoadAd(const AdRequest&) {
    LocalAdNetwork::Count(CallName(Format, "-load"));
    // An advertisement the game has let go of is not worth finishing.
    LocalAdNetwork::Load(unitId_, [weak = this->weak_from_this()] {
        if (auto self = weak.lock()) {
            self->loaded_ = true;
            self->OnAdLoaded.Raise(*self, AdEventArgs{});
        }
    });
}

template <AdFormat Format> void FullScreenAd<Format>::Show() {
    LocalAdNetwork::Count(CallName(Format, "-show"));
    // Each showing needs a load of its own. The second test covers an advertisement loaded again
    // while it is still on screen.
    if (!loaded_ || LocalAdNetwork::IsOnScreen(this)) {
        return;
    }
    LocalAdNetwork::ScreenAd ad;
    ad.format = Format;
    ad.unitId = unitId_;
    ad.length = Format == AdFormat::Rewarded ? kRewardedSeconds : kInterstitialSeconds;
    // Captured by the callbacks, so the advertisement outlives a caller that drops its handle
    // before the reward or close event.
    auto self = this->shared_from_this();
    std::function<void()> onEarned;
    // For interstitials this branch is not instantiated and onEarned stays empty.
    if constexpr (Format == AdFormat::Rewarded) {
        onEarned = [self] { self->OnUserEarnedReward.Raise(*self, kReward); };
    }
    bool shown = LocalAdNetwork::ShowFullScreen(
        ad, self, std::move(onEarned), [self] { self->OnAdClosed.Raise(*self, AdEventArgs{}); });
    // When the network refuses, loaded_ stays set and Show can be tried again without another
    // load.
    if (shown) {
        loaded_ = false; // shown once
    }
}

// The template's members are defined in this source file, so other files can link only against the
// formats instantiated here; a new format needs its own line.
template class FullScreenAd<AdFormat::Interstitial>;
template class FullScreenAd<AdFormat::Rewarded>;

} // namespace cd
