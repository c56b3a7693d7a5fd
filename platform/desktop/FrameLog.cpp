#include "platform/desktop/FrameLog.h"

#include <chrono>
#include <cstdlib>

namespace cd {
namespace {

// Taken while the program's statics are set up, before main: as close to launch as the
// program itself can see.
const auto kLaunch = std::chrono::steady_clock::now();

} // namespace

FrameLog::FrameLog() {
    if (const char* path = std::getenv("CD_FRAME_LOG"); path && *path) {
        file_ = std::fopen(path, "w");
        if (file_) {
            std::fputs("frame,presented_ms,delta_ms,update_ms,draw_ms,game_time,scene\n", file_);
        }
    }
}

FrameLog::~FrameLog() {
    if (file_) {
        std::fclose(file_);
    }
}

double FrameLog::SinceLaunchMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kLaunch)
        .count();
}

void FrameLog::Write(double deltaMs, double updateMs, double drawMs, double gameTime,
                     const std::string& scene) {
    if (file_) {
        std::fprintf(file_, "%ld,%.3f,%.3f,%.3f,%.3f,%.4f,%s\n", ++frame_, SinceLaunchMs(), deltaMs,
                     updateMs, drawMs, gameTime, scene.c_str());
    }
}

} // namespace cd
