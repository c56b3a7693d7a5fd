#pragma once

#include <string>

#include "platform/runtime/Math.h"

namespace cd {

class GameObject;
class Selectable;

// Clicks as a player's pointer makes them, for scenario scripts and tests: a press and a
// release at one screen point through the event system, so covered, inactive and
// non-interactable buttons are missed exactly as a finger would miss them. On failure
// `reason` (when given) says why, naming the objects by scene path.
class UiInput {
public:
    // True when the press reached a usable selectable and the release clicked it.
    static bool ClickAt(Vector2 screenPoint, std::string* reason = nullptr);
    // Clicks the centre of the widget's screen rectangle; false when it is inactive, not
    // interactable, off screen or covered there by another raycast target.
    static bool PointerClick(Selectable* target, std::string* reason = nullptr);
    // The same for the first selectable on an object.
    static bool PointerClick(GameObject* target, std::string* reason = nullptr);
};

} // namespace cd
