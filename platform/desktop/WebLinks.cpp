/*
 * Hands web addresses to the system's browser and text to the clipboard through SDL, logging
 * failures and returning the notice for the player.
 */
#include "platform/desktop/WebLinks.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>

#include "platform/runtime/Log.h"

namespace cd {

bool WebLinks::IsWebAddress(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t hostStart = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
    if (hostStart == 0 || url.size() <= hostStart) {
        return false;
    }
    // Control characters and spaces have no place in an address and could fool a browser.
    return std::none_of(url.begin(), url.end(),
                        [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

std::string WebLinks::Open(const std::string& url) {
    // Must come before SDL_OpenURL, which would also accept other schemes.
    if (!IsWebAddress(url)) {
        Log::Warning("Not opening " + url + ": only http and https addresses open in the browser");
        return "This link cannot be opened";
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Cannot open " + url + ": " + SDL_GetError());
        return "The web browser could not be started";
    }
    Log::Info("Opened " + url + " in the browser");
    return "";
}

// The text is copied as given, without the address check that Open makes.
std::string WebLinks::CopyToClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning(std::string("Cannot copy to the clipboard: ") + SDL_GetError());
        return "The link could not be copied";
    }
    return "Link copied";
}

} // namespace cd
