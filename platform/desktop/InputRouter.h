#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/runtime/Math.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace cd {

class Window;

// Hands what the player's devices do to the game's Input, as Input's own names: keyboard
// keys, the mouse (positions in drawable pixels from the lower-left corner), touches, and
// gamepads through SDL's game-controller database. A gamepad's buttons press the keys that do
// the same job (DeviceNames) and its stick and triggers drive the "Horizontal" and "Vertical"
// axes, so everything reaches the car, the menus and the event system the same way.
//
// Tilt steering reads the accelerometer where the device has one; otherwise, while the tilt
// control mode is chosen, the mouse's horizontal position across the window stands in for it
// (the window's middle is straight on).
class InputRouter {
public:
    explicit InputRouter(const Window& window) : window_(window) {}
    ~InputRouter();
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // Opens the gamepad and sensor subsystems; without them the keyboard and mouse still work.
    void Open();
    // `pointerTaken` / `keysTaken`: the developer overlay uses the mouse or keyboard now.
    void Handle(const SDL_Event& event, bool pointerTaken, bool keysTaken);
    // Once a frame, before the game's frame: the tilt.
    void Update();
    // Lets go of every held key and button (the window lost focus).
    void ReleaseAll();

    // Tilt from the mouse: the window's left edge leans fully left, the right edge fully right.
    static Vector3 TiltFromPointer(float x, float width);

private:
    void Press(const std::string& key);
    void Release(const std::string& key);
    void HandleKey(const SDL_Event& event);
    void HandleMouse(const SDL_Event& event);
    void HandleTouch(const SDL_Event& event);
    void HandleGamepadDevice(const SDL_Event& event);
    void HandleGamepadButton(const SDL_Event& event);
    void HandleGamepadAxis(const SDL_Event& event);
    void FeedSticks();
    Vector2 PointerPixels(int windowX, int windowY) const;
    int FingerIndex(int64_t sdlFinger, bool lifting);

    const Window& window_;
    // How many sources hold each key: a key shared by a keyboard key and a gamepad button (or
    // by two buttons) stays down until the last of them lets go.
    std::unordered_map<std::string, int> held_;
    std::map<int32_t, _SDL_GameController*> gamepads_;
    std::map<int64_t, int> fingers_;
    _SDL_Sensor* accelerometer_ = nullptr;
    float stickX_ = 0, stickY_ = 0, leftTrigger_ = 0, rightTrigger_ = 0;
    std::optional<float> pointerX_; // drawable pixels from the left; none before it is seen
    bool opened_ = false;
};

} // namespace cd
