#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/ValueType.h"

namespace cd {

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};
CD_ENUM_NAMES(NetworkReachability, "NotReachable", "ReachableViaCarrierDataNetwork",
              "ReachableViaLocalAreaNetwork")

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };
CD_ENUM_NAMES(RuntimePlatform, "LinuxPlayer", "WindowsPlayer", "OSXPlayer", "Android",
              "IPhonePlayer")

// The screen's sleep time-out values besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// The services of the device and the app around the game. Requests that leave the game (quit,
// open an address) are recorded, so headless runs and tests can see them, and handed to the
// backend's hooks. Each new Runtime starts with no requests recorded and the network reachable.
class Application {
public:
    // The frame loop ends the run when it sees the request.
    static void Quit();
    static bool quitRequested();

    // Opens a web or store address in the system's browser (through the backend's opener).
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();
    static std::string lastOpenedURL();
    static void SetUrlOpener(std::function<void(const std::string&)> opener);

    static std::string identifier(); // the package id, "com.citydrive.game"
    static std::string version();
    static std::string productName();

    static NetworkReachability internetReachability();
    static void set_internetReachability(NetworkReachability reachability);

    // Seconds, or one of SleepTimeout's values.
    static int sleepTimeout();
    static void set_sleepTimeout(int timeout);

    // The writable per-app folder: --data-dir when given, else $XDG_DATA_HOME/citydrive (or
    // ~/.local/share/citydrive). Created when missing. False when it cannot be created.
    static bool InitPersistentDataPath(const std::string& dataDirArgument = "");
    // Initialised with the default on first use when the launch did not set it.
    static const std::filesystem::path& persistentDataPath();

    static RuntimePlatform platform();
    static void set_platform(RuntimePlatform platform);
    static std::string platformName();
    static std::string deviceModel();
    static std::string operatingSystem();
    // The language's English name, "English", "German", or "Unknown".
    static std::string systemLanguage();
    static void SetDeviceDescription(std::string model, std::string operatingSystem,
                                     std::string language);

    // A stable pseudo-random id, made once and kept in the data folder.
    static std::string advertisingIdentifier();
    // Answers at once; true when the request was taken (always, here).
    static bool RequestAdvertisingIdentifierAsync(
        const std::function<void(const std::string& id, bool trackingEnabled,
                                 const std::string& error)>& answer);

    // Whether another app is installed on the device. The desktop has no such registry: the
    // apps installed are those listed in the data folder's "installed-packages.txt", one
    // package id a line (none when it is missing), and those tests name.
    static constexpr const char* kInstalledPackagesFile = "installed-packages.txt";
    static bool IsPackageInstalled(const std::string& packageId);
    static void SetInstalledPackages(std::vector<std::string> packageIds);

    // The app going to the background (true) and coming back (false), from the backend.
    static int AddPauseListener(std::function<void(bool paused)> listener);
    static void RemovePauseListener(int handle);
    static void NotifyPaused(bool paused);
};

} // namespace cd
