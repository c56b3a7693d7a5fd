#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Texture.h"

namespace cd {

// What a request may cost before it is given up. Every limit counts the game's real time as the
// runtime keeps it, so a headless script sees a time-out after the same number of frames on
// every run.
struct WebLimits {
    static constexpr size_t kTextCap = 1 << 20;    // descriptors and records
    static constexpr size_t kPictureCap = 4 << 20; // icons and pictures

    double answerSeconds = 10; // from sending (or a redirect) to the first byte of the answer
    double totalSeconds = 30;
    // At least this many bytes in every window of that length once the answer has begun.
    size_t lowSpeedBytes = 1024;
    double lowSpeedSeconds = 10;
    size_t maxBytes = kTextCap;
    int maxRedirects = 5;

    static WebLimits ForText() { return {}; }
    static WebLimits ForPicture() {
        WebLimits limits;
        limits.totalSeconds = 60;
        limits.maxBytes = kPictureCap;
        return limits;
    }
};

// One HTTP GET of text, bytes or a picture. Transfers run in libcurl's multi interface, driven
// from the start of each frame on the main thread, so no frame waits on the network; pictures
// are decoded on a thread of their own. The result is read once `isDone()`: only a 2xx answer
// succeeds, anything else carries an error text.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Kind { Text, Picture };

    static std::shared_ptr<WebRequest> Get(std::string url,
                                           WebLimits limits = WebLimits::ForText());
    static std::shared_ptr<WebRequest> GetPicture(std::string url);

    // Before Send. Values are sent as given; callers leave out empty ones.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Starts the transfer. A refused address (not http or https, unreachable, offline) is done
    // at once with its error.
    void Send();
    // Stops the transfer; the request is done with the error "Aborted". Its callback never runs.
    void Abort();
    // Runs on the main thread when the request is done (at the start of a frame).
    void OnDone(std::function<void(WebRequest&)> callback) { onDone_ = std::move(callback); }

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    bool succeeded() const { return done_ && error_.empty(); }
    // The HTTP status of the last answer, 0 when none came.
    long responseCode() const { return responseCode_; }
    const std::string& error() const { return error_; }
    const std::string& text() const { return body_; }
    std::span<const uint8_t> bytes() const {
        return {reinterpret_cast<const uint8_t*>(body_.data()), body_.size()};
    }
    std::shared_ptr<Texture> texture() const { return texture_; }
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const {
        return headers_;
    }

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

private:
    friend class WebEngine;
    WebRequest(std::string url, Kind kind, WebLimits limits);

    std::string url_;
    std::string currentUrl_;
    Kind kind_;
    WebLimits limits_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::function<void(WebRequest&)> onDone_;

    std::string body_;
    std::shared_ptr<Texture> texture_;
    std::string error_;
    long responseCode_ = 0;
    bool sent_ = false;
    bool done_ = false;

    // Transfer state, kept by the engine.
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    char curlError_[256] = {};
    double startedAt_ = 0;
    double legStartedAt_ = 0;
    double windowStartedAt_ = 0;
    size_t windowBytes_ = 0;
    bool answered_ = false;
    int redirects_ = 0;
    std::string abortReason_;
};

// The engine behind every request.
namespace Web {

// Drives the transfers, applies the limits, hands finished pictures over and runs the callbacks
// of finished requests. Called at the start of every frame; tests call it themselves.
void Poll();
// Requests sent and not yet done (a picture counts until it is decoded).
size_t InFlight();
// Aborts everything in flight (a new run of the game starts).
void AbortAll();

// The clock the limits count: by default the running game's real time.
void SetClock(std::function<double()> now);
double Now();

// Headless runs play frames far faster than the wall clock; with this set, a poll with
// transfers in flight waits up to that long for network activity, so a local answer arrives
// within a bounded number of frames.
void SetPollWait(double seconds);

// The error text of a request refused because the host cannot be reached.
inline constexpr const char* kOfflineError = "Cannot connect to destination host (offline)";

} // namespace Web
} // namespace cd
