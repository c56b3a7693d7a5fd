/*
 * Runs real requests against a LocalWebServer, with time taken from the fixture's own clock. A
 * test sets its routes, sends a request and lets Finish step the clock and call Web::Poll until
 * the request is done; then it checks the result, the error text and the game seconds spent. The
 * clock, the poll wait and the address restriction are shared static settings, so SetUp and
 * TearDown must stay in step. The last test needs no server and checks which addresses may be
 * opened.
 */
#include "platform/web/WebRequest.h"

#include <gtest/gtest.h>

#include "platform/web/LocalWebServer.h"
#include "platform/web/WebRules.h"
#include "tests/platform/web/WebTestSupport.h"

namespace cd {
namespace {

using Behaviour = LocalWebServer::Behaviour;
using Route = LocalWebServer::Route;

// Plays frames of 1/60 s on a clock of its own, as the game's real time would.
class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reads now_ through this, so it must be unhooked in TearDown, before the
        // fixture goes.
        Web::SetClock([this] { return now_; });
        Web::SetPollWait(0.002);
    }
    void TearDown() override {
        // Requests still in flight are aborted first, while the clock and the server they use
        // still exist. The settings are then put back so that nothing carries over into the next
        // test.
        Web::AbortAll();
        Web::SetClock(nullptr);
        Web::SetPollWait(0);
        WebRules::ClearRestriction();
    }

    // Polls until the request is done; returns the game seconds it took.
    double Finish(WebRequest& request, double limit = 120) {
        double start = now_;
        // The limit counts game time: 120 s in steps of 1/60 s is about 7200 polls. Reaching it
        // ends the loop without an error, so callers have to check the request themselves. A
        // request that is already done costs no time and returns 0.
        while (!request.isDone() && now_ - start < limit) {
            // The clock moves before the poll, so each poll sees the new time when it judges a
            // timeout.
            now_ += 1.0 / 60;
            Web::Poll();
        }
        return now_ - start;
    }

    // Returns only after the request has ended or the limit has passed, so callers can read the
    // answer at once. Success is not checked here.
    std::shared_ptr<WebRequest> Fetch(const std::string& path, bool picture = false) {
        auto request = picture ? WebRequest::GetPicture(server_.base() + path)
                               : WebRequest::Get(server_.base() + path);
        request->Send();
        Finish(*request);
        return request;
    }

    LocalWebServer server_;
    double now_ = 0;
};

TEST_F(WebRequestTest, ServerFaultsEndWithinTheirLimitWithTheirError) {
    struct Case {
        const char* name;
        Route route;
        bool picture;
        const char* error;
        double atMostSeconds;
    };
    // One byte over the cap, the smallest body that must be refused.
    std::string big(WebLimits::kTextCap + 1, 'x');
    // The last column is a bound in game seconds. The stall gets 10.1 for a limit of 10 s, which
    // leaves about six frames of 1/60 s for the timeout to be noticed.
    Case cases[] = {
        {"404 page", Route::Status(404), false, "HTTP 404", 1},
        {"500 page", Route::Status(500), false, "HTTP 500", 1},
        {"stall", Route::Of(Behaviour::Stall), false, "No answer within 10 s", 10.1},
        {"drip", Route::Drip(std::string(4000, 'a'), 40), false, "too slow", 12},
        {"endless", Route::Of(Behaviour::Endless), false, "longer than its cap", 30},
        {"over the cap", Route::Ok(big), false, "longer than its cap", 5},
        {"redirect loop", Route::Redirect("/loop"), false, "Too many redirects", 5},
        {"reset", Route::Of(Behaviour::Reset), false, "", 5},
        {"not a picture", Route::Ok("<html>no</html>", "image/png"), true, "not a PNG or JPEG", 5},
        {"huge header", Route::Ok(test::PngHeaderClaiming(60000, 60000), "image/png"), true,
         "60000x60000", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The redirect route points to "/loop", so it has to be served under that very path to
        // lead back to itself. The other faults can share one path, as each case sets the route
        // anew.
        std::string path = c.route.behaviour == Behaviour::Redirect ? "/loop" : "/fault";
        server_.Set(path, c.route);
        auto request = c.picture ? WebRequest::GetPicture(server_.base() + path)
                                 : WebRequest::Get(server_.base() + path);
        request->Send();
        double took = Finish(*request);
        EXPECT_TRUE(request->isDone());
        EXPECT_FALSE(request->succeeded());
        EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
        EXPECT_LE(took, c.atMostSeconds);
        EXPECT_TRUE(request->text().empty()) << "a failed answer keeps no partial body";
        EXPECT_EQ(request->texture(), nullptr);
    }
}

TEST_F(WebRequestTest, TextAndPicturesArriveWhole) {
    // The moved route leads to the JSON one, so following it must end with the same body as asking
    // for the JSON directly.
    server_.Set("/a.json", Route::Ok(R"({"Version": 3})", "application/json"));
    server_.Set("/icon.png", Route::Ok(test::PngBytes(24, 16), "image/png"));
    server_.Set("/moved", Route::Redirect("/a.json"));

    auto text = Fetch("/a.json");
    EXPECT_TRUE(text->succeeded()) << text->error();
    EXPECT_EQ(text->responseCode(), 200);
    EXPECT_EQ(text->text(), R"({"Version": 3})");

    auto moved = Fetch("/moved");
    EXPECT_TRUE(moved->succeeded()) << moved->error();
    EXPECT_EQ(moved->text(), R"({"Version": 3})");

    auto picture = Fetch("/icon.png", true);
    ASSERT_TRUE(picture->succeeded()) << picture->error();
    // An ASSERT, because the size checks below would otherwise go through a null texture.
    ASSERT_NE(picture->texture(), nullptr);
    EXPECT_EQ(picture->texture()->width(), 24);
    EXPECT_EQ(picture->texture()->height(), 16);
}

TEST_F(WebRequestTest, RefusedAddressesFailAtOnceWithoutTraffic) {
    LocalWebServer closed;
    // The address is taken before Refuse() is called, while the server is still up.
    std::string closedBase = closed.base();
    closed.Refuse();
    // From here on just the fixture's server may be reached. The closed server's address must
    // therefore fail with kOfflineError from the rule, not with a connection error. TearDown lifts
    // the restriction.
    WebRules::RestrictTo(server_.base());
    // The first address is allowed and the redirect's target is not, so the restriction has to be
    // applied again at each hop and not just to the address first asked for.
    server_.Set("/out", Route::Redirect("http://203.0.113.7/x"));
    struct Case {
        std::string url;
        const char* error;
    } cases[] = {
        {"ftp://127.0.0.1/file", "Only http and https"},
        {"file:///etc/passwd", "Only http and https"},
        {"http://203.0.113.7/apps.json", Web::kOfflineError},
        {closedBase + "/apps.json", Web::kOfflineError},
        {server_.base() + "/out", Web::kOfflineError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url);
        request->Send();
        double took = Finish(*request);
        EXPECT_FALSE(request->succeeded());
        EXPECT_NE(request->error().find(c.error), std::string::npos) << request->error();
        EXPECT_LT(took, 1.0);
    }
}

TEST_F(WebRequestTest, ARefusedConnectionIsAnErrorNotAWait) {
    LocalWebServer closed;
    std::string url = closed.base() + "/apps.json";
    closed.Refuse();
    auto request = WebRequest::Get(url);
    request->Send();
    // A refused connection has to be reported well before the 10 s limit that a silent server runs
    // into.
    EXPECT_LT(Finish(*request), 2.0);
    EXPECT_FALSE(request->succeeded());
    // No HTTP answer ever came, so there is no status to report and the code stays 0.
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(request->error().empty());
}

// Both paths are asked for with the same key header. The fixture's server must see it each time,
// while the second server, reached by the redirect alone, must not.
TEST_F(WebRequestTest, HeadersGoToTheFirstHostOnly) {
    LocalWebServer other;
    other.Set("/target", Route::Ok("ok"));
    server_.Set("/same", Route::Ok("ok"));
    server_.Set("/away", Route::Redirect(other.base() + "/target"));

    for (const char* path : {"/same", "/away"}) {
        auto request = WebRequest::Get(server_.base() + path);
        request->SetRequestHeader("x-functions-key", "secret");
        request->Send();
        Finish(*request);
        EXPECT_TRUE(request->succeeded()) << request->error();
    }
    EXPECT_EQ(server_.LastHeaders("/same").count("x-functions-key"), 1u);
    EXPECT_EQ(server_.LastHeaders("/away").count("x-functions-key"), 1u);
    // Shows that the redirect did arrive, so the zero below means the header was dropped and not
    // that no request was made.
    EXPECT_EQ(other.RequestCount("/target"), 1);
    EXPECT_EQ(other.LastHeaders("/target").count("x-functions-key"), 0u);
}

TEST_F(WebRequestTest, CallbacksRunOnPollAndNeverAfterAbort) {
    server_.Set("/a", Route::Ok("a"));
    server_.Set("/slow", Route::Of(Behaviour::Stall));
    // Each outcome adds a different amount: 1 for a success, 100 for a failure, 1000 for a
    // callback from the aborted request. A final 1 therefore proves one successful delivery and
    // nothing else.
    int calls = 0;
    auto done = WebRequest::Get(server_.base() + "/a");
    done->OnDone([&calls](WebRequest& r) { calls += r.succeeded() ? 1 : 100; });
    auto aborted = WebRequest::Get(server_.base() + "/slow");
    aborted->OnDone([&calls](WebRequest&) { calls += 1000; });
    done->Send();
    aborted->Send();
    EXPECT_EQ(calls, 0) << "nothing is delivered before a poll";
    Finish(*done);
    // The stalled route keeps this request unfinished while the other one completes, so the abort
    // hits a request still in flight.
    aborted->Abort();
    // Further polls give a callback that was wrongly kept its chance to run.
    for (int i = 0; i < 10; ++i) {
        Web::Poll();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(aborted->error(), "Aborted");
    EXPECT_EQ(Web::InFlight(), 0u);
}

TEST(WebRules, OnlyWebPagesAndTheStoreSchemeOpen) {
    // The scheme is compared without regard to case, as the MARKET row shows. A good scheme is not
    // enough by itself: the last row is refused for the space in it.
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://store.example/apps/details?id=com.a", true},
        {"http://example.com/", true},
        {"market://details?id=com.a", true},
        {"MARKET://details?id=com.a", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://x#Intent;end", false},
        {"--help", false},
        {"", false},
        {"market://details?id=a b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebRules::IsOpenable(c.url), c.openable) << c.url;
    }
}

} // namespace
} // namespace cd
