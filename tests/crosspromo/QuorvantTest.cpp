/*
 * Checks how a session is opened from the API key in the settings resources, and the text form of
 * generated ids. Each key case writes its own asset folder, points the asset database at it and
 * lets the component call a local server. The key is split at its bar into a developer id and a
 * session key, which travel in separate headers; a key without a bar must stop before any request.
 */
#include "crosspromo/Quorvant.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"
#include "platform/web/LocalWebServer.h"
#include "platform/web/WebRequest.h"
#include "tests/TempDir.h"

namespace cd {
namespace {

constexpr double kFrame = 1.0 / 60;

// A session component whose settings resource holds the key each case gives.
class QuorvantKeyTest : public testing::TestWithParam<const char*> {
protected:
    // The files are written before the asset root is switched, so the component cannot read
    // settings that are not there yet. With autoInitialize off, the test's own Initialize call is
    // the one that opens the session, which lets it expect exactly one request.
    void SetUp() override {
        std::filesystem::create_directories(assets_ / "resources");
        std::ofstream(assets_ / "resources" / "QuorvantAppSettings.json")
            << R"({"appIdGooglePlay": "qv-app"})";
        std::ofstream(assets_ / "resources" / "BuildSettings.json")
            << R"({"QuorvantApiKey": ")" << GetParam() << R"("})";
        AssetDatabase::SetRoot(assets_.path());
        Prefs::Install(store_.get());
        Web::SetPollWait(0.002);
        server_.Set("/api/StartSession", LocalWebServer::Route::Ok(R"({"services": []})"));
        quorvant_ = rt_.CreateObject("Quorvant")->AddComponent<Quorvant>();
        quorvant_->autoInitialize = false;
        quorvant_->sessionUrl = server_.base() + "/api/StartSession";
    }
    // The asset root is static and would otherwise still name the temporary folder after it is
    // deleted.
    void TearDown() override {
        Web::AbortAll();
        Web::SetPollWait(0);
        Prefs::Install(nullptr);
        AssetDatabase::SetRoot(CD_DEFAULT_ASSETS_DIR);
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            rt_.Frame(kFrame);
        }
    }

    test::TempDir assets_;
    std::unique_ptr<Store> store_ = Store::OpenInMemory();
    Runtime rt_;
    LogRecorder log_;
    LocalWebServer server_;
    Quorvant* quorvant_ = nullptr;
};

// For "studio|secret-session-key" the _devid header is "studio" and x-functions-key is
// "secret-session-key". "nobar-secret-key" gives no request, no session and an error in the log
// that must not quote the key.
TEST_P(QuorvantKeyTest, OnlyAKeyWithItsBarOpensASessionAndNoKeyIsLogged) {
    std::string key = GetParam();
    bool wellFormed = key.find('|') != std::string::npos;
    quorvant_->Initialize();
    Run(1);
    EXPECT_EQ(server_.RequestCount("/api/StartSession"), wellFormed ? 1 : 0);
    EXPECT_EQ(quorvant_->IsInitialized(), wellFormed);
    if (wellFormed) {
        auto headers = server_.LastHeaders("/api/StartSession");
        EXPECT_EQ(headers.find("x-functions-key")->second, key.substr(key.find('|') + 1));
        EXPECT_EQ(headers.find("_devid")->second, key.substr(0, key.find('|')));
    } else {
        EXPECT_TRUE(log_.Contains(LogLevel::Error, "is not of the form developer id"));
    }
    for (const LogLine& line : log_.Lines()) {
        EXPECT_EQ(line.text.find(key), std::string::npos) << line.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, QuorvantKeyTest,
                         testing::Values("studio|secret-session-key", "nobar-secret-key"));

// The groups of 8, 4, 4, 4 and 12 hex digits with four dashes make 36 characters. Position 14
// holds the version. Position 19 starts with the variant bits 10, so its digit runs from 8 to b,
// in lower case here.
TEST(QuorvantGuid, IsAVersionFourGuidInItsTextForm) {
    std::string a = NewGuid(), b = NewGuid();
    EXPECT_NE(a, b);
    ASSERT_EQ(a.size(), 36u);
    for (size_t dash : {8u, 13u, 18u, 23u}) {
        EXPECT_EQ(a[dash], '-');
    }
    EXPECT_EQ(a[14], '4');
    EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
}

} // namespace
} // namespace cd
