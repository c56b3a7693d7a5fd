#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace cd {

// What the command line asks of a launch.
struct LaunchOptions {
    bool headless = false;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assetsDir;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    int fpsCap = 0; // 0: follow vsync
    bool vsync = true;
    int frames = 0; // headless without a script: frames to run (0: until the game quits)
    bool showHelp = false;
    bool showVersion = false;
};

// Parses argv; on a bad argument returns nullopt and sets `error`.
std::optional<LaunchOptions> ParseLaunchOptions(int argc, char** argv, std::string& error);
const char* LaunchUsage();

} // namespace cd
