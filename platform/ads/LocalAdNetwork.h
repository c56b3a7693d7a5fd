#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdNetwork.h"

namespace cd {

// The video SDK's placement, as the network keeps it.
struct VideoState {
    std::string gameId;
    bool testMode = false;
    bool ready = false;
    bool loading = false;
};

// Our own ad network, behind both advertising SDKs (AdNetwork.h, VideoAds.h). It serves
// placeholder advertisements of ours: a load finishes `latency` real seconds after it was asked
// for when the network fills it (a share `fillRate` of the requests, spread evenly), and events
// wait in a queue that is emptied at the start of each frame, on the main thread.
//
// Headless nothing is drawn; the desktop draws `screenAd()` as a full-screen advertisement with
// its countdown and close button, and `shownBanners()` as strips at their edges. Each launch
// starts afresh: every load filled after 0.5 s, no advertisement anywhere, no calls counted.
class LocalAdNetwork {
public:
    // ---- configuration
    static void SetFillRate(double rate); // 0 (nothing fills) to 1 (everything fills)
    static double fillRate();
    static void SetLatency(double seconds);
    static double latency();

    // ---- what the SDKs were asked to do, for tests
    // How often an SDK call was made since launch; the names are kCountedCalls.
    static int CallCount(std::string_view call);
    static constexpr const char* kCountedCalls[] = {
        "banner-create",     "banner-show",       "banner-destroy",
        "interstitial-load", "interstitial-show", "rewarded-load",
        "rewarded-show",     "video-init",        "video-show"};
    static bool IsCountedCall(std::string_view call);
    // The unit ids (and video game ids) every load was sent with, in order.
    static const std::vector<std::string>& requestedUnits();
    static const std::string& appId();

    // ---- what the screen shows
    struct ScreenAd {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        double length = 0;      // seconds the advertisement runs
        double secondsLeft = 0; // its countdown, in real time; 0 once it has run to its end
        bool rewardEarned = false;
        bool testMode = false; // the video SDK runs in its test mode
    };
    // The full-screen advertisement on screen, or null.
    static const ScreenAd* screenAd();
    struct BannerStrip {
        AdPosition position = AdPosition::Top;
        AdSize size;
        std::string unitId;
    };
    static std::vector<BannerStrip> shownBanners();

    // ---- what the player does
    // The close button of the full-screen advertisement; false when none is on screen.
    static bool CloseScreenAd();
    // Lets the countdown run out at once: a rewarded advertisement pays.
    static bool WatchToEnd();

private:
    friend class AdNetwork;
    friend class BannerView;
    template <AdFormat> friend class FullScreenAd;
    friend class VideoAds;

    static void Count(std::string_view call);
    static void SetAppId(std::string appId);
    // `onLoaded` runs at the start of the frame the load finishes in, if the network fills it;
    // false when it does not (an unfilled load never answers).
    static bool Load(const std::string& unitId, std::function<void()> onLoaded);
    // Queued for the start of the next frame.
    static void Post(std::function<void()> event);
    // Puts an advertisement on screen; false when another one is there already. `keepAlive`
    // holds the advertisement object until it has closed.
    static bool ShowFullScreen(ScreenAd ad, std::shared_ptr<void> keepAlive,
                               std::function<void()> onEarned, std::function<void()> onClosed);
    static bool IsOnScreen(const void* ad);
    static void AddBanner(std::shared_ptr<BannerView> banner);
    static void RemoveBanner(const BannerView* banner);

    static VideoState& video();
};

} // namespace cd
