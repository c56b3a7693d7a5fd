/*
 * Checks the application-wide services: quit and link requests, the data folder and its
 * advertising identifier, build identity, installed packages and text resources. These are static
 * state shared by the tests in one process, so a test that installs an opener, a package list or
 * an asset root puts it back at the end. The data folder is different: two tests point it at a
 * static temporary folder that outlives the test body. Creating a new Runtime clears the requests
 * of the previous run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/app/Application.h"
#include "platform/app/Resources.h"
#include "platform/runtime/Runtime.h"
#include "tests/TempDir.h"

namespace cd::test {
namespace {

// Members are initialised in order of declaration, so dir must stay above path, which is read from
// it. The folder belongs to dir.
class TempFolder {
public:
    explicit TempFolder(const std::string& name) : dir(name), path(dir.path()) {}
    TempDir dir;
    std::filesystem::path path;
};

TEST(Application, RequestsThatLeaveTheGameAreRecordedAndHandedToTheBackend) {
    std::vector<std::string> opened;
    // The opener holds a reference to the local vector, so it has to be removed before this test
    // returns.
    Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    {
        Runtime runtime;
        EXPECT_FALSE(Application::quitRequested());
        Application::OpenURL("market://details?id=com.example.other");
        Application::Quit();
        EXPECT_TRUE(Application::quitRequested());
        EXPECT_EQ(Application::lastOpenedURL(), "market://details?id=com.example.other");
        Application::set_internetReachability(NetworkReachability::NotReachable);
    }
    // The first runtime is already destroyed here. Its quit request, opened links and changed
    // reachability must not show in this one, while the test's own list still holds the link.
    Runtime next;
    EXPECT_FALSE(Application::quitRequested()) << "a new run starts with no requests";
    EXPECT_TRUE(Application::openedURLs().empty());
    EXPECT_EQ(Application::internetReachability(),
              NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.example.other"});
    Application::SetUrlOpener(nullptr);
}

TEST(Application, DataFolderIsCreatedAndKeepsOneAdvertisingIdentifier) {
    // Left in place afterwards: later tests in this run may still write to the data folder.
    static TempDir dataRoot("cd-app-data");
    auto folder = dataRoot.path();
    // Neither "nested" nor "data" exists yet, so the call has to create both levels.
    ASSERT_TRUE(Application::InitPersistentDataPath((folder / "nested" / "data").string()));
    EXPECT_TRUE(std::filesystem::is_directory(Application::persistentDataPath()));

    std::string id = Application::advertisingIdentifier();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(Application::advertisingIdentifier(), id);
    std::string answered;
    // The callback runs before the call returns, which is why the answer can be checked on the
    // next line without a frame or a wait.
    EXPECT_TRUE(Application::RequestAdvertisingIdentifierAsync(
        [&](const std::string& given, bool, const std::string&) { answered = given; }));
    EXPECT_EQ(answered, id);

    // The identifier lives in this file. Deleting it stands for a new install, and also shows that
    // the old value is not kept in memory.
    std::filesystem::remove(Application::persistentDataPath() / "advertising_id");
    EXPECT_NE(Application::advertisingIdentifier(), id) << "a fresh install gets a fresh id";
}

TEST(Application, IdentityComesFromTheBuild) {
    EXPECT_EQ(Application::identifier(), CD_PACKAGE_ID);
    EXPECT_EQ(Application::version(), CD_VERSION);
    EXPECT_FALSE(Application::IsPackageInstalled("com.example.other"));
    Application::SetInstalledPackages({"com.example.other"});
    EXPECT_TRUE(Application::IsPackageInstalled("com.example.other"));
    Application::SetInstalledPackages({});
}

// The desktop's installed apps are a list in the data folder, read at every query.
TEST(Application, InstalledPackagesAreTheDataFoldersListOneIdALine) {
    static TempDir dataRoot("cd-app-installed");
    ASSERT_TRUE(Application::InitPersistentDataPath(dataRoot.path().string()));
    // The list lies in the data folder, so its path can only be built after InitPersistentDataPath
    // has run.
    const auto list = Application::persistentDataPath() / Application::kInstalledPackagesFile;
    struct Case {
        const char* name;
        std::optional<std::string> list; // none: no file
        const char* query;
        bool installed;
    };
    // 70 * 1024 line breaks put the id 71680 bytes into the file. The query must answer false
    // because reading stops before that point.
    const std::string farOut = std::string(70 * 1024, '\n') + "com.late\n";
    const Case cases[] = {
        {"no list", std::nullopt, "com.example.a", false},
        {"an empty list", "", "com.example.a", false},
        {"a listed id", "com.example.a\ncom.example.b\n", "com.example.b", true},
        {"an id not listed", "com.example.a\ncom.example.b\n", "com.example.c", false},
        {"a prefix of a listed id", "com.example.abc\n", "com.example.ab", false},
        {"blanks and a CRLF around it", "  com.example.a \t\r\n", "com.example.a", true},
        {"the last line without a newline", "com.x\ncom.example.a", "com.example.a", true},
        {"two ids on one line", "com.example.a com.example.b\n", "com.example.a", false},
        {"a line that is not an id", "# com.example.a\n", "# com.example.a", false},
        {"an empty query", "\n\n", "", false},
        {"beyond the part that is read", farOut, "com.late", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps one case's list from reaching the next, and makes the case
        // without a list really run without a file.
        std::filesystem::remove(list);
        if (c.list) {
            // Binary mode keeps the CRLF bytes as written. The temporary stream closes at the end
            // of the statement, so the text is on disk before the query reads it.
            std::ofstream(list, std::ios::binary) << *c.list;
        }
        EXPECT_EQ(Application::IsPackageInstalled(c.query), c.installed);
    }
    std::filesystem::remove(list);
}

TEST(Resources, LoadTextResourcesByName) {
    TempFolder folder("cd-resources-test");
    std::filesystem::create_directories(folder.path / "resources");
    std::ofstream(folder.path / "resources" / "QuorvantAppSettings.json") << R"({"apiKey": "a|b"})";
    // The asset root is shared by the whole process, so the old one is kept and restored below.
    auto root = AssetDatabase::Root();
    AssetDatabase::SetRoot(folder.path);
    // The name is given without folder or extension; the loader adds "resources" and ".json"
    // itself.
    EXPECT_EQ(Resources::LoadText("QuorvantAppSettings"), R"({"apiKey": "a|b"})");
    EXPECT_EQ(Resources::Load("Missing"), nullptr);
    AssetDatabase::SetRoot(root);
}

} // namespace
} // namespace cd::test
