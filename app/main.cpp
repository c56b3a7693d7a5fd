#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/Game.h"
#include "app/LaunchOptions.h"
#include "app/ScenarioRunner.h"
#include "platform/runtime/Assets.h"
#include "platform/runtime/Log.h"

#ifdef CD_HAVE_DESKTOP
#include "app/DesktopLaunch.h"
#endif

namespace {

namespace fs = std::filesystem;

// A fresh folder for a scenario's data, removed when the run ends.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "citydrive-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) {
            path = made;
        }
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) {
            fs::remove_all(path, ec);
        }
    }
};

// A scenario told to stop (Ctrl+C, a test driver's timeout) ends its frame and fails; a second
// signal ends the process at once.
void StopScenario(int signal) {
    cd::ScenarioRunner::RequestStop(signal);
}

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = StopScenario;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

// The assets the game was installed with (bin/../share/citydrive), else the ones its build
// folder links to (build/assets, the source tree's). Neither: the build's own setting stays.
void UseAssetsBesideExecutable() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return;
    }
    fs::path folder = exe.parent_path();
    for (const fs::path& candidate :
         {folder.parent_path() / "share" / "citydrive", folder / "assets"}) {
        if (fs::is_directory(candidate / "scenes", ec)) {
            cd::AssetDatabase::SetRoot(candidate);
            return;
        }
    }
}

int RunHeadless(cd::Game& game, const cd::LaunchOptions& options) {
    auto frame = [&game](double dt) { game.Frame(dt); };
    if (options.script) {
        CatchStopSignals();
        cd::ScenarioRunner runner(game, frame);
        return runner.RunFile(*options.script);
    }
    if (!game.Boot()) {
        return 1;
    }
    for (int i = 0; options.frames == 0 || i < options.frames; ++i) {
        game.Frame(1.0 / 60);
        if (cd::GameQuitRequested()) {
            break;
        }
    }
    return 0;
}

} // namespace

namespace {

int Run(int argc, char** argv) {
    std::string error;
    auto options = cd::ParseLaunchOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "citydrive: %s\n%s", error.c_str(), cd::LaunchUsage());
        return 2;
    }
    if (options->showHelp) {
        std::fputs(cd::LaunchUsage(), stdout);
        return 0;
    }
    if (options->showVersion) {
        std::printf("City Drive %s (%s)\n", CD_VERSION, CD_PACKAGE_ID);
        return 0;
    }
    if (options->assetsDir) {
        cd::AssetDatabase::SetRoot(*options->assetsDir);
    } else {
        UseAssetsBesideExecutable();
    }
    TempDir temp;
    fs::path dataDir;
    if (options->dataDir) {
        dataDir = *options->dataDir;
    } else if (options->script) {
        dataDir = temp.path;
    } else {
        dataDir = cd::Game::DefaultDataDir();
    }
    cd::Game game(dataDir);
    if (options->headless) {
        return RunHeadless(game, *options);
    }
#ifdef CD_HAVE_DESKTOP
    return cd::RunInWindow(game, *options);
#else
    std::fprintf(stderr, "citydrive: this build has no desktop backend; use --headless\n");
    return 2;
#endif
}

} // namespace

int main(int argc, char** argv) {
    const int code = Run(argc, argv);
    if (int signal = cd::ScenarioRunner::StopSignal()) {
        // The run was cut short and says so; whoever waits for it sees the signal, as it would
        // have without the orderly shutdown (its data saved, its temporary folder removed).
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return code;
}
