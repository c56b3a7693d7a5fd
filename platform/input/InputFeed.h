#pragma once

#include <string_view>

#include "platform/input/Input.h"
#include "platform/runtime/Math.h"

namespace cd {

// How backends and scenario scripts tell Input what the devices did. Calls may come at any
// time between or during frames; edges become visible at the start of the next frame.
class InputFeed {
public:
    static void KeyDown(std::string_view name);
    static void KeyUp(std::string_view name);
    // Pointer position in screen pixels, origin lower-left.
    static void MouseMove(Vector2 position);
    static void MouseButton(int button, bool down);
    // Wheel notches, positive away from the player.
    static void MouseWheel(float notches);
    static void Touch(int fingerId, TouchPhase phase, Vector2 position);
    // An analog device's value for a named axis (a gamepad stick), -1..1.
    static void Axis(std::string_view name, float value);
    static void Acceleration(Vector3 gravity);
};

} // namespace cd
