/*
 * Runs the game's advertisements from one component that survives scene loads. Start sets up the
 * ad libraries and requests an interstitial and a rewarded ad; such a request clears a ready flag,
 * creates the ad, subscribes handlers and starts the load. The load handlers set the flag, the
 * Show methods check it, and the close handlers request the next ad. Banners have no flag and show
 * once loaded. An earned reward stores the picked sticker in the player's record and has the car
 * apply it.
 */
#include "ads/AdsManager.h"

#include <charconv>

#include "ads/BuildSettings.h"
#include "core/PlayerRecord.h"
#include "platform/ads/VideoAds.h"
#include "platform/app/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

StaticReset resetInstance([] { AdsManager::instance.Reset(); });

// The shortest decimal text that reads back as the same number: 10, 2.5, 0.1.
std::string DecimalText(double value) {
    // The longest result is 24 characters, such as -2.2250738585072014e-308, so 32 are enough and
    // the error code is not checked.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

void LogMissing(const std::string& id, const std::string& name) {
    if (id.empty()) {
        Log::Error("Tevik: " + name + " ID not available.");
    }
}

} // namespace

void AdsManager::Reflect(Reflector<AdsManager>& r) {
    CD_FIELDS(r, TestAds, VideoAdID, AdmobAppID, AdmobInterstitialID, AdmobRewardedID,
              AdmobBannerID, bannerposition, interstitialReady, rewardedVideoReady);
    CD_OPS(r, ShowInterstitialAd, ShowRewardedVideo, ShowVideoAd, ShowBannerAd, DestroyBannerAd);
}

void AdsManager::Start() {
    instance = this;
    DontDestroyOnLoad(gameObject());
    // The game is watched more than touched while driving; the screen must not dim or lock.
    Application::set_sleepTimeout(SleepTimeout::NeverSleep);
    // Missing ids are only logged and the start goes on. The configured ids are checked in test
    // mode too, although UnitId then uses the test ones.
    CheckIDs();
    AdNetwork::Initialize([](const InitializationStatus&) {});
    AdNetwork::Initialize(AdmobAppID);
    VideoAds::Initialize(VideoAdID, TestAds);
    RequestInterstitial();
    RequestRewardedVideo();
}

void AdsManager::CheckIDs() {
    LogMissing(VideoAdID, VideoAds::kProductName);
    LogMissing(AdmobAppID, "Admob App");
    LogMissing(AdmobInterstitialID, "Admob Interstitial");
    LogMissing(AdmobRewardedID, "Admob Rewarded Video");
    LogMissing(AdmobBannerID, "Admob Banner");
}

// ---------------------------------------------------------------- requests

std::string AdsManager::UnitId(const char* testUnitSetting, const std::string& configured) const {
    // A missing test setting gives an empty id and a logged error; the configured id does not take
    // its place.
    return TestAds ? BuildSettings::Text(testUnitSetting) : configured;
}

template <class Sender, class Args>
void AdsManager::Subscribe(AdEvent<Sender, Args>& event,
                           void (AdsManager::*handler)(Sender&, const Args&)) {
    // An advertisement can outlive this component (it is on screen when a run ends).
    Ref<AdsManager> self(this);
    // The lambda takes its own copy of the Ref, since the local one ends with this call, and tests
    // it at each event.
    event.Subscribe([self, handler](Sender& sender, const Args& args) {
        if (self) {
            (self.get()->*handler)(sender, args);
        }
    });
}

// Also runs from the close handler, where the assignment below drops the manager's hold on the ad
// that just closed.
void AdsManager::RequestInterstitial() {
    // Cleared first, so that ShowInterstitialAd does not show the new ad before its load event.
    interstitialReady = false;
    interstitial = InterstitialAd::Create(UnitId("TestInterstitialID", AdmobInterstitialID));
    // Subscribed before LoadAd, so that even a load that finishes at once finds its handler.
    Subscribe(interstitial->OnAdClosed, &AdsManager::HandleInterstitialOnAdClosed);
    Subscribe(interstitial->OnAdLoaded, &AdsManager::HandleInterstitialOnAdLoaded);
    interstitial->LoadAd(AdRequest{});
}

void AdsManager::RequestRewardedVideo() {
    rewardedVideoReady = false;
    rewardedAd = RewardedAd::Create(UnitId("TestRewardedID", AdmobRewardedID));
    Subscribe(rewardedAd->OnAdLoaded, &AdsManager::HandleRewardBasedVideoLoaded);
    Subscribe(rewardedAd->OnAdClosed, &AdsManager::HandleRewardBasedVideoOnAdClosed);
    // Earning and closing are separate events: closing without a reward brings a new request but
    // no sticker.
    Subscribe(rewardedAd->OnUserEarnedReward, &AdsManager::HandleUserEarnedReward);
    rewardedAd->LoadAd(AdRequest{});
}

void AdsManager::RequestBanner() {
    AdPosition edge = bannerposition == BannerPosition::Top ? AdPosition::Top : AdPosition::Bottom;
    bannerView = BannerView::Create(UnitId("TestBannerID", AdmobBannerID), AdSize::Banner(), edge);
    Subscribe(bannerView->OnAdLoaded, &AdsManager::HandleBannerOnAdLoaded);
    bannerView->LoadAd(AdRequest{});
}

// ---------------------------------------------------------------- the game's requests

void AdsManager::ShowInterstitialAd() {
    if (interstitialReady) {
        interstitial->Show();
    } else {
        // Nothing is shown for this call; the ad requested here can serve a later one.
        RequestInterstitial();
    }
}

void AdsManager::ShowRewardedVideo() {
    if (rewardedVideoReady) {
        rewardedAd->Show();
    } else {
        RequestRewardedVideo();
    }
}

void AdsManager::ShowVideoAd() {
    if (VideoAds::IsReady()) {
        VideoAds::Show();
    } else {
        VideoAds::Initialize(VideoAdID, TestAds);
    }
}

void AdsManager::ShowBannerAd() {
    RequestBanner();
}

void AdsManager::DestroyBannerAd() {
    // Leaving a drive that never put up a banner has nothing to take down.
    if (bannerView) {
        bannerView->Destroy();
    }
}

// ---------------------------------------------------------------- events

void AdsManager::HandleBannerOnAdLoaded(BannerView&, const AdEventArgs&) {
    if (bannerView) {
        bannerView->Show();
    }
}

void AdsManager::HandleInterstitialOnAdClosed(InterstitialAd&, const AdEventArgs&) {
    RequestInterstitial();
}

void AdsManager::HandleInterstitialOnAdLoaded(InterstitialAd&, const AdEventArgs&) {
    interstitialReady = true;
}

void AdsManager::HandleRewardBasedVideoLoaded(RewardedAd&, const AdEventArgs&) {
    rewardedVideoReady = true;
}

void AdsManager::HandleRewardBasedVideoOnAdClosed(RewardedAd&, const AdEventArgs&) {
    RequestRewardedVideo();
}

void AdsManager::HandleUserEarnedReward(RewardedAd&, const Reward& args) {
    Log::Info("HandleRewardedAdRewarded event received for " + DecimalText(args.Amount) + " " +
              args.Type);
    ApplyPickedSticker();
    RequestRewardedVideo();
}

void AdsManager::ApplyPickedSticker() {
    // The hook may be unset, or set and return null; both end in the warning below.
    RewardedStickerTarget* paint = paintInstance ? paintInstance() : nullptr;
    if (!paint) {
        // A rewarded advertisement watched from the menu: there is no car to put a sticker on.
        Log::Warning("HandleRewardedAdRewarded: no car is being painted; no sticker was applied");
        return;
    }
    // Stored before CheckColor, which applies the stored sticker; the other order would apply the
    // old one.
    PlayerRecord::SetString(PlayerRecord::SkinKey(paint->StickerCarName()), paint->PickedSticker());
    paint->CheckColor();
}

CD_REGISTER(AdsManager)

} // namespace cd
