/*
 * Opens and closes one run of the game in a fixed order. Boot ends a former run, opens the store,
 * hands it to Prefs, then starts the runtime and loads the scene. Frame passes time to that
 * runtime, so it needs a Boot first, and Shutdown takes things down in reverse.
 */
#include "app/Game.h"

#include <cstdlib>

#include "platform/app/Application.h"
#include "platform/input/KeyBindings.h"
#include "platform/runtime/Log.h"
#include "platform/ui/DisplayPrefs.h"

namespace cd {

Game::Game(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

Game::~Game() {
    Shutdown();
}

std::filesystem::path Game::DefaultDataDir() {
    // A variable set to empty counts as unset. XDG_DATA_HOME=/data gives /data/citydrive.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "citydrive";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "citydrive";
    }
    return std::filesystem::temp_directory_path() / "citydrive";
}

bool Game::Boot(const std::string& scene) {
    Shutdown();
    if (!Application::InitPersistentDataPath(dataDir_.string())) {
        Log::Error("The data folder " + dataDir_.string() +
                   " cannot be created; the player's record is kept in memory only");
    }
    store_ = Store::Open(dataDir_ / kStoreFile);
    // Installed before the loads below, so that whatever they read through Prefs comes from this
    // store.
    Prefs::Install(store_.get());
    // The player's keys and interface scale hold for the whole run, in every scene.
    KeyBindings::Load();
    DisplayPrefs::Load();
    runtime_ = std::make_unique<Runtime>();
    if (!runtime_->SetUpdateOrder(UpdateOrder())) {
        Log::Error("The game cannot start: its update order is wrong");
        return false;
    }
    if (!runtime_->LoadSceneNow(scene)) {
        Log::Error("The game cannot start: the scene \"" + scene + "\" did not load");
        return false;
    }
    return true;
}

void Game::Shutdown() {
    if (runtime_) {
        // The runtime goes first, so that anything its teardown saves can still reach the store
        // before the flush.
        runtime_.reset();
    }
    if (store_) {
        store_->Flush();
        // Prefs lets go before the store is freed, so that it keeps no dangling pointer.
        Prefs::Install(nullptr);
        store_.reset();
    }
}

void Game::Frame(double realDelta) {
    runtime_->Frame(realDelta);
}

bool GameQuitRequested() {
    return Application::quitRequested();
}

} // namespace cd
