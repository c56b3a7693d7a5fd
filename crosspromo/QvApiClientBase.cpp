/*
 * Sends requests to one sub-service, whose address and key come from the session's service list by
 * serviceId. Quorvant calls OnInitialized once a session is open, and that sets _super and
 * releases requests waiting in SendApiRequest. Each request then resolves address and key, adds
 * the stock headers, waits for the answer and calls success or failure. The overrides of the test
 * mode go ahead of the session's values.
 */
#include "crosspromo/QvApiClientBase.h"

#include "crosspromo/Quorvant.h"
#include "platform/runtime/Time.h"
#include "platform/web/WebRequest.h"

namespace cd {

CD_REGISTER(QvApiClientBase)

void QvApiClientBase::Reflect(Reflector<QvApiClientBase>& r) {
    CD_FIELDS(r, serviceId, _urlOverride, _keyOverride);
}

void QvApiClientBase::OnInitialized(Quorvant* super) {
    _super = super;
}

// A non-empty url is what turns the test mode on and lets requests skip the wait for a session; a
// key alone only replaces the key.
void QvApiClientBase::SetTestMode(const std::string& url, const std::string& key) {
    _urlOverride = url;
    _keyOverride = key;
}

void QvApiClientBase::ClearTestMode() {
    _urlOverride.clear();
    _keyOverride.clear();
}

// The first entry with a matching id wins. The pointer reaches into the current session's list,
// which a renewal replaces, so use it at once and do not keep it across a wait.
const QvServiceDefinition* QvApiClientBase::Service() const {
    if (!_super || !_super->_settings) {
        return nullptr;
    }
    for (const QvServiceDefinition& s : _super->_settings->services) {
        if (s.id == serviceId) {
            return &s;
        }
    }
    return nullptr;
}

std::string QvApiClientBase::GetBaseUrl() const {
    if (!_urlOverride.empty()) {
        return _urlOverride;
    }
    const QvServiceDefinition* s = Service();
    return s ? s->url : "";
}

std::string QvApiClientBase::GetApiKey() const {
    if (!_keyOverride.empty()) {
        return _keyOverride;
    }
    const QvServiceDefinition* s = Service();
    return s ? s->key : "";
}

std::string QvApiClientBase::GetDevId() const {
    return _super ? _super->GetDevId() : "";
}

std::string QvApiClientBase::GetAppId() const {
    return _super ? _super->GetAppId() : "";
}

void QvApiClientBase::FillStockParameters(QvParameters& parameters) {
    if (_super) {
        _super->FillStockParameters(parameters);
    }
}

Task<> QvApiClientBase::SendApiRequest(std::string url, TextSuccess success, Failure failure) {
    return SendApiRequest(std::move(url), QvParameters{}, std::move(success), std::move(failure));
}

Task<> QvApiClientBase::SendApiRequest(std::string url, QvParameters parameters,
                                       TextSuccess success, Failure failure) {
    auto fail = [&failure](int64_t status, int64_t code, std::string message) {
        if (failure) {
            failure({status, code, std::move(message)});
        }
    };
    // Checked once per frame and counted in unscaled time, so a paused game still reaches the time
    // limit.
    double left = kSessionWaitSeconds;
    while (!_super && !InTestMode()) {
        if (left <= 0) {
            fail(0, QvApiRequestError::ERR_NOT_INITIALIZED, "Quorvant not initialized.");
            co_return;
        }
        co_await NextFrame{};
        left -= Time::unscaledDeltaTime();
    }
    std::string base = GetBaseUrl();
    std::string key = GetApiKey();
    // Covers a session that does not list this service as well as an entry without address or key.
    // The status is 0 because nothing was sent.
    if (base.empty() || key.empty()) {
        fail(0, QvApiRequestError::ERR_SERVICE_NOT_AVAILABLE, "Service not available.");
        co_return;
    }
    // An address starting with "http" is used whole. Anything else is appended to the base with no
    // separator: base "x/api/" and url "list" give "x/api/list".
    std::string address = url.rfind("http", 0) == 0 ? url : base + url;
    auto request = WebRequest::Get(address);
    request->SetRequestHeader("x-functions-key", key);
    FillStockParameters(parameters);
    for (const auto& [name, value] : parameters) {
        if (!value.empty()) {
            request->SetRequestHeader(name, value);
        }
    }
    request->Send();
    WaitUntil until1{[request] { return request->isDone(); }};
    co_await until1;
    if (!request->succeeded()) {
        fail(request->responseCode(), QvApiRequestError::ERR_HTTP, request->error());
        co_return;
    }
    if (success) {
        success(request->text());
    }
}

// The address must be complete, as no base is put in front. There is no wait for a session, and
// neither key nor stock headers are sent.
Task<> QvApiClientBase::SendImageRequest(std::string url, PictureSuccess success, Failure failure) {
    auto request = WebRequest::GetPicture(std::move(url));
    request->Send();
    WaitUntil until2{[request] { return request->isDone(); }};
    co_await until2;
    if (!request->succeeded()) {
        if (failure) {
            failure({request->responseCode(), QvApiRequestError::ERR_HTTP, request->error()});
        }
        co_return;
    }
    if (success) {
        success(request->texture());
    }
}

} // namespace cd
