#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "crosspromo/QuorvantAppSettings.h"
#include "crosspromo/QvRecords.h"
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"

namespace cd {

// The session with the publisher's online service: once a day it sends the app's key and ids
// and a few facts about the device to the session address, and hands the list of sub-services
// it receives to the request clients on the same object. One lives for the whole run.
class Quorvant : public Component {
    CD_COMPONENT(Quorvant, Component)
public:
    static constexpr const char* QV_VERSION = "1.2.1";
    static constexpr const char* kUidKey = "[qv].uid";

    bool autoInitialize = true;
    bool autoRetry = true;
    // The session-start address (its path ends in "/api/StartSession"), from the build settings.
    std::string sessionUrl;

    static inline Ref<Quorvant> Instance;

    std::string _qv_appid;
    std::string _devId;
    std::string _tag;
    std::string _store;
    std::string _adId;
    std::time_t _settingsTimestamp = 0;
    std::shared_ptr<QvSessionSettings> _settings;
    bool _initBusy = false;
    bool _pendingRetry = false;
    static inline bool _disabled = false;
    Event OnServiceInit;

    static void Reflect(Reflector<Quorvant>& r);
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Initialize();
    void Initialize(const std::string& appId, const std::string& storeId);
    bool IsInitialized() const { return _settings != nullptr; }
    bool IsInitializing() const { return _initBusy; }
    bool IsSessionExpired() const { return !AreSettingsValid(); }
    bool AreSettingsValid() const;
    void DisableService() { _disabled = true; }
    static bool IsServiceDisabled() { return _disabled; }
    const std::string& GetDevId() const { return _devId; }
    const std::string& GetAppId() const { return _qv_appid; }
    // The per-install user id, made and stored at once when missing.
    std::string GetUid();
    static std::string GetStoreId(const std::string& customId);
    static std::string GetDefaultAppId(const std::optional<QuorvantAppSettings>& settings);
    void FillStockParameters(QvParameters& parameters);
    void NotifyApiCall() {}

private:
    Task<> OpenSession(std::string key, std::string appId, std::string storeId);
    Task<> Retry(std::string key, std::string appId, std::string storeId);
    void OnResumed();

    bool duplicate_ = false;
    bool adIdObtained_ = false;
    int pauseListener_ = 0;
};

// A version 4 GUID in its 36-character text form.
std::string NewGuid();

} // namespace cd
