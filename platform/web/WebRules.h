#pragma once

#include <optional>
#include <string>

namespace cd {

// The parts of an address the web layer decides on.
struct UrlParts {
    std::string scheme; // lower case
    std::string host;   // lower case
    int port = 0;       // the scheme's default when the address names none
};

// Which addresses the game may fetch and open.
namespace WebRules {

// Null when the text is not an absolute address curl can read.
std::optional<UrlParts> Parse(const std::string& url);

// Only http and https are fetched: file:, ftp: and the rest never reach the transfer.
bool IsFetchable(const std::string& url);

// The addresses handed to the system's opener: web pages and the store's own scheme.
inline constexpr const char* kStoreScheme = "market";
bool IsOpenable(const std::string& url);

// While set, only this origin ("http://127.0.0.1:8123") is reachable; any other host fails at
// once as offline. Scenario runs set it to their own local server.
void RestrictTo(const std::string& origin);
void ClearRestriction();
bool IsReachable(const std::string& url);

} // namespace WebRules
} // namespace cd
