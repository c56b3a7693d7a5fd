/*
 * Reads addresses with libcurl's URL parser and decides from their parts which may be fetched,
 * opened or reached. The yes-or-no checks rest on Parse, whose lower-case scheme and host let them
 * compare plainly. The origin limit is one process-wide value, set by RestrictTo and read by
 * IsReachable; it does not change what IsFetchable or IsOpenable answer.
 */
#include "platform/web/WebRules.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace cd {
namespace {

// Empty means no limit: IsReachable then says yes without parsing.
std::optional<UrlParts> restriction;

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values
    // that bytes above 0x7F have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct UrlHandle {
    CURLU* url = curl_url();
    ~UrlHandle() { curl_url_cleanup(url); }
    std::optional<std::string> Get(CURLUPart part, unsigned flags = 0) const {
        char* value = nullptr;
        if (curl_url_get(url, part, &value, flags) != CURLUE_OK) {
            return std::nullopt;
        }
        // curl allocated this string, so it is copied first and then given back with curl_free.
        std::string out = value;
        curl_free(value);
        return out;
    }
};

bool SameOrigin(const UrlParts& a, const UrlParts& b) {
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

} // namespace

std::optional<UrlParts> WebRules::Parse(const std::string& url) {
    UrlHandle handle;
    // Non-web schemes are parsed too, so the caller can name what it refuses.
    if (!handle.url || curl_url_set(handle.url, CURLUPART_URL, url.c_str(),
                                    CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    UrlParts parts;
    parts.scheme = Lower(handle.Get(CURLUPART_SCHEME).value_or(""));
    parts.host = Lower(handle.Get(CURLUPART_HOST).value_or(""));
    if (auto port = handle.Get(CURLUPART_PORT, CURLU_DEFAULT_PORT)) {
        parts.port = std::atoi(port->c_str());
    }
    return parts;
}

bool WebRules::IsFetchable(const std::string& url) {
    auto parts = Parse(url);
    return parts && !parts->host.empty() && (parts->scheme == "http" || parts->scheme == "https");
}

bool WebRules::IsOpenable(const std::string& url) {
    if (IsFetchable(url)) {
        return true;
    }
    // "market://details?id=..." has no host in curl's reading; the scheme is what counts.
    std::string prefix = std::string(kStoreScheme) + "://";
    return Lower(url.substr(0, prefix.size())) == prefix &&
           url.find_first_of(" \t\r\n") == std::string::npos;
}

void WebRules::RestrictTo(const std::string& origin) {
    restriction = Parse(origin);
}

void WebRules::ClearRestriction() {
    restriction.reset();
}

bool WebRules::IsReachable(const std::string& url) {
    if (!restriction) {
        return true;
    }
    auto parts = Parse(url);
    return parts && SameOrigin(*parts, *restriction);
}

} // namespace cd
