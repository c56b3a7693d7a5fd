/*
 * Looks up text settings in a JSON resource and builds page addresses from them. Text does all the
 * reading: it loads and parses the resource anew at each call, so nothing is cached and no set-up
 * call is needed. The store pages go through WithQuery, which appends a percent-encoded value to a
 * base address.
 */
#include "ads/BuildSettings.h"

#include <cctype>

#include "platform/runtime/Json.h"

#include "platform/app/Application.h"
#include "platform/app/Resources.h"
#include "platform/runtime/Log.h"

namespace cd::BuildSettings {
namespace {

std::string FileName() {
    return std::string("assets/resources/") + kResource + ".json";
}

// An address that needs its query value: nothing when the base address is missing, so no page
// with a bare id is ever opened.
std::string WithQuery(std::string_view baseKey, const std::string& value) {
    std::string base = Text(baseKey);
    return base.empty() ? std::string() : base + QueryEncoded(value);
}

} // namespace

std::string Text(std::string_view key) {
    auto text = Resources::LoadText(kResource);
    if (!text) {
        Log::Error("BuildSettings: " + FileName() + " is missing");
        return "";
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
    // catches.
    auto settings = Json::parse(*text, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        Log::Error("BuildSettings: " + FileName() + " is not a JSON object");
        return "";
    }
    auto it = settings.find(std::string(key));
    // An empty string counts as missing, so one test for empty covers every failure.
    if (it == settings.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
        Log::Error("BuildSettings: " + FileName() + " has no text \"" + std::string(key) + "\"");
        return "";
    }
    return it->get<std::string>();
}

std::string StoreDetailsPage() {
    return WithQuery("StoreDetailsPage", Application::identifier());
}

std::string StoreDeveloperPage() {
    return WithQuery("StoreDeveloperPage", Text("DeveloperName"));
}

std::string PrivacyPolicyPage() {
    return Text("PrivacyPolicyPage");
}

std::string QueryEncoded(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char is not valid for isalnum and would give a wrong index
    // below. The UTF-8 bytes C3 A9 become %C3%A9.
    for (unsigned char c : value) {
        bool unreserved = std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace cd::BuildSettings
