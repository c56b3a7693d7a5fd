/*
 * Runs the single video placement as a cycle over the shared VideoState: Initialize starts a load,
 * its callback sets ready, Show spends it, and closing the advertisement calls LoadNext again.
 */
#include "platform/ads/VideoAds.h"

#include "platform/ads/LocalAdNetwork.h"

namespace cd {
namespace {

constexpr double kVideoSeconds = 8;

} // namespace

void VideoAds::LoadNext() {
    auto& video = LocalAdNetwork::video();
    if (video.ready || video.loading || video.gameId.empty()) {
        return;
    }
    // An unfilled request returns false, so loading stays clear and a later call may ask again.
    video.loading = LocalAdNetwork::Load(video.gameId, [] {
        auto& v = LocalAdNetwork::video();
        v.loading = false;
        v.ready = true;
    });
}

void VideoAds::Initialize(const std::string& gameId, bool testMode) {
    LocalAdNetwork::Count("video-init");
    auto& video = LocalAdNetwork::video();
    if (video.gameId != gameId) {
        video = {};
        video.gameId = gameId;
    }
    video.testMode = testMode;
    LoadNext();
}

bool VideoAds::IsReady() {
    return LocalAdNetwork::video().ready;
}

void VideoAds::Show() {
    LocalAdNetwork::Count("video-show");
    auto& video = LocalAdNetwork::video();
    if (!video.ready) {
        return;
    }
    LocalAdNetwork::ScreenAd ad;
    ad.format = AdFormat::Video;
    ad.unitId = video.gameId;
    ad.length = kVideoSeconds;
    ad.testMode = video.testMode;
    // ready is cleared only once the advertisement is on screen; if another one occupies it, this
    // one stays ready for a later Show.
    if (LocalAdNetwork::ShowFullScreen(ad, nullptr, nullptr, [] { LoadNext(); })) {
        video.ready = false;
    }
}

bool VideoAds::testMode() {
    return LocalAdNetwork::video().testMode;
}

} // namespace cd
