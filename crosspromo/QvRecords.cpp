/*
 * Turns JSON text into the records of the session and the promotions. ParseObject makes sure of an
 * object, the FromJson overloads walk it, and the Read helpers take one field each. A missing
 * field counts as success and keeps the record's default, while a wrong type stops the reading and
 * leaves its reason in error. After a failure the record may be partly filled, so callers should
 * drop it.
 */
#include "crosspromo/QvRecords.h"

#include <cmath>
#include <limits>

namespace cd {
namespace {

// Returns false so that a reader can set the error and fail in one statement.
bool WrongType(const char* key, const char* expected, std::string& error) {
    error = std::string("\"") + key + "\" is not " + expected;
    return false;
}

} // namespace

// A null is treated like a missing field, and out keeps its value. The other Read helpers refuse
// null as a wrong type.
bool QvJson::ReadString(const Json& object, const char* key, std::string& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return true;
    }
    if (!it->is_string()) {
        return WrongType(key, "a string", error);
    }
    out = it->get<std::string>();
    return true;
}

bool QvJson::ReadBool(const Json& object, const char* key, bool& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    if (!it->is_boolean()) {
        return WrongType(key, "true or false", error);
    }
    out = it->get<bool>();
    return true;
}

bool QvJson::ReadInt(const Json& object, const char* key, int& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    // Read as 64 bits first, so the range can be tested before narrowing: 2147483648 is refused,
    // not wrapped to a negative number. A value written as 3.0 is a floating-point number in JSON
    // terms and is refused too.
    if (!it->is_number_integer() || it->get<int64_t>() < std::numeric_limits<int>::min() ||
        it->get<int64_t>() > std::numeric_limits<int>::max()) {
        return WrongType(key, "a whole number", error);
    }
    out = static_cast<int>(it->get<int64_t>());
    return true;
}

bool QvJson::ReadFloat(const Json& object, const char* key, float& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        return true;
    }
    // Whole numbers are accepted as well, so 2 reads as 2.0.
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        return WrongType(key, "a number", error);
    }
    out = it->get<float>();
    return true;
}

bool QvJson::ParseObject(const std::string& text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
    } catch (const Json::exception& e) {
        // Not only syntax: a number too large for its type ("1E999") is refused the same way.
        error = e.what();
        return false;
    }
    if (!out.is_object()) {
        error = "the answer is not a JSON object";
        return false;
    }
    return true;
}

bool FromJson(const Json& json, QvServiceDefinition& out, std::string& error) {
    if (!json.is_object()) {
        error = "a service is not an object";
        return false;
    }
    // The chain stops at the first field that fails, so error names that field and is not
    // overwritten by a later one.
    return QvJson::ReadString(json, "id", out.id, error) &&
           QvJson::ReadString(json, "url", out.url, error) &&
           QvJson::ReadString(json, "key", out.key, error);
}

bool FromJson(const Json& json, QvSessionSettings& out, std::string& error) {
    auto it = json.find("services");
    // An answer without the list is still a valid session, only with no services; the clients then
    // report their service as not available. A null list is refused by the next check.
    if (it == json.end()) {
        return true;
    }
    if (!it->is_array()) {
        error = "\"services\" is not a list";
        return false;
    }
    for (const Json& entry : *it) {
        QvServiceDefinition service;
        // One bad entry fails the whole answer, so a session is never accepted with part of its
        // services.
        if (!FromJson(entry, service, error)) {
            return false;
        }
        out.services.push_back(std::move(service));
    }
    return true;
}

bool FromJson(const Json& json, CrossPromoItem& out, std::string& error) {
    if (!json.is_object()) {
        error = "a promotion is not an object";
        return false;
    }
    // Only types are checked here. Empty addresses or a duration of 0 pass, and a field left out
    // keeps the default of CrossPromoItem.
    return QvJson::ReadString(json, "qvAppid", out.qvAppid, error) &&
           QvJson::ReadString(json, "storeAppId", out.storeAppId, error) &&
           QvJson::ReadString(json, "placementType", out.placementType, error) &&
           QvJson::ReadString(json, "imageUrl", out.imageUrl, error) &&
           QvJson::ReadString(json, "imageEffectUrl", out.imageEffectUrl, error) &&
           QvJson::ReadString(json, "imageOverlayUrl", out.imageOverlayUrl, error) &&
           QvJson::ReadString(json, "clickUrl", out.clickUrl, error) &&
           QvJson::ReadString(json, "creative", out.creative, error) &&
           QvJson::ReadString(json, "campaign", out.campaign, error) &&
           QvJson::ReadBool(json, "adLabel", out.adLabel, error) &&
           QvJson::ReadInt(json, "instances", out.instances, error) &&
           QvJson::ReadInt(json, "duration", out.duration, error) &&
           QvJson::ReadString(json, "adDevId", out.adDevId, error) &&
           QvJson::ReadFloat(json, "cpm", out.cpm, error) &&
           QvJson::ReadString(json, "medium", out.medium, error);
}

// Reads the set's own fields first, then its items in the order of the list. A set without "items"
// is valid and adds none; one unreadable item refuses the whole set.
bool FromJson(const Json& json, CrossPromoSet& out, std::string& error) {
    if (!QvJson::ReadString(json, "appid", out.appid, error) ||
        !QvJson::ReadString(json, "refresh", out.refresh, error) ||
        !QvJson::ReadString(json, "order", out.order, error)) {
        return false;
    }
    auto it = json.find("items");
    if (it == json.end()) {
        return true;
    }
    if (!it->is_array()) {
        error = "\"items\" is not a list";
        return false;
    }
    for (const Json& entry : *it) {
        // Each item is shared, so a unit that is showing a promotion can hold on to it after the
        // set that brought it is gone.
        auto item = std::make_shared<CrossPromoItem>();
        if (!FromJson(entry, *item, error)) {
            return false;
        }
        out.items.push_back(std::move(item));
    }
    return true;
}

} // namespace cd
