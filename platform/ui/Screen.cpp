#include "platform/ui/Screen.h"

#include <algorithm>

namespace cd {
namespace {
int screenWidth = 1280;
int screenHeight = 720;
float screenDpi = 96;
} // namespace

int Screen::width() {
    return screenWidth;
}
int Screen::height() {
    return screenHeight;
}
float Screen::dpi() {
    return screenDpi;
}

void Screen::SetResolution(int width, int height) {
    // A minimised window reports 0; layouts and projections divide by these.
    screenWidth = std::max(width, 1);
    screenHeight = std::max(height, 1);
}

void Screen::SetDpi(float dpi) {
    screenDpi = dpi > 0 ? dpi : 96;
}

} // namespace cd
