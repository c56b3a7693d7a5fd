#pragma once

#include <cstdint>
#include <vector>

namespace cd {

// The game's window icon, painted in code: an orange tile with a road running into the
// distance and a car on it.
struct AppIcon {
    int size = 0;
    std::vector<uint8_t> pixels; // RGBA, rows from the top

    static AppIcon Make(int size);
};

} // namespace cd
