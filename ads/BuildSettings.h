#pragma once

#include <string>
#include <string_view>

namespace cd {

// The settings of this build, from assets/resources/BuildSettings.json: the store and web pages
// the menu opens and the ad network's test units the ads manager uses in test mode. (The
// configured ad ids are copied into the first scene's AdsManager when the scenes are written.)
namespace BuildSettings {

inline constexpr const char* kResource = "BuildSettings";

// The text under `key`; empty, with an error naming the file and the key, when it is missing.
std::string Text(std::string_view key);

// The game's own page on the store: the details page with the package id as its `id`.
std::string StoreDetailsPage();
// The maker's page on the store, the developer's name as its `id`.
std::string StoreDeveloperPage();
std::string PrivacyPolicyPage();

// `value` percent-encoded for a URL query ("City Drive" gives "City%20Drive").
std::string QueryEncoded(std::string_view value);

} // namespace BuildSettings
} // namespace cd
