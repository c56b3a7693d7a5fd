/*
 * Turns JSON text into a descriptor of promoted apps. The list is read all or nothing: one
 * malformed app makes the whole result null. The version is lenient and falls back to 0, and a
 * missing list gives a descriptor with no apps.
 */
#include "crosspromo/CrossPromoDescriptor.h"

#include <charconv>
#include <cstdint>

#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// The version is read from the value's text as a whole number: 7 and "7" read 7; 7.5, "x", a
// list or a missing key read 0.
int WholeNumberOf(const Json& value) {
    // Read as 64 bits first, so that a number too large for int, such as 3000000000, reads 0
    // instead of being cut down to a wrong value.
    if (value.is_number_integer()) {
        int64_t v = value.get<int64_t>();
        return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : 0;
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        int out = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The whole text must be digits with an optional minus: "7x", " 7" and an empty text read
        // 0.
        return ec == std::errc() && end == text.data() + text.size() ? out : 0;
    }
    return 0;
}

// False means only a value of the wrong type. A missing or null key succeeds and leaves `out` as
// it was.
bool ReadText(const Json& item, const char* key, std::string& out) {
    auto it = item.find(key);
    if (it == item.end() || it->is_null()) {
        return true;
    }
    if (!it->is_string()) {
        return false;
    }
    out = it->get<std::string>();
    return true;
}

} // namespace

void AppItem::Print() const {
    Log::Info("Title: " + AppTitle_ + ", icon url: " + IconUrl_ + ", id: " + Id_);
}

void CrossPromoDescriptor::Print() const {
    Log::Info("Version: " + std::to_string(Version) + ", AppsCount: " + std::to_string(AppsCount));
}

std::shared_ptr<CrossPromoDescriptor> ReadCrossPromoDescriptor(const std::string& json,
                                                               const std::string& listKey) {
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    Json root = Json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        return nullptr;
    }
    auto desc = std::make_shared<CrossPromoDescriptor>();
    if (auto v = root.find("Version"); v != root.end()) {
        desc->Version = WholeNumberOf(*v);
    }
    auto list = root.find(listKey);
    if (list != root.end()) {
        if (!list->is_array() ||
            list->size() > static_cast<size_t>(CrossPromoDescriptor::kMaxApps)) {
            return nullptr;
        }
        desc->Items.reserve(list->size());
        for (const Json& node : *list) {
            AppItem item;
            if (!node.is_object() || !ReadText(node, "AppTitle", item.AppTitle_) ||
                !ReadText(node, "IconUrl", item.IconUrl_) || !ReadText(node, "Id", item.Id_)) {
                return nullptr;
            }
            desc->Items.push_back(std::move(item));
        }
    }
    // Counted from the apps read, not taken from the text.
    desc->AppsCount = static_cast<int>(desc->Items.size());
    return desc;
}

} // namespace cd
