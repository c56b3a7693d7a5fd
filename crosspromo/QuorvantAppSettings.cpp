/*
 * Builds the app's settings from two text resources: ids and flags from the settings resource, the
 * key from the build settings. Either all fields read well or Load returns nothing.
 */
#include "crosspromo/QuorvantAppSettings.h"

#include "crosspromo/QvRecords.h"
#include "platform/app/Resources.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// Parsing is told not to throw; malformed text yields a value that is no object, so every kind of
// failure ends as an empty string.
std::string BuildSetting(const char* key) {
    auto text = Resources::LoadText("BuildSettings");
    if (!text) {
        return "";
    }
    auto settings = Json::parse(*text, nullptr, false);
    if (!settings.is_object() || !settings.contains(key) || !settings[key].is_string()) {
        return "";
    }
    return settings[key].get<std::string>();
}

} // namespace

std::optional<QuorvantAppSettings> QuorvantAppSettings::Load() {
    auto text = Resources::LoadText(kResource);
    if (!text) {
        return std::nullopt;
    }
    Json json;
    std::string error;
    QuorvantAppSettings s;
    if (!QvJson::ParseObject(*text, json, error) ||
        !QvJson::ReadString(json, "appIdAppStore", s.appIdAppStore, error) ||
        !QvJson::ReadString(json, "appIdGooglePlay", s.appIdGooglePlay, error) ||
        !QvJson::ReadString(json, "appIdWSA", s.appIdWSA, error) ||
        !QvJson::ReadString(json, "appIdWebGL", s.appIdWebGL, error) ||
        !QvJson::ReadBool(json, "enableAdTracking", s.enableAdTracking, error)) {
        Log::Error(std::string(kResource) + ": " + error);
        return std::nullopt;
    }
    // A missing key does not fail the load; Quorvant::Initialize checks for an empty one.
    s.apiKey = BuildSetting("QuorvantApiKey");
    return s;
}

} // namespace cd
