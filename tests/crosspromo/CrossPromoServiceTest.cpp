/*
 * Runs the cross promotion service in a frame loop against a local web server and checks which
 * requests go out, how failures are told apart and which promotion is kept. The fixture puts the
 * publisher and the service on one object, and a test then hands over a session directly instead
 * of asking a server for one. Requests started by the service move on as frames run, so the counts
 * are read after a stretch of frames. Preferences, the poll wait and the installed packages are
 * set through static calls and outlast a test, so they are put back at the end of each.
 */
#include "crosspromo/CrossPromoService.h"

#include <gtest/gtest.h>

#include "crosspromo/Quorvant.h"
#include "platform/app/Application.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "platform/web/LocalWebServer.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebRules.h"

namespace cd {
namespace {

using Route = LocalWebServer::Route;
constexpr double kFrame = 1.0 / 60;

// A publisher object as the splash holds it, with a session handed over by hand, and a local
// server behind the sub-service.
class CrossPromoServiceTest : public testing::Test {
protected:
    // The store is installed before the components are added, so they find it from the start.
    // Clearing autoInitialize before the first frame leaves GiveSession as the source of the
    // session. The serviceId set here equals GiveSession's default id, which is how the service
    // finds its own entry in the session.
    void SetUp() override {
        Prefs::Install(store_.get());
        Web::SetPollWait(0.002);
        GameObject* object = rt_.CreateObject("Quorvant");
        quorvant_ = object->AddComponent<Quorvant>();
        quorvant_->autoInitialize = false;
        service_ = object->AddComponent<CrossPromoService>();
        quorvant_->_qv_appid = "qv-self";
        service_->serviceId = "crosspromo";
    }
    // This runs before the members are destroyed: requests are aborted while the server and the
    // callbacks' owners still exist, and the preferences let go of store_ before it is freed.
    void TearDown() override {
        Web::AbortAll();
        Web::SetPollWait(0);
        Application::SetInstalledPackages({});
        Prefs::Install(nullptr);
    }
    // Calls OnInitialized by hand with a session of one service. Paths such as "Record" are then
    // requested under /cp/ with the key cp-key. An id other than "crosspromo" gives a session that
    // exists but lacks this service.
    void GiveSession(const std::string& id = "crosspromo") {
        auto settings = std::make_shared<QvSessionSettings>();
        settings->services.push_back({id, server_.base() + "/cp/", "cp-key"});
        quorvant_->_settings = settings;
        service_->OnInitialized(quorvant_);
    }
    // Adding 0.5 before the cast rounds to the nearest whole frame, so a quotient a hair under 30
    // for half a second still gives 30 frames.
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            rt_.Frame(kFrame);
        }
    }
    // Sets just the fields that filtering and weighting are tested on. The others keep their
    // defaults, so clickUrl starts out empty, which the click test relies on.
    static std::shared_ptr<CrossPromoItem> Item(std::string qvAppid, std::string store,
                                                int instances) {
        auto item = std::make_shared<CrossPromoItem>();
        item->qvAppid = std::move(qvAppid);
        item->storeAppId = std::move(store);
        item->instances = instances;
        return item;
    }

    // Members are destroyed in reverse order, so the store declared first outlives the runtime and
    // its components. The two raw pointers at the end refer to components of an object made by rt_
    // and are not freed here.
    std::unique_ptr<Store> store_ = Store::OpenInMemory();
    Runtime rt_;
    LogRecorder log_;
    LocalWebServer server_;
    Quorvant* quorvant_ = nullptr;
    CrossPromoService* service_ = nullptr;
};

// Weights 3 and 1 give a, b, a, a: one copy of each item in list order first, then the remaining
// copies of a. An item is dropped when its qvAppid is this app's or its store id is installed, but
// an empty qvAppid keeps even an installed one. Weights of 0 and -4 count as 1.
TEST_F(CrossPromoServiceTest, TheCandidateListCountsWeightsAfterDroppingSelfAndInstalled) {
    GiveSession();
    Application::SetInstalledPackages({"com.installed"});
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<CrossPromoItem>> items;
        std::vector<std::string> expected; // qvAppid of every entry, in order
    } cases[] = {
        {"weights 3 and 1", {Item("a", "", 3), Item("b", "", 1)}, {"a", "b", "a", "a"}},
        {"only this app", {Item("qv-self", "com.self", 2)}, {}},
        {"installed, and an empty id never filtered",
         {Item("c", "com.installed", 1), Item("", "com.installed", 1)},
         {""}},
        {"no weight counts once", {Item("d", "", 0), Item("e", "", -4)}, {"d", "e"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        CrossPromoSet set;
        set.items = c.items;
        service_->FilterAndWeight(set);
        std::vector<std::string> ids;
        for (const auto& item : set.items) {
            ids.push_back(item->qvAppid);
        }
        EXPECT_EQ(ids, c.expected);
    }
}

// The order of the cases matters: the first needs a service that never had a session, and no later
// step takes one away. It may use up to 10.1 seconds because the request waits for a session
// before giving up, while a session without the service fails at once. A status of 0 means no
// reply was received; the two parse errors carry 200 because the reply came but its body was
// unusable.
TEST_F(CrossPromoServiceTest, RequestsFailWithTheirCodes) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string path;
        int64_t code;
        int64_t status;
        double withinSeconds;
    };
    server_.Set("/cp/Record", Route::Ok(R"({"instances": "many"})"));
    server_.Set("/cp/Down", Route::Status(503));
    // 1E999 is well-formed JSON but lies beyond the range of a double, which ends near 1.8e308.
    server_.Set("/cp/Overflow", Route::Ok(R"({"cpm": 1E999})"));
    Case cases[] = {
        {"no session", [] {}, "Record", QvApiRequestError::ERR_NOT_INITIALIZED, 0, 10.1},
        {"service not in the session", [this] { GiveSession("other"); }, "Record",
         QvApiRequestError::ERR_SERVICE_NOT_AVAILABLE, 0, 0.1},
        {"mistyped record", [this] { GiveSession(); }, "Record",
         QvApiRequestError::ERR_JSON_PARSE_ERROR, 200, 1},
        {"number too large", [this] { GiveSession(); }, "Overflow",
         QvApiRequestError::ERR_JSON_PARSE_ERROR, 200, 1},
        {"server error", [this] { GiveSession(); }, "Down", QvApiRequestError::ERR_HTTP, 503, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The callbacks hold references to these two locals, so frames are run until one of them
        // has been called.
        std::optional<QvApiRequestError> failed;
        bool succeeded = false;
        service_->StartCoroutine(service_->SendApiRequest<CrossPromoItem>(
            c.path, {}, [&succeeded](CrossPromoItem) { succeeded = true; },
            [&failed](const QvApiRequestError& e) { failed = e; }));
        // The 20 second limit is above the longest allowed time, so a late failure is reported by
        // the time check and only a request that never ends trips the assertion.
        double start = rt_.RealTime();
        while (!failed && !succeeded && rt_.RealTime() - start < 20) {
            rt_.Frame(kFrame);
        }
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->errorCode, c.code);
        EXPECT_EQ(failed->responseCode, c.status);
        EXPECT_LE(rt_.RealTime() - start, c.withinSeconds);
    }
}

TEST_F(CrossPromoServiceTest, AnAddressPathIgnoresTheServiceAddressButKeepsTheKey) {
    GiveSession();
    server_.Set("/elsewhere", Route::Ok("{}"));
    std::string text;
    // The text stays empty unless the success callback runs, so comparing it with the body also
    // proves that the request succeeded.
    service_->StartCoroutine(service_->SendApiRequest(
        server_.base() + "/elsewhere", [&text](const std::string& t) { text = t; }, nullptr));
    Run(1);
    EXPECT_EQ(text, "{}");
    EXPECT_EQ(server_.RequestCount("/elsewhere"), 1);
    auto headers = server_.LastHeaders("/elsewhere");
    EXPECT_EQ(headers.find("x-functions-key")->second, "cp-key");
    EXPECT_EQ(headers.count("_uid"), 1u);
    EXPECT_EQ(headers.count("_tag"), 0u) << "empty values are left out";
}

TEST_F(CrossPromoServiceTest, AClickWithoutAddressReportsAndOpensNothing) {
    GiveSession();
    server_.Set("/cp/TrackClick", Route::Ok("{}"));
    auto item = Item("a", "com.a", 1);
    service_->ClickPromo(item);
    Run(0.5);
    EXPECT_EQ(server_.RequestCount("/cp/TrackClick"), 0);
    EXPECT_TRUE(Application::openedURLs().empty());

    // The same item now has an address, though not one that may be opened. The count goes from 0
    // to 1, so the report depends on an address being present and not on whether it opens.
    item->clickUrl = "javascript:alert(1)";
    service_->ClickPromo(item);
    Run(0.5);
    EXPECT_EQ(server_.RequestCount("/cp/TrackClick"), 1);
    EXPECT_TRUE(Application::openedURLs().empty()) << "only web and store pages open";
}

TEST_F(CrossPromoServiceTest, AnUnresolvedDynamicPlaceholderIsPickedThreeTimesThenDropped) {
    GiveSession();
    server_.Set("/cp/StartSession",
                Route::Ok(R"({"items": [{"qvAppid": "d", "placementType": "@dynamic"}]})"));
    // The reply names an app but leaves adDevId empty, so the placeholder stays unresolved and is
    // asked for again until the third try.
    server_.Set("/cp/DynamicAd", Route::Ok(R"({"qvAppid": "x", "adDevId": ""})"));
    rt_.Frame(kFrame); // Start: the first preparation asks for the list
    Run(3);
    EXPECT_EQ(server_.RequestCount("/cp/DynamicAd"), 3);
    EXPECT_FALSE(service_->IsPromoReady());
    EXPECT_FALSE(service_->IsLoading());
}

TEST_F(CrossPromoServiceTest, EachDisplayReportsAnImpressionOfTheReadyPromotion) {
    GiveSession();
    server_.Set("/cp/TrackImpression", Route::Ok("{}"));
    server_.Set("/cp/StartSession", Route::Of(LocalWebServer::Behaviour::Stall));
    rt_.Frame(
        kFrame); // Start: the list request stays unanswered, so nothing replaces the promotion
    auto ready = Item("qv-a", "com.a", 1);
    ready->campaign = "winter";
    // The promotion and its flag are set together, standing in for a finished preparation. Two
    // displays must then give two impressions, without merging repeats of the same item.
    service_->_cpCached = ready;
    service_->_cached = true;
    EXPECT_EQ(service_->DisplayCachedPromo(), ready);
    EXPECT_EQ(service_->DisplayCachedPromo(), ready);
    Run(1);
    EXPECT_EQ(server_.RequestCount("/cp/TrackImpression"), 2);
    EXPECT_EQ(server_.LastHeaders("/cp/TrackImpression").find("campaign")->second, "winter");
}

// SetUp has already made the first publisher. The second is looked up by name after the frame,
// since its pointer may no longer be used once the object is destroyed.
TEST_F(CrossPromoServiceTest, ASecondPublisherObjectDestroysItself) {
    GameObject* second = rt_.CreateObject("Quorvant2");
    second->AddComponent<Quorvant>();
    rt_.Frame(kFrame);
    EXPECT_EQ(Quorvant::Instance.get(), quorvant_);
    EXPECT_EQ(rt_.Find("Quorvant2"), nullptr);
    EXPECT_TRUE(quorvant_->gameObject()->IsSurvivor());
}

} // namespace
} // namespace cd
