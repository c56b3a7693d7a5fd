#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/runtime/Json.h"

namespace cd {

// The records the publisher's service and its clients exchange, read from JSON by field name:
// a missing key keeps the record's default, a key that is no field is ignored, and a field of
// the wrong type makes the whole answer unreadable.

struct QvServiceDefinition {
    std::string id;
    std::string url;
    std::string key;
};

struct QvSessionSettings {
    std::vector<QvServiceDefinition> services;
};

struct QvApiRequestError {
    static constexpr int64_t ERR_JSON_PARSE_ERROR = -1000;
    static constexpr int64_t ERR_INIT_FAILED = -1001;
    static constexpr int64_t ERR_NOT_INITIALIZED = -1002;
    static constexpr int64_t ERR_SERVICE_NOT_AVAILABLE = -1003;
    static constexpr int64_t ERR_HTTP = -1;

    int64_t responseCode = 0;
    int64_t errorCode = 0;
    std::string message;
};

// The request parameters, sent as headers in this order.
using QvParameters = std::vector<std::pair<std::string, std::string>>;

namespace StoreDefinitions {
inline constexpr const char* APPSTORE = "appstore";
inline constexpr const char* GOOGLE_PLAY = "googleplay";
inline constexpr const char* FACEBOOK = "facebook";
inline constexpr const char* MICROSOFT_STORE = "microsoft";
inline constexpr const char* APP_GALLERY = "appgallery";
inline constexpr const char* AMAZON_APPSTORE = "amazon";
inline constexpr const char* WEB = "web";
inline constexpr const char* WEB_POKI = "poki";
inline constexpr const char* WEB_CRAZYGAMES = "crazygames";
inline constexpr const char* STANDALONE_WIN = "standalone-win";
inline constexpr const char* STANDALONE_OSX = "standalone-osx";
inline constexpr const char* STANDALONE_LINUX = "standalone-linux";
} // namespace StoreDefinitions

// Reading helpers for records: each returns false, with `error` naming the key, when the key is
// present with the wrong type; a missing key leaves `out` alone.
namespace QvJson {
bool ReadString(const Json& object, const char* key, std::string& out, std::string& error);
bool ReadBool(const Json& object, const char* key, bool& out, std::string& error);
bool ReadInt(const Json& object, const char* key, int& out, std::string& error);
bool ReadFloat(const Json& object, const char* key, float& out, std::string& error);
// Parses `text` into a JSON object; false with the reader's message otherwise.
bool ParseObject(const std::string& text, Json& out, std::string& error);
} // namespace QvJson

// One promotion, as the publisher's service lists it, with its pictures once downloaded.
struct CrossPromoItem {
    std::string qvAppid;
    std::string storeAppId;
    std::string placementType;
    std::string imageUrl;
    std::string imageEffectUrl;
    std::string imageOverlayUrl;
    std::string clickUrl;
    std::string creative;
    std::string campaign;
    bool adLabel = true;
    int instances = 1;
    int duration = 60;
    std::string adDevId;
    float cpm = 0;
    std::string medium = "cp";
    std::shared_ptr<Texture> imageTexture;
    std::shared_ptr<Texture> imageEffectTexture;
    std::shared_ptr<Texture> imageOverlayTexture;
};

// The promotion list of a session. `items` holds each entry once per weight after filtering,
// so entries may share an item.
struct CrossPromoSet {
    std::string appid;
    std::string refresh;
    std::string order;
    std::vector<std::shared_ptr<CrossPromoItem>> items;
};

bool FromJson(const Json& json, CrossPromoItem& out, std::string& error);
bool FromJson(const Json& json, CrossPromoSet& out, std::string& error);

bool FromJson(const Json& json, QvServiceDefinition& out, std::string& error);
bool FromJson(const Json& json, QvSessionSettings& out, std::string& error);

} // namespace cd
