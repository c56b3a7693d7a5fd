/*
 * Writes what the devices report into the shared InputState that Input reads. Key edges, wheel
 * notches and touch events are queued for the next frame start, while held keys, the pointer
 * position, device axes and acceleration change at once. With simulateMouse on, the primary
 * finger's touches are also passed on as pointer moves and mouse button 0.
 */
#include "platform/input/InputFeed.h"

#include "platform/input/InputState.h"

namespace cd {
namespace {

std::string MouseKey(int button) {
    return "mouse" + std::to_string(button);
}

void SimulateMouse(detail::InputState& s, int fingerId, TouchPhase phase, Vector2 position) {
    // Touch has already added this finger to fingersDown, so a size of 1 means it landed alone. A
    // finger that joins others does not become the primary one.
    if (phase == TouchPhase::Began && s.primaryFinger < 0 && s.fingersDown.size() == 1) {
        s.primaryFinger = fingerId;
    }
    if (!s.simulateMouse || fingerId != s.primaryFinger) {
        return;
    }
    // The move goes first so that the press or release finds the pointer already at the finger's
    // position.
    InputFeed::MouseMove(position);
    if (phase == TouchPhase::Began) {
        InputFeed::MouseButton(0, true);
    } else if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
        InputFeed::MouseButton(0, false);
        s.primaryFinger = -1;
    }
}

} // namespace

void InputFeed::KeyDown(std::string_view name) {
    detail::InputState& s = detail::InputNow();
    std::string key = detail::NormalizeKeyName(name);
    // Key repeat from the system is not a new press.
    if (s.held.insert(key).second) {
        s.pendingDown.insert(key);
    }
}

void InputFeed::KeyUp(std::string_view name) {
    detail::InputState& s = detail::InputNow();
    std::string key = detail::NormalizeKeyName(name);
    if (s.held.erase(key) > 0) {
        s.pendingUp.insert(key);
    }
}

void InputFeed::MouseMove(Vector2 position) {
    detail::InputState& s = detail::InputNow();
    if (!s.mouseSeen) {
        // The first position is where the pointer is, not a movement.
        s.mouseAtFrameStart = position;
        s.mouseSeen = true;
    }
    s.mouse = position;
}

void InputFeed::MouseButton(int button, bool down) {
    if (down) {
        KeyDown(MouseKey(button));
    } else {
        KeyUp(MouseKey(button));
    }
}

void InputFeed::MouseWheel(float notches) {
    // Notches add up until the next frame start: two events of 1 make a wheel of 2, which the axis
    // reads as 0.2.
    detail::InputNow().pendingWheel += notches;
}

void InputFeed::Touch(int fingerId, TouchPhase phase, Vector2 position) {
    detail::InputState& s = detail::InputNow();
    if (phase == TouchPhase::Began) {
        s.fingersDown.insert(fingerId);
    } else if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
        s.fingersDown.erase(fingerId);
    }
    s.pendingTouches.push_back({fingerId, phase, position});
    SimulateMouse(s, fingerId, phase, position);
}

void InputFeed::Axis(std::string_view name, float value) {
    detail::InputNow().deviceAxes[detail::NormalizeKeyName(name)] = value;
}

void InputFeed::Acceleration(Vector3 gravity) {
    detail::InputNow().acceleration = gravity;
}

} // namespace cd
