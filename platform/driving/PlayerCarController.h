#pragma once

#include "platform/driving/RaycastCar.h"

namespace cd {

// The player's car: driven by the keyboard or a gamepad (the "Horizontal" and "Vertical" axes,
// space or a gamepad button for the handbrake) and by the on-screen driving controls, whichever
// pushes harder. While control is forbidden the car gets no input at all and rolls on.
class PlayerCarController : public RaycastCar {
    CD_COMPONENT(PlayerCarController, RaycastCar)
public:
    static void Reflect(Reflector<PlayerCarController>& r);

    bool canControl = true;

    void AllowControl() { canControl = true; }
    void ForbidControl() { canControl = false; }

    // The player car driven last switched on (the one the HUD and cameras follow), or null.
    static PlayerCarController* Active();

    void OnEnable() override;
    void OnDisable() override;

protected:
    DriveInput ReadInput() override;
};

} // namespace cd
