/*
 * Copies the window's back buffer into memory as RGBA bytes, top row first and fully opaque, and
 * writes such a copy out as a PNG. Capturing needs the current OpenGL context and must come before
 * the buffer swap, which leaves the back buffer undefined. Saving uses only the stored pixels, so
 * it needs no context.
 */
#include "platform/desktop/Screenshot.h"

#include <cstring>
#include <ctime>
#include <stb/stb_image_write.h>

#include "platform/desktop/GlHeaders.h"

namespace cd {

Screenshot Screenshot::Capture(int width, int height) {
    Screenshot shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width) * height * 4);
    // Framebuffer 0 is the window's own; it stays bound for reading afterwards.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot.pixels.data());
    // OpenGL hands the rows bottom first; a picture file starts at the top.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> swap(row);
    // Stopping at half the height keeps rows from being swapped back: with height 5, rows 0 and 4
    // then 1 and 3 trade places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = shot.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = shot.pixels.data() + static_cast<size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The window has no use for alpha; a saved picture must not come out see-through.
    for (size_t i = 3; i < shot.pixels.size(); i += 4) {
        shot.pixels[i] = 255;
    }
    return shot;
}

bool Screenshot::SavePng(const std::filesystem::path& file, std::string& error) const {
    std::error_code ec;
    if (file.has_parent_path()) {
        // A failure here is not reported by itself; it surfaces when the write below cannot open
        // the file.
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    if (width <= 0 || height <= 0 ||
        !stbi_write_png(file.string().c_str(), width, height, 4, pixels.data(), width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::filesystem::path Screenshot::NewFileIn(const std::filesystem::path& folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path file = folder / ("citydrive-" + std::string(stamp) + ".png");
    // The stamp resolves only to seconds, so a second picture within one gets "-2", the next "-3".
    for (int n = 2; std::filesystem::exists(file); ++n) {
        file = folder / ("citydrive-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    }
    return file;
}

} // namespace cd
