#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cd {

// A picture of the drawn frame, rows from the top, RGBA.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    // Reads the frame just drawn into the window's back buffer, before it is presented.
    static Screenshot Capture(int width, int height);
    // Writes a PNG, creating missing folders; false with `error` set when it cannot.
    bool SavePng(const std::filesystem::path& file, std::string& error) const;
    // A fresh file name in `folder` from the local time: citydrive-20240131-142501.png.
    static std::filesystem::path NewFileIn(const std::filesystem::path& folder);
};

} // namespace cd
