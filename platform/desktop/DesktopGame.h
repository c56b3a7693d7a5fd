#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace cd {

class Runtime;

// The game as the window plays it. The executable provides it, so the backend needs nothing of
// the layers above the platform.
class DesktopGame {
public:
    virtual ~DesktopGame() = default;

    // Starts a run on its first scene; false when the scene is refused.
    virtual bool Boot() = 0;
    virtual void Shutdown() = 0;
    virtual void Frame(double realDelta) = 0;
    virtual bool Running() const = 0;
    virtual Runtime& runtime() = 0;
    // Where the player's screenshots go: DataDir()/screenshots.
    virtual std::filesystem::path DataDir() const = 0;
    // Plays a scenario script, the game stepped and shown through `step`; the script's result.
    virtual int RunScript(const std::filesystem::path& script,
                          std::function<void(double)> step) = 0;
};

// How the window opens and what it plays.
struct DesktopOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int fpsCap = 0; // 0: follow vsync
    std::optional<std::filesystem::path> script;
};

} // namespace cd
