#pragma once

#include <memory>
#include <string>

#include "platform/ads/AdNetwork.h"
#include "platform/runtime/Component.h"

namespace cd {

// What the rewarded payout needs of the garage's paint component (`ColorChanger`): the shown
// car's name, the sticker the player picked for the rewarded way, and applying the stored
// sticker. The garage points `AdsManager::paintInstance` at its `ColorChanger::instance`.
class RewardedStickerTarget {
public:
    virtual std::string StickerCarName() const = 0;
    virtual std::string PickedSticker() const = 0;
    virtual void CheckColor() = 0;

protected:
    ~RewardedStickerTarget() = default;
};

// The game's one way to advertisements: keeps an interstitial and a rewarded advertisement
// loading at all times, shows them on request once loaded, and puts up and takes down the
// gameplay banner. One lives for the whole run, on a surviving object of the first scene;
// everything else reaches it through `instance` and skips its request when that is empty.
class AdsManager : public Component {
    CD_COMPONENT(AdsManager, Component)
public:
    enum class BannerPosition { Top = 0, Bottom = 1 };

    static inline Ref<AdsManager> instance;
    // The paint component of the garage's shown car, or null where none is live (the menu).
    static inline RewardedStickerTarget* (*paintInstance)() = nullptr;

    bool TestAds = false;
    std::string VideoAdID;
    std::string AdmobAppID;
    std::string AdmobInterstitialID;
    std::string AdmobRewardedID;
    std::string AdmobBannerID;
    BannerPosition bannerposition = BannerPosition::Top;
    std::shared_ptr<BannerView> bannerView;
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<RewardedAd> rewardedAd;
    bool interstitialReady = false;
    bool rewardedVideoReady = false;

    static void Reflect(Reflector<AdsManager>& r);
    void Start() override;

    // None of these waits for the advertisement: the caller's next step runs at once.
    void ShowInterstitialAd();
    void ShowRewardedVideo();
    void ShowVideoAd();
    void ShowBannerAd();
    void DestroyBannerAd();

private:
    void CheckIDs();
    void RequestInterstitial();
    void RequestRewardedVideo();
    void RequestBanner();

    void HandleBannerOnAdLoaded(BannerView& sender, const AdEventArgs& args);
    void HandleInterstitialOnAdClosed(InterstitialAd& sender, const AdEventArgs& args);
    void HandleInterstitialOnAdLoaded(InterstitialAd& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoLoaded(RewardedAd& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoOnAdClosed(RewardedAd& sender, const AdEventArgs& args);
    void HandleUserEarnedReward(RewardedAd& sender, const Reward& args);

    void ApplyPickedSticker();
    // The ad network's published test unit in test mode, the configured unit otherwise.
    std::string UnitId(const char* testUnitSetting, const std::string& configured) const;
    template <class Sender, class Args>
    void Subscribe(AdEvent<Sender, Args>& event, void (AdsManager::*handler)(Sender&, const Args&));
};

CD_ENUM_NAMES(AdsManager::BannerPosition, "Top", "Bottom")

} // namespace cd
