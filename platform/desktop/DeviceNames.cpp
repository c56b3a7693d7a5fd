/*
 * Turns SDL key and button codes into the strings the game's input uses. Key gives one name per
 * key code, while GamepadButton gives a list, so one press can act as a numbered button and a
 * keyboard key together.
 */
#include "platform/desktop/DeviceNames.h"

#include <SDL.h>
#include <cctype>

namespace cd {

// Keys whose SDL name differs from the game's are answered first; the rest fall through to SDL's
// own name in lower case.
std::string DeviceNames::Key(int sdlKeycode) {
    switch (sdlKeycode) {
    case SDLK_UNKNOWN:
        return "";
    case SDLK_KP_ENTER:
        return "enter";
    case SDLK_LGUI:
        return "left command";
    case SDLK_RGUI:
        return "right command";
    default:
        break;
    }
    // SDL numbers keypad 1 to 9 in a row with 0 after 9, so 0 needs its own test. SDLK_KP_5 lies 4
    // above SDLK_KP_1 and gives "[5]".
    if (sdlKeycode >= SDLK_KP_1 && sdlKeycode <= SDLK_KP_9) {
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain of +.
        std::string name = "[";
        name += std::to_string(sdlKeycode - SDLK_KP_1 + 1);
        name += ']';
        return name;
    }
    if (sdlKeycode == SDLK_KP_0) {
        return "[0]";
    }
    // SDL's own names already read as Input's once lower-cased: "Left Shift", "Return", "Up".
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(sdlKeycode));
    for (char& c : name) {
        // The cast keeps bytes above 127, as in accented key names, from reaching tolower as
        // negative values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

std::vector<std::string> DeviceNames::GamepadButton(int sdlButton) {
    std::string button = "joystick button ";
    button += std::to_string(sdlButton);
    // The numbered name comes first for every button; those without a case below, such as A, give
    // only that.
    std::vector<std::string> keys = {button};
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_START:
        keys.push_back("escape");
        break;
    case SDL_CONTROLLER_BUTTON_X:
        keys.push_back("space");
        break;
    case SDL_CONTROLLER_BUTTON_Y:
        keys.push_back("c");
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        keys.push_back("left shift");
        break;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        keys.push_back("h");
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        keys.push_back("up");
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        keys.push_back("down");
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        keys.push_back("left");
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        keys.push_back("right");
        break;
    default:
        break;
    }
    return keys;
}

} // namespace cd
