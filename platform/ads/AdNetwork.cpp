#include "platform/ads/AdNetwork.h"

#include "platform/ads/LocalAdNetwork.h"

namespace cd {
namespace {

constexpr double kInterstitialSeconds = 5;
constexpr double kRewardedSeconds = 10;
// What our network pays for a rewarded advertisement watched to its end.
const Reward kReward{"Reward", 1};

} // namespace

void AdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    LocalAdNetwork::Post([onComplete = std::move(onComplete)] {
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
        auto self = weak.lock();
        if (self && !self->destroyed_) {
            self->loaded_ = true;
            self->OnAdLoaded.Raise(*self, AdEventArgs{});
        }
    });
}

void BannerView::Show() {
    LocalAdNetwork::Count("banner-show");
    shown_ = !destroyed_;
}

void BannerView::Destroy() {
    LocalAdNetwork::Count("banner-destroy");
    destroyed_ = true;
    LocalAdNetwork::RemoveBanner(this);
}

// ---------------------------------------------------------------- interstitial

std::shared_ptr<InterstitialAd> InterstitialAd::Create(std::string unitId) {
    return std::shared_ptr<InterstitialAd>(new InterstitialAd(std::move(unitId)));
}

void InterstitialAd::LoadAd(const AdRequest&) {
    LocalAdNetwork::Count("interstitial-load");
    // An advertisement the game has let go of is not worth finishing.
    LocalAdNetwork::Load(unitId_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->loaded_ = true;
            self->OnAdLoaded.Raise(*self, AdEventArgs{});
        }
    });
}

void InterstitialAd::Show() {
    LocalAdNetwork::Count("interstitial-show");
    if (!loaded_ || LocalAdNetwork::IsOnScreen(this)) {
        return;
    }
    LocalAdNetwork::ScreenAd ad;
    ad.format = AdFormat::Interstitial;
    ad.unitId = unitId_;
    ad.length = kInterstitialSeconds;
    auto self = shared_from_this();
    bool shown = LocalAdNetwork::ShowFullScreen(
        ad, self, nullptr, [self] { self->OnAdClosed.Raise(*self, AdEventArgs{}); });
    if (shown) {
        loaded_ = false; // shown once
    }
}

// ---------------------------------------------------------------- rewarded

std::shared_ptr<RewardedAd> RewardedAd::Create(std::string unitId) {
    return std::shared_ptr<RewardedAd>(new RewardedAd(std::move(unitId)));
}

void RewardedAd::LoadAd(const AdRequest&) {
    LocalAdNetwork::Count("rewarded-load");
    LocalAdNetwork::Load(unitId_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->loaded_ = true;
            self->OnAdLoaded.Raise(*self, AdEventArgs{});
        }
    });
}

void RewardedAd::Show() {
    LocalAdNetwork::Count("rewarded-show");
    if (!loaded_ || LocalAdNetwork::IsOnScreen(this)) {
        return;
    }
    LocalAdNetwork::ScreenAd ad;
    ad.format = AdFormat::Rewarded;
    ad.unitId = unitId_;
    ad.length = kRewardedSeconds;
    auto self = shared_from_this();
    bool shown = LocalAdNetwork::ShowFullScreen(
        ad, self, [self] { self->OnUserEarnedReward.Raise(*self, kReward); },
        [self] { self->OnAdClosed.Raise(*self, AdEventArgs{}); });
    if (shown) {
        loaded_ = false;
    }
}

} // namespace cd
