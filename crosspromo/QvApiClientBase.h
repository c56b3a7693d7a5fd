#pragma once

#include <functional>
#include <memory>
#include <string>

#include "crosspromo/QvRecords.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Component.h"

namespace cd {

class Quorvant;

// A client of one of the publisher's sub-services: its requests go to the sub-service's address
// with its key and the session's stock headers, every parameter as a header. The requests are
// timed sequences of the client; the callbacks run on the main thread and may be empty.
class QvApiClientBase : public Component {
    CD_COMPONENT(QvApiClientBase, Component)
public:
    using TextSuccess = std::function<void(const std::string&)>;
    using PictureSuccess = std::function<void(std::shared_ptr<Texture>)>;
    using Failure = std::function<void(const QvApiRequestError&)>;
    // How long a request waits for the session before it fails.
    static constexpr double kSessionWaitSeconds = 10;

    std::string serviceId;
    Ref<Quorvant> _super;
    std::string _urlOverride;
    std::string _keyOverride;

    static void Reflect(Reflector<QvApiClientBase>& r);

    void OnInitialized(Quorvant* super);
    void SetTestMode(const std::string& url, const std::string& key);
    void ClearTestMode();
    bool InTestMode() const { return !_urlOverride.empty(); }
    std::string GetBaseUrl() const;
    std::string GetApiKey() const;
    std::string GetDevId() const;
    std::string GetAppId() const;
    void FillStockParameters(QvParameters& parameters);

    Task<> SendApiRequest(std::string url, TextSuccess success, Failure failure);
    Task<> SendApiRequest(std::string url, QvParameters parameters, TextSuccess success,
                          Failure failure);
    // The answer read by field name into the record R (`bool FromJson(const Json&, R&,
    // std::string&)`); an unreadable answer fails with ERR_JSON_PARSE_ERROR.
    template <class R>
    Task<> SendApiRequest(std::string url, QvParameters parameters, std::function<void(R)> success,
                          Failure failure) {
        return SendApiRequest(
            std::move(url), std::move(parameters),
            [success, failure](const std::string& text) {
                Json json;
                R record;
                std::string error;
                if (!QvJson::ParseObject(text, json, error) || !FromJson(json, record, error)) {
                    if (failure) {
                        failure({200, QvApiRequestError::ERR_JSON_PARSE_ERROR, error});
                    }
                    return;
                }
                if (success) {
                    success(std::move(record));
                }
            },
            failure);
    }
    Task<> SendImageRequest(std::string url, PictureSuccess success, Failure failure);

private:
    const QvServiceDefinition* Service() const;
};

} // namespace cd
