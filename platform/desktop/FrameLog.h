#pragma once

#include <cstdio>
#include <string>

namespace cd {

// A line per frame for measurements, written when CD_FRAME_LOG names a file: milliseconds
// since launch when the frame was presented, the frame's real delta, the game's update and the
// drawing in milliseconds, the game clock and the scene. docs/performance-desktop.md reads
// launch and load times and frame times from it.
class FrameLog {
public:
    FrameLog();
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    bool enabled() const { return file_ != nullptr; }
    void Write(double deltaMs, double updateMs, double drawMs, double gameTime,
               const std::string& scene);
    // Milliseconds since the program was loaded.
    static double SinceLaunchMs();

private:
    std::FILE* file_ = nullptr;
    long frame_ = 0;
};

} // namespace cd
