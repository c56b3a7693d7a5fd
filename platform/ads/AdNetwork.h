#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/runtime/ValueType.h"

namespace cd {

// The ad network SDK: a banner, an interstitial (full screen, skippable) and a rewarded
// advertisement (full screen, pays when watched to its end). Behind it is our local ad network
// (LocalAdNetwork.h): loads finish after a configured latency with a configured fill rate, and
// every event reaches its handlers on the main thread at the start of a frame, never inside the
// call that caused it.

enum class AdFormat { Banner, Interstitial, Rewarded, Video };
CD_ENUM_NAMES(AdFormat, "banner", "interstitial", "rewarded", "video")

enum class AdPosition { Top, Bottom };
CD_ENUM_NAMES(AdPosition, "Top", "Bottom")

// Density-independent pixels, as banner sizes are published.
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize Banner() { return {320, 50}; }
};

// A load request; the game asks for no targeting and no extras.
struct AdRequest {};

struct AdEventArgs {};

struct Reward {
    std::string Type;
    double Amount = 0;
};

struct InitializationStatus {};

// Handlers receive the advertisement that raised the event and its arguments.
template <class Sender, class Args> class AdEvent {
public:
    using Handler = std::function<void(Sender&, const Args&)>;

    void Subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
    void Raise(Sender& sender, const Args& args) const {
        auto handlers = handlers_; // a handler may subscribe more
        for (const Handler& h : handlers) {
            h(sender, args);
        }
    }

private:
    std::vector<Handler> handlers_;
};

struct NoAdEvent {};

class AdNetwork {
public:
    // The completion callback runs at the start of a later frame.
    static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
    static void Initialize(const std::string& appId);
};

// A banner strip at one edge of the screen. It appears once it has loaded and been shown, and
// stays until destroyed, whatever the game does with its own handle.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    static std::shared_ptr<BannerView> Create(std::string unitId, AdSize size, AdPosition position);

    void LoadAd(const AdRequest& request);
    void Show();
    void Destroy();

    AdEvent<BannerView, AdEventArgs> OnAdLoaded;

    const std::string& unitId() const { return unitId_; }
    AdPosition position() const { return position_; }
    AdSize size() const { return size_; }
    bool IsLoaded() const { return loaded_; }
    bool IsShown() const { return shown_ && loaded_ && !destroyed_; }
    bool IsDestroyed() const { return destroyed_; }

private:
    friend class LocalAdNetwork;
    BannerView(std::string unitId, AdSize size, AdPosition position);

    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false;
    bool shown_ = false;
    bool destroyed_ = false;
};

// A full-screen advertisement: an interstitial the player can close at any time, or a
// rewarded one that pays (OnUserEarnedReward) only when watched to its end; closing it earlier
// pays nothing, and the reward comes before the close. One object shows once: after it has
// closed, a new one is needed.
template <AdFormat Format>
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd<Format>> {
    static_assert(Format == AdFormat::Interstitial || Format == AdFormat::Rewarded);

public:
    static std::shared_ptr<FullScreenAd> Create(std::string unitId);

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded_; }
    // Shows it when it has loaded; otherwise does nothing.
    void Show();

    AdEvent<FullScreenAd, AdEventArgs> OnAdLoaded;
    AdEvent<FullScreenAd, AdEventArgs> OnAdClosed;
    // Only a rewarded advertisement has it: an interstitial never pays.
    [[no_unique_address]] std::conditional_t<Format == AdFormat::Rewarded,
                                             AdEvent<FullScreenAd, Reward>, NoAdEvent>
        OnUserEarnedReward;

    const std::string& unitId() const { return unitId_; }

private:
    explicit FullScreenAd(std::string unitId) : unitId_(std::move(unitId)) {}

    std::string unitId_;
    bool loaded_ = false;
};

using InterstitialAd = FullScreenAd<AdFormat::Interstitial>;
using RewardedAd = FullScreenAd<AdFormat::Rewarded>;
extern template class FullScreenAd<AdFormat::Interstitial>;
extern template class FullScreenAd<AdFormat::Rewarded>;

} // namespace cd
