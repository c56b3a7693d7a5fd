#pragma once

#include <string>

namespace cd {

// What the desktop does with the game's web addresses and shares.
class WebLinks {
public:
    // Only http and https addresses go to the browser: a file:, javascript: or custom scheme
    // from a downloaded configuration must not open whatever program claims it.
    static bool IsWebAddress(const std::string& url);
    // Opens it in the system's browser (SDL runs xdg-open with the address as one argument,
    // no shell). Returns what the player should be told, or "" when the browser started.
    static std::string Open(const std::string& url);
    // Puts the text on the clipboard; the notice for the player.
    static std::string CopyToClipboard(const std::string& text);
};

} // namespace cd
