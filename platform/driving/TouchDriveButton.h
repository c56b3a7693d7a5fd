#pragma once

#include "platform/ui/Selectable.h"

namespace cd {

enum class DriveAction { Throttle, Brake, SteerLeft, SteerRight, Handbrake };
CD_ENUM_NAMES(DriveAction, "Throttle", "Brake", "SteerLeft", "SteerRight", "Handbrake")

// An on-screen pedal or arrow: held while a finger rests on it or the pointer is pressed on it.
// Fingers are read straight from the touch screen, so gas and steering can be held at once.
class TouchDriveButton : public Selectable {
    CD_COMPONENT(TouchDriveButton, Selectable)
public:
    static void Reflect(Reflector<TouchDriveButton>& r);

    DriveAction action = DriveAction::Throttle;

    bool IsHeld() const;
};

} // namespace cd
