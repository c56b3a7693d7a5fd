/*
 * Plays the part of an ad server and its screen inside the process, with its data in one
 * NetworkState reached through State(). Load queues a request that wins a fill, Tick moves it to
 * the event queue once its latency has passed, and DeliverEvents runs its callback. The
 * full-screen slot holds one advertisement at a time, and its reward and close go through the same
 * event queue.
 */
#include "platform/ads/LocalAdNetwork.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/app/RuntimeWatch.h"
#include "platform/runtime/CommitScope.h"

namespace cd {
namespace {

constexpr double kDefaultLatency = 0.5;

struct PendingLoad {
    double dueAt = 0;
    std::function<void()> onLoaded;
};

// keepAlive doubles as the advertisement's identity in IsOnScreen; VideoAds has no such object and
// passes null.
struct OnScreen {
    LocalAdNetwork::ScreenAd ad;
    std::shared_ptr<void> keepAlive;
    std::function<void()> onEarned;
    std::function<void()> onClosed;
};

struct NetworkState {
    double fillRate = 1;
    double latency = kDefaultLatency;
    // Spreads a partial fill rate evenly and the same way every run: a load fills each time
    // the credit reaches a whole request.
    double fillCredit = 0;
    std::map<std::string, int, std::less<>> calls;
    std::vector<std::string> requestedUnits;
    std::string appId;
    std::vector<PendingLoad> loads;
    std::vector<std::function<void()>> events;
    std::vector<std::shared_ptr<BannerView>> banners;
    std::optional<OnScreen> screen;
    double lastTick = 0;
    VideoState video;
};

void Tick();

double Now() {
    return Runtime::Exists() ? Runtime::Current().RealTime() : 0;
}

// Each access goes through here, so a new runtime is noticed before old data can be read. The
// reset drops loads, events, banners and the screen together, and lastTick starts at the current
// time so that the first countdown step does not span the time before it.
NetworkState& State() {
    static NetworkState state;
    static RuntimeWatch watch(FramePhase::FrameStart, [] { Tick(); });
    if (watch.CheckNewRuntime()) {
        state = NetworkState{};
        state.lastTick = Now();
    }
    return state;
}

// With a rate of 0.4 the credit runs 0.4, 0.8, 1.2: the third request fills and leaves 0.2, then
// 0.6 and 1.0 fill the fifth. The tolerance is for rounding, since ten additions of 0.1 end just
// below 1.
bool TakeFill(NetworkState& s) {
    s.fillCredit += std::clamp(s.fillRate, 0.0, 1.0);
    if (s.fillCredit >= 1 - 1e-9) {
        s.fillCredit -= 1;
        return true;
    }
    return false;
}

void FinishDueLoads(NetworkState& s, double now) {
    // Loads still waiting go to the front and due ones to the back; the stable form keeps request
    // order, so callbacks are queued in the order the loads were asked for.
    auto due = std::stable_partition(s.loads.begin(), s.loads.end(),
                                     [now](const PendingLoad& l) { return l.dueAt > now + 1e-9; });
    std::vector<PendingLoad> finished(std::make_move_iterator(due),
                                      std::make_move_iterator(s.loads.end()));
    s.loads.erase(due, s.loads.end());
    for (PendingLoad& load : finished) {
        s.events.push_back(std::move(load.onLoaded));
    }
}

void RunCountdown(NetworkState& s, double elapsed) {
    if (!s.screen || s.screen->ad.secondsLeft <= 0) {
        return;
    }
    // Clamping makes the end exactly 0, which the next test relies on: 0.01 s left minus a 0.016 s
    // frame gives 0, not -0.006.
    s.screen->ad.secondsLeft = std::max(0.0, s.screen->ad.secondsLeft - elapsed);
    if (s.screen->ad.secondsLeft == 0) {
        LocalAdNetwork::WatchToEnd();
    }
}

// Events raised while these run (a handler asking for the next advertisement) wait for the
// next frame, so no handler ever runs inside another SDK call.
void DeliverEvents(NetworkState& s) {
    std::vector<std::function<void()>> events;
    events.swap(s.events);
    for (auto& event : events) {
        // CloseScreenAd queues onClosed without looking at it, and calling an empty std::function
        // would throw.
        if (event) {
            CommitScope scope; // one event's writes land together, as a button's do
            event();
        }
    }
}

// Delivery comes last so that a load that falls due, or a reward earned by the countdown, reaches
// its handler in this same frame.
void Tick() {
    NetworkState& s = State();
    double now = Now();
    FinishDueLoads(s, now);
    RunCountdown(s, now - s.lastTick);
    s.lastTick = now;
    DeliverEvents(s);
}

} // namespace

void LocalAdNetwork::SetFillRate(double rate) {
    State().fillRate = std::clamp(rate, 0.0, 1.0);
}
double LocalAdNetwork::fillRate() {
    return State().fillRate;
}
void LocalAdNetwork::SetLatency(double seconds) {
    State().latency = std::max(0.0, seconds);
}
double LocalAdNetwork::latency() {
    return State().latency;
}

int LocalAdNetwork::CallCount(std::string_view call) {
    const auto& calls = State().calls;
    auto it = calls.find(call);
    return it == calls.end() ? 0 : it->second;
}

bool LocalAdNetwork::IsCountedCall(std::string_view call) {
    return std::find(std::begin(kCountedCalls), std::end(kCountedCalls), call) !=
           std::end(kCountedCalls);
}

const std::vector<std::string>& LocalAdNetwork::requestedUnits() {
    return State().requestedUnits;
}
const std::string& LocalAdNetwork::appId() {
    return State().appId;
}

const LocalAdNetwork::ScreenAd* LocalAdNetwork::screenAd() {
    auto& screen = State().screen;
    return screen ? &screen->ad : nullptr;
}

std::vector<LocalAdNetwork::BannerStrip> LocalAdNetwork::shownBanners() {
    std::vector<BannerStrip> out;
    for (const auto& banner : State().banners) {
        if (banner->IsShown()) {
            out.push_back({banner->position(), banner->size(), banner->unitId()});
        }
    }
    return out;
}

bool LocalAdNetwork::CloseScreenAd() {
    NetworkState& s = State();
    if (!s.screen) {
        return false;
    }
    // The callback must be moved out before reset() destroys it. A reward already earned was
    // queued earlier and so is delivered first.
    Post(std::move(s.screen->onClosed));
    s.screen.reset();
    return true;
}

bool LocalAdNetwork::WatchToEnd() {
    NetworkState& s = State();
    if (!s.screen) {
        return false;
    }
    ScreenAd& ad = s.screen->ad;
    ad.secondsLeft = 0;
    // rewardEarned makes the payment happen once, even if this is called again while the
    // advertisement stays on screen.
    if (ad.format == AdFormat::Rewarded && !ad.rewardEarned) {
        ad.rewardEarned = true;
        Post(s.screen->onEarned);
    }
    return true;
}

void LocalAdNetwork::Count(std::string_view call) {
    ++State().calls[std::string(call)];
}
void LocalAdNetwork::SetAppId(std::string appId) {
    State().appId = std::move(appId);
}

bool LocalAdNetwork::Load(const std::string& unitId, std::function<void()> onLoaded) {
    NetworkState& s = State();
    // Recorded before the fill is decided, so unfilled requests are listed too. An empty id skips
    // TakeFill and uses up no credit.
    s.requestedUnits.push_back(unitId);
    // A request without a unit cannot be served; like an unfilled one, it never answers.
    if (unitId.empty() || !TakeFill(s)) {
        return false;
    }
    // The due time is fixed now: asked at 2.0 with a latency of 0.5, it is due at 2.5 even if
    // SetLatency is called meanwhile.
    s.loads.push_back({Now() + s.latency, std::move(onLoaded)});
    return true;
}

void LocalAdNetwork::Post(std::function<void()> event) {
    State().events.push_back(std::move(event));
}

bool LocalAdNetwork::ShowFullScreen(ScreenAd ad, std::shared_ptr<void> keepAlive,
                                    std::function<void()> onEarned,
                                    std::function<void()> onClosed) {
    NetworkState& s = State();
    if (s.screen) {
        return false;
    }
    ad.secondsLeft = ad.length;
    s.screen =
        OnScreen{std::move(ad), std::move(keepAlive), std::move(onEarned), std::move(onClosed)};
    return true;
}

bool LocalAdNetwork::IsOnScreen(const void* ad) {
    const auto& screen = State().screen;
    return screen && screen->keepAlive.get() == ad;
}

// This shared ownership keeps a banner alive after the game drops its handle, until RemoveBanner.
void LocalAdNetwork::AddBanner(std::shared_ptr<BannerView> banner) {
    State().banners.push_back(std::move(banner));
}

void LocalAdNetwork::RemoveBanner(const BannerView* banner) {
    std::erase_if(State().banners, [banner](const auto& b) { return b.get() == banner; });
}

VideoState& LocalAdNetwork::video() {
    return State().video;
}

} // namespace cd
