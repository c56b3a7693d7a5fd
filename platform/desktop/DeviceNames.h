#pragma once

#include <string>
#include <vector>

namespace cd {

// The names under which the game reads the player's keys and gamepad buttons (Input's key
// names). A gamepad button also presses the keyboard key that does the same job, so the car,
// the menus and the pause screen need to know of only one set of controls.
class DeviceNames {
public:
    // SDL key code to Input's key name; empty for keys the game has no name for.
    static std::string Key(int sdlKeycode);
    // SDL game controller button to the keys it presses.
    static std::vector<std::string> GamepadButton(int sdlButton);
};

} // namespace cd
