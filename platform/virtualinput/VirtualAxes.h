#pragma once

#include <string_view>

namespace cd {

// The virtual-input package: named axes ("Horizontal", "Vertical") that on-screen sticks and
// scripts hold, read together with the keyboard and gamepad, whichever pushes harder.
class VirtualAxes {
public:
    static float GetAxis(std::string_view name);
    // Holds the axis at value (-1..1) until it is set again or released.
    static void Hold(std::string_view name, float value);
    static void Release(std::string_view name);
};

} // namespace cd
