#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Math.h"

namespace cd {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;      // screen pixels, origin lower-left
    Vector2 deltaPosition; // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// What the player's devices report, as the game reads it during a frame.
//
// Keys are named in lower case ("a", "space", "escape", "return", "left shift", "up",
// "joystick button 0"); names are matched ignoring case and spaces, and a few aliases are
// understood ("leftarrow" for "left", "keypad enter" for "enter"). Mouse buttons read
// as keys "mouse 0".."mouse 2". "Down" and "up" hold for the one frame after the device
// reported them: a FrameStart hook advances them, so input fed between frames is seen by the
// whole next frame.
//
// Named axes: "Horizontal" and "Vertical" (arrow keys and A/D, W/S, eased at 3 units a second
// like a thumb on a key; the letters are the player's key bindings, platform/input/KeyBindings.h),
// "Mouse X" and "Mouse Y" (pointer movement this frame, 0.1 per pixel) and "Mouse ScrollWheel" (0.1
// per wheel notch). Each axis also takes the values of analog devices (InputFeed::Axis) and of
// virtual axes that on-screen controls and scenarios set; the value with the largest magnitude
// wins. Buttons "Submit" (return, enter, space, joystick button 0), "Cancel" (escape, joystick
// button 1), "Jump" (space) and "Fire1" (left ctrl, mouse 0) read like keys.
class Input {
public:
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();
    // The keys that went down this frame, by their names without spaces ("leftshift").
    static std::vector<std::string> KeysDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static bool mousePresent();

    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    // Whether the first touch also acts as mouse button 0 at its position.
    static bool simulateMouseWithTouches();
    static void set_simulateMouseWithTouches(bool simulate);

    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    // Virtual axes of on-screen controls (steering wheel, pedals) and scenario scripts.
    static void SetVirtualAxis(std::string_view name, float value);
    static void ClearVirtualAxis(std::string_view name);
    static void ClearVirtualAxes();

    // Gravity in the device's frame, in g; (0, 0, -1) for a device lying face up.
    static Vector3 acceleration();

    // Forgets every key, button, touch and axis (a new run, a lost window focus).
    static void ResetInputAxes();

private:
    friend class InputFeed;
};

} // namespace cd
