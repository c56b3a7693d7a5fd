/*
 * Opens and renews the daily session with the publisher's service. Start, a resume from pause or a
 * direct call reaches Initialize, which picks the key and ids and starts OpenSession. That sends
 * one request, stores the answer in _settings, hands itself to each QvApiClientBase on the same
 * object and then fires OnServiceInit. _initBusy lets one opening run at a time, so every exit of
 * OpenSession has to clear it. A failed request leaves the earlier settings in place and, with
 * autoRetry, is repeated by Retry.
 */
#include "crosspromo/Quorvant.h"

#include <random>

#include "crosspromo/QvApiClientBase.h"
#include "platform/app/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "platform/web/WebRequest.h"

namespace cd {
namespace {

// These statics outlive any one component, so both are put back to their starting values here.
StaticReset resetQuorvant([] {
    Quorvant::Instance.Reset();
    Quorvant::_disabled = false;
});

bool SameUtcDay(std::time_t a, std::time_t b) {
    std::tm da{}, db{};
    gmtime_r(&a, &da);
    gmtime_r(&b, &db);
    return da.tm_year == db.tm_year && da.tm_mon == db.tm_mon && da.tm_mday == db.tm_mday;
}

// Parameters without a value are left out, so the service sees a missing header and not an empty
// one.
void AddHeaders(WebRequest& request, const QvParameters& parameters) {
    for (const auto& [name, value] : parameters) {
        if (!value.empty()) {
            request.SetRequestHeader(name, value);
        }
    }
}

} // namespace

CD_REGISTER(Quorvant)

void Quorvant::Reflect(Reflector<Quorvant>& r) {
    r.Field("autoInitialize", &Quorvant::autoInitialize)
        .Field("autoRetry", &Quorvant::autoRetry)
        .Field("sessionUrl", &Quorvant::sessionUrl)
        .Field("_qv_appid", &Quorvant::_qv_appid)
        .Field("_devId", &Quorvant::_devId)
        .Field("_store", &Quorvant::_store)
        .Field("_initBusy", &Quorvant::_initBusy)
        .Field("_pendingRetry", &Quorvant::_pendingRetry)
        .Field("OnServiceInit", &Quorvant::OnServiceInit)
        .Op("Initialize", static_cast<void (Quorvant::*)()>(&Quorvant::Initialize))
        .Op("DisableService", &Quorvant::DisableService);
}

// Two 64-bit random numbers supply the digits, then the fixed bits are forced: the third group
// always starts with 4, and the fourth with 8, 9, a or b. The buffer holds 32 digits, 4 dashes and
// the closing zero.
std::string NewGuid() {
    static std::mt19937_64 random{std::random_device{}()};
    uint64_t hi = random(), lo = random();
    hi = (hi & ~0xF000ull) | 0x4000ull;             // version 4
    lo = (lo & ~(0xC0ull << 56)) | (0x80ull << 56); // the RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

void Quorvant::Awake() {
    if (Instance && Instance.get() != this) {
        // Start checks this flag, so a second copy opens no session even if its Start still runs
        // after Destroy.
        duplicate_ = true;
        Destroy(gameObject());
        return;
    }
    Instance = this;
    // Detached first, so that the object kept across scene loads is a root and does not depend on
    // a parent that goes away with its scene.
    transform().SetParent(nullptr);
    DontDestroyOnLoad(gameObject());
    pauseListener_ = Application::AddPauseListener([this](bool paused) {
        if (!paused) {
            OnResumed();
        }
    });
}

void Quorvant::Start() {
    if (!duplicate_ && autoInitialize && !AreSettingsValid() && !_initBusy) {
        Initialize();
    }
}

void Quorvant::OnDestroy() {
    if (pauseListener_) {
        Application::RemovePauseListener(pauseListener_);
        pauseListener_ = 0;
    }
    // A duplicate is destroyed too, and it must not clear the reference to the real instance.
    if (Instance.get() == this) {
        Instance.Reset();
    }
}

void Quorvant::OnResumed() {
    // With autoInitialize off, a resume only renews a session that was opened before and never
    // opens the first one.
    if (!AreSettingsValid() && !_initBusy && (_settings || autoInitialize)) {
        Initialize();
    }
}

// Validity follows the UTC calendar day, not 24 hours: a session received at 23:59 UTC is stale
// one minute later.
bool Quorvant::AreSettingsValid() const {
    return _settings && SameUtcDay(_settingsTimestamp, Time::UtcNow());
}

void Quorvant::Initialize() {
    auto settings = QuorvantAppSettings::Load();
    if (!settings) {
        Log::Error("QuorvantAppSettings not found!");
        return;
    }
    if (settings->apiKey.empty()) {
        Log::Error("QuorvantAppSettings ApiKey not set!");
        return;
    }
    // A renewal repeats the app and store ids of the session before, so ids passed to the other
    // overload are not replaced by the platform defaults.
    if (_settings) {
        StartCoroutine(OpenSession(settings->apiKey, _qv_appid, _store));
        return;
    }
    std::string appId = GetDefaultAppId(settings);
    if (appId.empty()) {
        Log::Error("QuorvantAppSettings has no AppId set for this target platform!");
        return;
    }
    StartCoroutine(OpenSession(settings->apiKey, appId, ""));
}

void Quorvant::Initialize(const std::string& appId, const std::string& storeId) {
    auto settings = QuorvantAppSettings::Load();
    // Without settings the empty key still goes to OpenSession, which logs a warning and ends
    // before sending anything.
    StartCoroutine(OpenSession(settings ? settings->apiKey : "", appId, storeId));
}

std::string Quorvant::GetUid() {
    std::string uid = Prefs::GetString(kUidKey);
    if (uid.empty()) {
        uid = NewGuid();
        // Saved at once, because a lost id would make the same install look like a new user on its
        // next session.
        Prefs::SetString(kUidKey, uid);
        Prefs::Save();
    }
    return uid;
}

std::string Quorvant::GetStoreId(const std::string& customId) {
    return customId.empty() ? StoreDefinitions::GOOGLE_PLAY : customId;
}

std::string Quorvant::GetDefaultAppId(const std::optional<QuorvantAppSettings>& settings) {
    if (!settings) {
        return "";
    }
    switch (Application::platform()) {
    case RuntimePlatform::IPhonePlayer:
        return settings->appIdAppStore;
    case RuntimePlatform::WindowsPlayer:
        return settings->appIdWSA;
    default:
        // The desktop build plays the Android game and speaks to the service as it.
        return settings->appIdGooglePlay;
    }
}

// Appends to p and leaves its existing entries alone. Values may be empty, such as _adId when no
// identifier was given; the code that turns the list into headers drops those. GetUid creates the
// user id if there is none yet.
void Quorvant::FillStockParameters(QvParameters& p) {
    p.emplace_back("_devid", _devId);
    p.emplace_back("_appid", _qv_appid);
    p.emplace_back("_appstore", _store);
    p.emplace_back("_app-version", Application::version());
    p.emplace_back("_uid", GetUid());
    p.emplace_back("_ad-uid", _adId);
    p.emplace_back("_tag", _tag);
    p.emplace_back("_device", Application::deviceModel());
    p.emplace_back("_os", Application::operatingSystem());
    p.emplace_back("_cm", "live");
    p.emplace_back("_l", Application::systemLanguage());
    p.emplace_back("_qvv", "4");
}

// The strings are taken by value because the sequence outlives the call that started it. Waiting
// for _initBusy queues this opening behind a running one, and the validity check after the wait
// ends it without a request if that one succeeded.
Task<> Quorvant::OpenSession(std::string key, std::string appId, std::string storeId) {
    WaitUntil until1{[this] { return !_initBusy; }};
    co_await until1;
    _initBusy = true;
    if (AreSettingsValid()) {
        _initBusy = false;
        co_return;
    }
    if (!adIdObtained_) {
        bool answered = false;
        std::string id;
        bool taken = Application::RequestAdvertisingIdentifierAsync(
            [&answered, &id](const std::string& adId, bool, const std::string&) {
                id = adId;
                answered = true;
            });
        // When the platform does not take the request no answer will come, so there is no wait;
        // adIdObtained_ stays false and the next session asks again.
        if (taken) {
            WaitUntil until2{[&answered] { return answered; }};
            co_await until2;
            _adId = id;
            adIdObtained_ = true;
        }
    }
    if (key.empty() || appId.empty()) {
        Log::Warning("Missing Quorvant component with set appid and apikey!");
        _initBusy = false;
        co_return;
    }
    _qv_appid = appId;
    _store = GetStoreId(storeId);
    // Split at the first bar: "dev7|abc" gives the developer id "dev7" and the session key "abc".
    // Further bars stay in the session key.
    size_t bar = key.find('|');
    if (bar == std::string::npos) {
        // Without the bar there is no developer id and no session key to send.
        Log::Error("QuorvantAppSettings ApiKey is not of the form developer id, \"|\", key: "
                   "no session is requested");
        _initBusy = false;
        co_return;
    }
    _devId = key.substr(0, bar);
    std::string sessionKey = key.substr(bar + 1);

    auto request = WebRequest::Get(sessionUrl);
    QvParameters headers;
    headers.emplace_back("x-functions-key", sessionKey);
    // Has to be worked out before FillStockParameters, whose GetUid call stores an id; after it
    // the answer would be "false" for everyone.
    headers.emplace_back("new-user", Prefs::GetString(kUidKey).empty() ? "true" : "false");
    FillStockParameters(headers);
    AddHeaders(*request, headers);
    request->Send();
    WaitUntil until3{[request] { return request->isDone(); }};
    co_await until3;

    auto settings = std::make_shared<QvSessionSettings>();
    Json json;
    std::string error;
    bool ok = request->succeeded();
    if (!ok) {
        Log::Info("Quorvant: the session request failed: " + request->error());
    } else if (!QvJson::ParseObject(request->text(), json, error) ||
               !FromJson(json, *settings, error)) {
        // An unreadable session is no session: the clients keep what they had.
        Log::Error("Quorvant: the session answer cannot be read: " + error);
        ok = false;
    }
    if (!ok) {
        if (autoRetry) {
            // The caller's storeId is passed on, not _store, so GetStoreId applies its default
            // afresh on the next attempt.
            StartCoroutine(Retry(key, appId, storeId));
        }
        _initBusy = false;
        co_return;
    }
    _settingsTimestamp = Time::UtcNow();
    // Set before the clients are told, since they look up their address and key through _settings
    // as soon as they have the session object.
    _settings = settings;
    for (QvApiClientBase* client : gameObject()->GetComponents<QvApiClientBase>()) {
        client->OnInitialized(this);
    }
    OnServiceInit.Invoke();
    _initBusy = false;
}

Task<> Quorvant::Retry(std::string key, std::string appId, std::string storeId) {
    // One retry at a time: a failure that comes while another retry is waiting adds no second
    // timer.
    if (_pendingRetry) {
        co_return;
    }
    _pendingRetry = true;
    co_await WaitForSecondsRealtime{60};
    // Cleared before OpenSession, so that a further failure can schedule the next retry. If a
    // session was opened during the 60 seconds, OpenSession finds it valid and sends nothing.
    _pendingRetry = false;
    co_await OpenSession(std::move(key), std::move(appId), std::move(storeId));
}

} // namespace cd
