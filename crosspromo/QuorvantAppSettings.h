#pragma once

#include <optional>
#include <string>

namespace cd {

// The app's ids at the publisher's service and its key, a settings resource shipped with the
// game (assets/resources/QuorvantAppSettings.json). The key is not written into the resource:
// it comes from the build settings ("QuorvantApiKey"), so a release build sets its own.
struct QuorvantAppSettings {
    static constexpr const char* kResource = "QuorvantAppSettings";

    std::string apiKey; // developer id, "|", the session key
    std::string appIdAppStore;
    std::string appIdGooglePlay;
    std::string appIdWSA;
    std::string appIdWebGL;
    bool enableAdTracking = true;

    // Null when the resource is missing or unreadable (the reason is logged).
    static std::optional<QuorvantAppSettings> Load();
};

} // namespace cd
