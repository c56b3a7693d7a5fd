/*
 * Fetches web addresses with libcurl's multi interface, driven by a poll rather than by threads of
 * its own. A sent request joins the active list, its transfer advances on each poll, and it leaves
 * by completing, breaking a limit or being aborted. Successful pictures pass through the
 * background decoder before they join the finished list, while text and failures go there
 * directly. Callbacks run only at the end of a poll, so sending never calls back into the caller.
 * The engine's lists have no lock, so sending, polling and aborting belong on one thread.
 */
#include "platform/web/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/app/Application.h"
#include "platform/app/RuntimeWatch.h"
#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Runtime.h"
#include "platform/web/Picture.h"
#include "platform/web/WebRules.h"

namespace cd {

// The single owner of the curl handles. Each active request is held by a shared pointer, because
// curl keeps raw pointers to it for its callbacks and buffers.
class WebEngine {
public:
    static WebEngine& Get() {
        static WebEngine engine;
        return engine;
    }

    // Easy handles are detached and freed before the multi handle they belong to, the order
    // libcurl asks for.
    ~WebEngine() {
        for (auto& request : active_) {
            Release(*request);
        }
        curl_multi_cleanup(multi_);
    }

    void Start(const std::shared_ptr<WebRequest>& request) {
        // Leftovers of an earlier run are dropped before the new request is registered, so the
        // request itself is not swept away with them.
        if (watch_.CheckNewRuntime()) {
            AbortAll();
        }
        request->startedAt_ = Now();
        // A refused address still goes through Finish, so its callback comes from a later poll
        // like that of any other failure.
        if (!Begin(*request, request->url_)) {
            Finish(request, false);
            return;
        }
        active_.push_back(request);
    }

    void Poll() {
        if (!active_.empty()) {
            int running = 0;
            // With the default wait of 0 the poll does not block. A wait of 0.05 lets curl sleep
            // up to 50 ms for network activity.
            if (pollWait_ > 0) {
                curl_multi_poll(multi_, nullptr, 0, static_cast<int>(pollWait_ * 1000), nullptr);
            }
            curl_multi_perform(multi_, &running);
            // Completed transfers are collected before the limits are applied, so an answer that
            // arrived in this poll is not failed as late.
            TakeFinishedTransfers();
            ApplyLimits(Now());
        } else if (Picture::Pending() > 0 && pollWait_ > 0) {
            // With only decodes left there is no socket to wait on, so the sleep keeps a polling
            // loop from spinning.
            std::this_thread::sleep_for(std::chrono::duration<double>(pollWait_));
        }
        if (Picture::Pending() > 0) {
            // Runs before the delivery below, so a picture collected here reaches its caller in
            // the same poll.
            Picture::CollectDecoded();
        }
        DeliverFinished();
    }

    // A request counts until its callback is due to run, including while its picture is decoding.
    size_t InFlight() const { return active_.size() + decoding_ + finished_.size(); }

    void AbortAll() {
        auto active = std::move(active_);
        active_.clear();
        for (auto& request : active) {
            Release(*request);
            request->error_ = "Aborted";
            request->done_ = true;
        }
        // Cancelled decodes never call back, so the counter can be zeroed; a late callback would
        // decrement it below zero, and it is unsigned.
        Picture::CancelAll();
        decoding_ = 0;
        for (auto& request : finished_) {
            // Dropping the callback also releases whatever it captured, even if someone still
            // holds the request.
            request->onDone_ = nullptr;
        }
        finished_.clear();
    }

    void Abort(WebRequest& request) {
        if (request.done_) {
            return;
        }
        // This is what silences a picture already decoding: it is no longer in the active list,
        // and its decode still puts the request on the finished list, where an empty callback is
        // skipped.
        request.onDone_ = nullptr;
        auto it = std::find_if(active_.begin(), active_.end(),
                               [&](const auto& r) { return r.get() == &request; });
        if (it != active_.end()) {
            Release(request);
            active_.erase(it);
        }
        request.error_ = "Aborted";
        request.done_ = true;
    }

    // Time limits are measured with this clock, so a replaced clock can trip them without real
    // waiting.
    double Now() const { return clock_ ? clock_() : DefaultNow(); }
    void SetClock(std::function<double()> now) { clock_ = std::move(now); }
    void SetPollWait(double seconds) { pollWait_ = seconds; }

private:
    WebEngine() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        // A burst of requests (a catalogue's icons) opens a few connections at a time, so no
        // single frame pays for setting up all of them.
        curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, 6L);
    }

    static double DefaultNow() {
        if (Runtime::Exists()) {
            return Runtime::Current().RealTime();
        }
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    // Refusals the layer decides before any byte leaves the game.
    static std::string RefusalOf(const std::string& url) {
        if (!WebRules::IsFetchable(url)) {
            return "Only http and https addresses can be fetched";
        }
        if (!WebRules::IsReachable(url) ||
            Application::internetReachability() == NetworkReachability::NotReachable) {
            return Web::kOfflineError;
        }
        return "";
    }

    // Starts one leg of a request, either the first address or a redirect target. Per-leg state is
    // reset here, while the overall start time and the redirect count carry over. On false no
    // handle was created and the error is set; on true the caller must put the request in the
    // active list.
    bool Begin(WebRequest& r, const std::string& url) {
        if (std::string refusal = RefusalOf(url); !refusal.empty()) {
            r.error_ = refusal;
            return false;
        }
        CURL* easy = curl_easy_init();
        r.easy_ = easy;
        r.currentUrl_ = url;
        r.body_.clear();
        r.answered_ = false;
        r.windowBytes_ = 0;
        r.legStartedAt_ = Now();
        r.curlError_[0] = 0;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // The raw pointer comes back with the finished transfer and is how its request is found
        // again.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &r);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r.curlError_);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, one leg at a time, so each new address passes the same
        // rules as the first.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // The wall clock only backs up the game-time limits, for a game that stops polling.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT,
                         static_cast<long>(r.limits_.answerSeconds * 3));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(r.limits_.totalSeconds * 3));
        // Lets curl refuse an answer whose announced length is over the cap; OnBody catches those
        // that announce none or send more.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(r.limits_.maxBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebEngine::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebEngine::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &r);
        curl_slist* list = nullptr;
        // Compared with the first address, not the previous leg, so a chain that returns to the
        // original origin gets the headers again.
        if (r.redirects_ == 0 || SameOrigin(r.url_, url)) {
            for (const auto& [name, value] : r.headers_) {
                list = curl_slist_append(list, (name + ": " + value).c_str());
            }
        }
        // Curl does not copy the list, so it must live as long as the handle; Release frees both.
        r.headerList_ = list;
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        curl_multi_add_handle(multi_, easy);
        return true;
    }

    // Headers of the first address (keys among them) never follow a redirect to another host.
    static bool SameOrigin(const std::string& a, const std::string& b) {
        auto pa = WebRules::Parse(a), pb = WebRules::Parse(b);
        // Scheme, host and port must all match, so going from https to http on the same host also
        // drops the headers. An address that cannot be parsed matches nothing.
        return pa && pb && pa->scheme == pb->scheme && pa->host == pb->host && pa->port == pb->port;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto& r = *static_cast<WebRequest*>(user);
        size_t n = size * count;
        // The speed window opens with the first byte received, headers included, so time spent
        // connecting is judged by the answer limit instead.
        if (!r.answered_) {
            r.answered_ = true;
            r.windowStartedAt_ = WebEngine::Get().Now();
        }
        // Checked before appending, so the body never exceeds the cap; a body of exactly the cap
        // is accepted. The stored reason later replaces curl's generic write error.
        if (r.body_.size() + n > r.limits_.maxBytes) {
            r.abortReason_ = "The answer is longer than its cap of " +
                             std::to_string(r.limits_.maxBytes) + " bytes";
            return CURL_WRITEFUNC_ERROR;
        }
        r.body_.append(data, n);
        r.windowBytes_ += n;
        return n;
    }

    static size_t OnHeader(char* /*data*/, size_t size, size_t count, void* user) {
        auto& r = *static_cast<WebRequest*>(user);
        size_t n = size * count;
        if (!r.answered_) {
            r.answered_ = true;
            r.windowStartedAt_ = WebEngine::Get().Now();
        }
        r.windowBytes_ += n;
        return n;
    }

    // Safe to repeat, as both pointers are cleared. The handle leaves the multi before it is
    // freed, and the header list goes last because the handle refers to it.
    void Release(WebRequest& r) {
        if (r.easy_) {
            curl_multi_remove_handle(multi_, static_cast<CURL*>(r.easy_));
            curl_easy_cleanup(static_cast<CURL*>(r.easy_));
            r.easy_ = nullptr;
        }
        if (r.headerList_) {
            curl_slist_free_all(static_cast<curl_slist*>(r.headerList_));
            r.headerList_ = nullptr;
        }
    }

    std::shared_ptr<WebRequest> Take(WebRequest* raw) {
        auto it = std::find_if(active_.begin(), active_.end(),
                               [&](const auto& r) { return r.get() == raw; });
        if (it == active_.end()) {
            return nullptr;
        }
        // The copy keeps the request alive after its entry in the list is erased.
        auto request = *it;
        active_.erase(it);
        return request;
    }

    void TakeFinishedTransfers() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            WebRequest* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            auto request = Take(raw);
            if (!request) {
                continue;
            }
            // The result is passed by value because the message does not survive the removal of
            // its handle, which happens inside Completed.
            Completed(request, msg->data.result);
        }
    }

    void Completed(const std::shared_ptr<WebRequest>& request, CURLcode result) {
        WebRequest& r = *request;
        CURL* easy = static_cast<CURL*>(r.easy_);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        r.responseCode_ = status;
        std::string location;
        if (char* next = nullptr;
            curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) {
            // Curl owns this string and frees it with the handle, so it is copied before Release.
            location = next;
        }
        Release(r);
        if (result != CURLE_OK) {
            // The most specific reason wins: the layer's own, then the size cap, then curl's
            // detailed text, and last the general text for the code.
            r.error_ = !r.abortReason_.empty() ? r.abortReason_
                       : result == CURLE_FILESIZE_EXCEEDED
                           ? "The answer is longer than its cap of " +
                                 std::to_string(r.limits_.maxBytes) + " bytes"
                       : r.curlError_[0] ? std::string(r.curlError_)
                                         : std::string(curl_easy_strerror(result));
            Finish(request, false);
            return;
        }
        // A 3xx answer without a target address falls through and is reported as an HTTP error.
        if (status >= 300 && status < 400 && !location.empty()) {
            FollowRedirect(request, location);
            return;
        }
        if (status < 200 || status >= 300) {
            r.error_ = "HTTP " + std::to_string(status);
            Finish(request, false);
            return;
        }
        Finish(request, true);
    }

    void FollowRedirect(const std::shared_ptr<WebRequest>& request, const std::string& to) {
        WebRequest& r = *request;
        // With a limit of 3, three redirects are followed and the fourth fails.
        if (++r.redirects_ > r.limits_.maxRedirects) {
            r.error_ =
                "Too many redirects (more than " + std::to_string(r.limits_.maxRedirects) + ")";
            Finish(request, false);
            return;
        }
        if (!Begin(r, to)) {
            Finish(request, false);
            return;
        }
        // The request was taken off the active list when its last leg ended, so it has to be added
        // again for the new one.
        active_.push_back(request);
    }

    void ApplyLimits(double now) {
        for (size_t i = 0; i < active_.size();) {
            // The copied pointer keeps the request alive after the erase, which moves the next
            // entry into this index; that is why the index advances only when nothing was removed.
            auto request = active_[i];
            std::string why = LimitBroken(*request, now);
            if (why.empty()) {
                ++i;
                continue;
            }
            Release(*request);
            active_.erase(active_.begin() + static_cast<long>(i));
            request->error_ = why;
            Finish(request, false);
        }
    }

    static std::string LimitBroken(WebRequest& r, double now) {
        const WebLimits& l = r.limits_;
        // Measured from the first leg, so a chain of redirects shares one total, while the answer
        // limit below starts afresh with each leg.
        if (now - r.startedAt_ >= l.totalSeconds) {
            return "Request timeout after " + Seconds(l.totalSeconds);
        }
        if (!r.answered_) {
            return now - r.legStartedAt_ >= l.answerSeconds
                       ? "No answer within " + Seconds(l.answerSeconds)
                       : "";
        }
        // Judges whole windows one after another. With 5 s windows starting at 10, a check at 16
        // judges the bytes so far and moves the start to 15. If the clock jumps across two
        // windows, the second is judged with 0 bytes.
        while (now - r.windowStartedAt_ >= l.lowSpeedSeconds) {
            if (r.windowBytes_ < l.lowSpeedBytes) {
                return "The transfer is too slow: " + std::to_string(r.windowBytes_) +
                       " bytes in " + Seconds(l.lowSpeedSeconds);
            }
            r.windowStartedAt_ += l.lowSpeedSeconds;
            r.windowBytes_ = 0;
        }
        return "";
    }

    static std::string Seconds(double s) {
        std::string text = std::to_string(s);
        // to_string gives six decimals: 2.500000 becomes 2.5, and 10.000000 becomes "10." and then
        // 10. The point stops the trimming, so the zeros of whole numbers survive.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text + " s";
    }

    // Records the outcome but does not call the callback; DeliverFinished does that. A successful
    // picture is not done yet and is only handed to the decoder.
    void Finish(const std::shared_ptr<WebRequest>& request, bool success) {
        if (success && request->kind_ == WebRequest::Kind::Picture) {
            ++decoding_;
            // The raw bytes stay readable beside the picture: caches keep what was downloaded.
            std::vector<uint8_t> bytes(request->body_.begin(), request->body_.end());
            Picture::DecodeInBackground(
                std::move(bytes),
                [this, request](std::shared_ptr<Texture> texture, const std::string& error) {
                    --decoding_;
                    request->texture_ = std::move(texture);
                    if (!request->texture_) {
                        request->error_ = error;
                        request->body_.clear();
                    }
                    request->done_ = true;
                    finished_.push_back(request);
                });
            return;
        }
        if (!success) {
            // A failed request exposes no partial body.
            request->body_.clear();
        }
        request->done_ = true;
        finished_.push_back(request);
    }

    void DeliverFinished() {
        if (finished_.empty()) {
            return;
        }
        // The list is moved out first because a callback may send a request that fails at once and
        // is appended to the finished list during this loop.
        auto finished = std::move(finished_);
        finished_.clear();
        for (auto& request : finished) {
            if (auto callback = std::move(request->onDone_)) {
                CommitScope scope;
                callback(*request);
            }
        }
    }

    CURLM* multi_ = nullptr;
    std::vector<std::shared_ptr<WebRequest>> active_;
    std::vector<std::shared_ptr<WebRequest>> finished_;
    size_t decoding_ = 0;
    std::function<double()> clock_;
    double pollWait_ = 0;
    // A new run of the game starts with nothing of the last one in flight.
    RuntimeWatch watch_{FramePhase::FrameStart, [] { WebEngine::Get().Poll(); }};
};

WebRequest::WebRequest(std::string url, Kind kind, WebLimits limits)
    : url_(std::move(url)), kind_(kind), limits_(limits) {}

// No curl handle is left to free here: while one exists the engine's active list holds the
// request, and Release runs before it is dropped from there.
WebRequest::~WebRequest() = default;

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, WebLimits limits) {
    // Requests are created under a shared pointer because Send relies on shared_from_this.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), Kind::Text, limits));
}

std::shared_ptr<WebRequest> WebRequest::GetPicture(std::string url) {
    return std::shared_ptr<WebRequest>(
        new WebRequest(std::move(url), Kind::Picture, WebLimits::ForPicture()));
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // Headers are read when a leg begins, so they must be set before Send to reach the first
    // address. Repeated names are all kept.
    headers_.emplace_back(name, value);
}

void WebRequest::Send() {
    // A request is sent at most once; later calls do nothing, even after it has finished.
    if (sent_) {
        return;
    }
    sent_ = true;
    // The engine keeps the request alive while it is in flight.
    WebEngine::Get().Start(shared_from_this());
}

void WebRequest::Abort() {
    WebEngine::Get().Abort(*this);
}

void Web::Poll() {
    WebEngine::Get().Poll();
}
size_t Web::InFlight() {
    return WebEngine::Get().InFlight();
}
void Web::AbortAll() {
    WebEngine::Get().AbortAll();
}
void Web::SetClock(std::function<double()> now) {
    WebEngine::Get().SetClock(std::move(now));
}
double Web::Now() {
    return WebEngine::Get().Now();
}
void Web::SetPollWait(double seconds) {
    WebEngine::Get().SetPollWait(seconds);
}

} // namespace cd
