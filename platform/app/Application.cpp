/*
 * Backs the static Application calls with two process-wide objects. requests() holds what the
 * running game has asked for and is reset when a new Runtime appears, while services() holds
 * hooks, settings and listeners that outlast Runtimes. Device facts, the data folder and the
 * advertising id are worked out on first use, the id and the package list being read from that
 * folder. No lock guards any of this state.
 */
#include "platform/app/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>
#include <sys/utsname.h>

#include "platform/app/RuntimeWatch.h"
#include "platform/runtime/CommitScope.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

// Reachability sits here rather than in Services so that a value set under one Runtime does not
// carry over to the next.
struct Requests {
    bool quit = false;
    std::vector<std::string> urls;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
};

struct Services {
    std::function<void(const std::string&)> urlOpener;
    int sleepTimeout = SleepTimeout::SystemSetting;
    std::filesystem::path dataPath;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string model, os, language;
    bool describedByTest = false;
    std::vector<std::string> installed;
    // Handle and callback, in the order added, which is also the order of notification.
    std::vector<std::pair<int, std::function<void(bool)>>> pauseListeners;
    int nextHandle = 1;
};

Services& services() {
    static Services s;
    return s;
}

// Every access passes through here, so the reset happens before the first read or write under a
// new Runtime. The static object is assigned in place, so references to it stay valid while their
// contents are cleared. With no Runtime running, the old contents stay.
Requests& requests() {
    static Requests r;
    static RuntimeWatch watch;
    if (watch.CheckNewRuntime()) {
        r = Requests{};
    }
    return r;
}

std::string Env(const char* name) {
    // An unset variable gives null, which std::string must not be built from; callers see unset
    // and empty alike.
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    // A file that is missing or unreadable leaves the line empty, which callers take as "no
    // value".
    std::getline(in, line);
    return line;
}

std::string LanguageName(const std::string& locale) {
    static const std::pair<const char*, const char*> names[] = {
        {"en", "English"},  {"de", "German"},     {"fr", "French"},  {"es", "Spanish"},
        {"it", "Italian"},  {"pt", "Portuguese"}, {"ru", "Russian"}, {"pl", "Polish"},
        {"nl", "Dutch"},    {"tr", "Turkish"},    {"ar", "Arabic"},  {"zh", "Chinese"},
        {"ja", "Japanese"}, {"ko", "Korean"},     {"hi", "Hindi"},   {"id", "Indonesian"},
        {"sv", "Swedish"},  {"uk", "Ukrainian"},  {"cs", "Czech"},   {"el", "Greek"}};
    // Cuts territory, encoding and modifier: "de_DE.UTF-8" becomes "de" and yields "German". A
    // plain "C" has nothing to cut and ends as "Unknown".
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    for (const auto& [prefix, name] : names) {
        if (code == prefix) {
            return name;
        }
    }
    return "Unknown";
}

void DescribeDevice() {
    Services& s = services();
    // A non-empty os marks the description as done, since both branches below fill it; later calls
    // return here.
    if (s.describedByTest || !s.os.empty()) {
        return;
    }
    utsname system{};
    s.os = uname(&system) == 0
               ? std::string(system.sysname) + " " + system.release + " " + system.machine
               : "Linux";
    std::string product = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
    s.model = product.empty() ? "PC" : product;
    // The usual POSIX precedence for messages: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    std::string locale = Env("LC_ALL");
    locale = locale.empty() ? Env("LC_MESSAGES") : locale;
    locale = locale.empty() ? Env("LANG") : locale;
    s.language = LanguageName(locale);
}

std::string NewIdentifier() {
    std::random_device device;
    std::mt19937_64 random(device());
    const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        // Dashes go in before digits 8, 12, 16 and 20, giving groups of 8-4-4-4-12 and 36
        // characters in all, the length advertisingIdentifier checks for.
        if (i == 8 || i == 12 || i == 16 || i == 20) {
            id += '-';
        }
        id += hex[random() % 16];
    }
    // Index 14 opens the third group: 8 digits, a dash, 4 digits and a dash come before it.
    id[14] = '4'; // a version 4 (random) UUID
    return id;
}

// "com.example.game": letters, digits, '.', '_' and '-', and no longer than stores allow.
bool IsPackageId(std::string_view id) {
    constexpr size_t kLongestId = 255;
    if (id.empty() || id.size() > kLongestId) {
        return false;
    }
    // The cast matters because isalnum is undefined for negative values, which a plain char may
    // hold for non-ASCII bytes.
    return std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

// Whether the list names `packageId` on a line of its own. Surrounding blanks are ignored, and
// so is any line that is not a package id; only the first 64 KiB are read.
bool ListsPackage(const std::filesystem::path& list, const std::string& packageId) {
    constexpr std::streamsize kLongestList = 64 * 1024;
    std::ifstream in(list, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string text(static_cast<size_t>(kLongestList), '\0');
    in.read(text.data(), kLongestList);
    // A shorter file makes read() fail at its end, but gcount() still tells how many bytes
    // arrived; the unused zeros are cut off.
    text.resize(static_cast<size_t>(in.gcount()));
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a newline leaves nothing to go on with, and so ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos) {
            continue;
        }
        // For "  com.a\r" first is 2 and the last non-blank is at 6, so 5 characters remain:
        // "com.a".
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (IsPackageId(line) && line == packageId) {
            return true;
        }
    }
    return false;
}

} // namespace

void Application::Quit() {
    requests().quit = true;
}
bool Application::quitRequested() {
    return requests().quit;
}

// The address is recorded before the opener runs, so it is kept even when no opener is set, and an
// opener asking for lastOpenedURL() gets this one.
void Application::OpenURL(const std::string& url) {
    requests().urls.push_back(url);
    Log::Info("Application: open " + url);
    if (services().urlOpener) {
        services().urlOpener(url);
    }
}

const std::vector<std::string>& Application::openedURLs() {
    return requests().urls;
}
std::string Application::lastOpenedURL() {
    const auto& urls = requests().urls;
    return urls.empty() ? std::string() : urls.back();
}
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) {
    services().urlOpener = std::move(opener);
}

std::string Application::identifier() {
    return CD_PACKAGE_ID;
}
std::string Application::version() {
    return CD_VERSION;
}
std::string Application::productName() {
    return "City Drive";
}

NetworkReachability Application::internetReachability() {
    return requests().reachability;
}
void Application::set_internetReachability(NetworkReachability reachability) {
    requests().reachability = reachability;
}

int Application::sleepTimeout() {
    return services().sleepTimeout;
}
void Application::set_sleepTimeout(int timeout) {
    services().sleepTimeout = timeout;
}

bool Application::InitPersistentDataPath(const std::string& dataDirArgument) {
    std::filesystem::path folder = dataDirArgument;
    // An XDG_DATA_HOME that is set but empty counts as unset. With HOME=/home/player the default
    // is /home/player/.local/share/citydrive.
    if (folder.empty()) {
        std::string xdg = Env("XDG_DATA_HOME");
        std::filesystem::path base = !xdg.empty()
                                         ? std::filesystem::path(xdg)
                                         : std::filesystem::path(Env("HOME")) / ".local" / "share";
        folder = base / "citydrive";
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Stored even when creation failed, so persistentDataPath() does not try again on each call.
    services().dataPath = folder;
    if (ec || !std::filesystem::is_directory(folder)) {
        Log::Error("Cannot create the data folder " + folder.string() + ": " + ec.message());
        return false;
    }
    return true;
}

const std::filesystem::path& Application::persistentDataPath() {
    // An empty path means no initialisation has happened yet, so an explicit folder must be set
    // before the first call here.
    if (services().dataPath.empty()) {
        InitPersistentDataPath();
    }
    return services().dataPath;
}

RuntimePlatform Application::platform() {
    return services().platform;
}
void Application::set_platform(RuntimePlatform platform) {
    services().platform = platform;
}
std::string Application::platformName() {
    // The enumerator's value is the index, so the name list must keep the enum's order.
    return EnumNamesOf(platform())[static_cast<int>(platform())];
}

std::string Application::deviceModel() {
    DescribeDevice();
    return services().model;
}
std::string Application::operatingSystem() {
    DescribeDevice();
    return services().os;
}
std::string Application::systemLanguage() {
    DescribeDevice();
    return services().language;
}
void Application::SetDeviceDescription(std::string model, std::string operatingSystem,
                                       std::string language) {
    Services& s = services();
    s.model = std::move(model);
    s.os = std::move(operatingSystem);
    s.language = std::move(language);
    // Keeps DescribeDevice from replacing these values, even when the operating system given is
    // empty.
    s.describedByTest = true;
}

std::string Application::advertisingIdentifier() {
    std::filesystem::path file = persistentDataPath() / "advertising_id";
    std::string id = ReadFirstLine(file);
    // Any other length, including the empty line of a missing file, counts as no stored id, and a
    // new one overwrites the file.
    if (id.size() == 36) {
        return id;
    }
    id = NewIdentifier();
    std::ofstream out(file, std::ios::trunc);
    out << id << "\n";
    // The id is still returned when the file cannot be opened, but as it was not stored the next
    // call makes a different one.
    if (!out) {
        Log::Warning("Cannot keep the advertising identifier in " + file.string());
    }
    return id;
}

bool Application::RequestAdvertisingIdentifierAsync(
    const std::function<void(const std::string&, bool, const std::string&)>& answer) {
    // The callback runs before this returns. Without one, no id is read or made.
    if (answer) {
        answer(advertisingIdentifier(), true, "");
    }
    return true;
}

bool Application::IsPackageInstalled(const std::string& packageId) {
    const auto& named = services().installed;
    // Names given through SetInstalledPackages match exactly and come first, without the package
    // id check that guards the file lookup.
    if (std::find(named.begin(), named.end(), packageId) != named.end()) {
        return true;
    }
    if (!IsPackageId(packageId)) {
        return false;
    }
    // Read at every query, as a device would answer it: the list may change while the game runs.
    return ListsPackage(persistentDataPath() / kInstalledPackagesFile, packageId);
}
void Application::SetInstalledPackages(std::vector<std::string> packageIds) {
    services().installed = std::move(packageIds);
}

int Application::AddPauseListener(std::function<void(bool)> listener) {
    Services& s = services();
    s.pauseListeners.emplace_back(s.nextHandle, std::move(listener));
    // Returns the handle just stored, then moves on; handles start at 1 and are not reused after
    // removal.
    return s.nextHandle++;
}

void Application::RemovePauseListener(int handle) {
    std::erase_if(services().pauseListeners, [handle](const auto& l) { return l.first == handle; });
}

// Works on a copy, so a listener removed during the round is still called in it, and one added
// first hears the next change.
void Application::NotifyPaused(bool paused) {
    auto listeners = services().pauseListeners; // a listener may remove itself
    for (const auto& [handle, listener] : listeners) {
        // One scope per listener: it closes before the next listener is called.
        CommitScope scope;
        listener(paused);
    }
}

} // namespace cd
