#pragma once

#include <string>

namespace cd {

// The video-ads SDK: full-screen video advertisements without a reward, from one default
// placement. Once initialised with a game id it keeps an advertisement loading; after one has
// been shown and closed it loads the next.
class VideoAds {
public:
    static constexpr const char* kProductName = "Video Ads";

    static void Initialize(const std::string& gameId, bool testMode);
    static bool IsReady();
    // Shows the ready advertisement; does nothing when none is ready.
    static void Show();

    static bool testMode();

private:
    static void LoadNext();
};

} // namespace cd
