#pragma once

namespace cd {

// The window or display the game draws to. Sizes are in pixels; screen positions everywhere
// (pointer, widgets, camera projections) have their origin at the lower-left corner, y up.
// The desktop backend sets the size when the window opens or changes; headless it is 1280x720.
class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetResolution(int width, int height);
    static void SetDpi(float dpi);
};

} // namespace cd
