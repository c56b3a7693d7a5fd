#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"

namespace cd {

// One run of the game: the stored settings, the live world and the first scene. A restart
// shuts the run down as quitting would and boots a new one on the same data folder.
class Game {
public:
    static constexpr const char* kFirstScene = "Splash";
    static constexpr const char* kStoreFile = "player.db";

    explicit Game(std::filesystem::path dataDir);
    ~Game();

    // Opens the store, starts a Runtime and loads `scene`. False when the scene is refused.
    bool Boot(const std::string& scene = kFirstScene);
    void Shutdown();
    void Frame(double realDelta);

    bool Running() const { return runtime_ != nullptr; }
    Runtime& runtime() { return *runtime_; }
    Store& store() { return *store_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }

    // The folder the game keeps its data in: --data-dir, else $XDG_DATA_HOME/citydrive, else
    // ~/.local/share/citydrive.
    static std::filesystem::path DefaultDataDir();

private:
    std::filesystem::path dataDir_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Runtime> runtime_;
};

// Whether the game has asked to quit (the quit confirmation's yes).
bool GameQuitRequested();

// The component types whose per-frame callbacks run first, in this order (the rest follow by
// name). Written down once, here, beside the frame loop that uses it.
const std::vector<std::string>& UpdateOrder();

} // namespace cd
