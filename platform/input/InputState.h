#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/input/Input.h"

namespace cd::detail {

// The device state behind Input and InputFeed; one per running Runtime.
struct InputState {
    struct TouchEvent {
        int fingerId;
        TouchPhase phase;
        Vector2 position;
    };

    std::unordered_set<std::string> held;
    std::unordered_set<std::string> pendingDown, pendingUp;
    std::unordered_set<std::string> down, up;

    Vector2 mouse;
    Vector2 mouseAtFrameStart;
    Vector2 mouseDelta;
    bool mouseSeen = false;
    float pendingWheel = 0;
    float wheel = 0;

    std::vector<Touch> touches;
    std::vector<TouchEvent> pendingTouches;
    std::unordered_set<int> fingersDown; // as fed, ahead of the frame's view
    int primaryFinger = -1;
    bool simulateMouse = true;

    std::unordered_map<std::string, float> deviceAxes;
    std::unordered_map<std::string, float> virtualAxes;
    std::unordered_map<std::string, float> easedAxes;

    Vector3 acceleration{0, 0, -1};
};

// The state of the running Runtime, fresh for each new one.
InputState& InputNow();
// "Left Shift" and "leftshift" name the same key.
std::string NormalizeKeyName(std::string_view name);

} // namespace cd::detail
