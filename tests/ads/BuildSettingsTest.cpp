/*
 * Checks the web addresses that BuildSettings makes from its JSON file, and what it gives when the
 * file cannot supply them. The first two tests read the settings under the asset root already in
 * place. The fixture points AssetDatabase at a temporary folder with a deficient file, where a
 * lookup must return empty text and log an error naming the cause.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/BuildSettings.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"
#include "tests/TempDir.h"

namespace cd {
namespace {

namespace fs = std::filesystem;

// Text outside ASCII is encoded byte by byte: the two UTF-8 bytes C3 9F become %C3%9F. That
// literal is split in two because a hex escape takes in every hex digit after it, and the
// following "e" is one.
TEST(BuildSettings, QueryValuesAreEncodedOnlyWhereAUrlNeedsIt) {
    struct Case {
        const char* value;
        const char* encoded;
    } cases[] = {
        {"com.citydrive.game", "com.citydrive.game"},
        {"City Drive Studio", "City%20Drive%20Studio"},
        {"a&b=c?d#e", "a%26b%3Dc%3Fd%23e"},
        {"Stra\xC3\x9F"
         "e",
         "Stra%C3%9Fe"},
        {"-_.~", "-_.~"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildSettings::QueryEncoded(c.value), c.encoded) << c.value;
    }
}

TEST(BuildSettings, StorePagesEndInTheirIdQuery) {
    EXPECT_EQ(BuildSettings::StoreDetailsPage(),
              "https://store.citydrive.example/apps/details?id=com.citydrive.game");
    EXPECT_EQ(BuildSettings::StoreDeveloperPage(),
              "https://store.citydrive.example/apps/developer?id=City%20Drive%20Studio");
}

// A build whose settings file lacks an address opens no page with a bare id, and says which
// entry of which file is missing.
class BrokenBuildSettings : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "resources");
        // One address is present but empty and the other two are absent; both forms must count as
        // missing. The developer's name is given, so the developer page fails for want of its
        // address alone.
        std::ofstream(root_ / "resources" / "BuildSettings.json")
            << R"({"StoreDetailsPage": "", "DeveloperName": "Maker"})";
        AssetDatabase::SetRoot(root_);
        // Clear goes with each change of root or file here, so that the next lookup reads the new
        // file and not settings loaded earlier.
        AssetDatabase::Clear();
    }
    void TearDown() override {
        AssetDatabase::SetRoot(original_);
        AssetDatabase::Clear();
    }
    // Taken while the fixture is built, before SetUp moves the root, so TearDown has the real one
    // to restore.
    fs::path original_ = AssetDatabase::Root();
    test::TempDir folder_{"citydrive-build-settings"};
    fs::path root_ = folder_.path();
};

TEST_F(BrokenBuildSettings, MissingAddressesGiveNothingAndNameTheEntry) {
    LogRecorder log;
    EXPECT_EQ(BuildSettings::StoreDetailsPage(), "");
    EXPECT_EQ(BuildSettings::StoreDeveloperPage(), "");
    EXPECT_EQ(BuildSettings::PrivacyPolicyPage(), "");
    EXPECT_TRUE(log.Contains(
        LogLevel::Error, "assets/resources/BuildSettings.json has no text \"StoreDetailsPage\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no text \"StoreDeveloperPage\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no text \"PrivacyPolicyPage\""));
}

TEST_F(BrokenBuildSettings, AFileThatIsNotJsonIsReported) {
    // Opening the stream empties the file SetUp wrote, and the temporary closes it at the end of
    // the statement, before the lookup reads it.
    std::ofstream(root_ / "resources" / "BuildSettings.json") << "StoreDetailsPage = x";
    AssetDatabase::Clear();
    LogRecorder log;
    EXPECT_EQ(BuildSettings::Text("StoreDetailsPage"), "");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "BuildSettings.json is not a JSON object"));
}

} // namespace
} // namespace cd
