/*
 * Turns the player's axes, keys and on-screen controls into a car's input, and keeps a shared list
 * of the player cars that are switched on. Enabling a car puts it last in the list, which makes it
 * the active one.
 */
#include "platform/driving/PlayerCarController.h"

#include <algorithm>
#include <vector>

#include "platform/driving/DrivingControlsPanel.h"
#include "platform/input/Input.h"
#include "platform/input/KeyBindings.h"
#include "platform/runtime/Runtime.h"

namespace cd {

CD_REGISTER(PlayerCarController)

namespace {
std::vector<PlayerCarController*> enabledCars;
StaticReset resetCars([] { enabledCars.clear(); });
} // namespace

void PlayerCarController::Reflect(Reflector<PlayerCarController>& r) {
    CD_FIELDS(r, canControl);
    CD_OPS(r, AllowControl, ForbidControl);
}

// With A enabled before B, B is active; disabling B makes A active again.
PlayerCarController* PlayerCarController::Active() {
    return enabledCars.empty() ? nullptr : enabledCars.back();
}

void PlayerCarController::OnEnable() {
    enabledCars.push_back(this);
}

void PlayerCarController::OnDisable() {
    std::erase(enabledCars, this);
    // The base call takes the wheels off the physics body.
    RaycastCar::OnDisable();
}

DriveInput PlayerCarController::ReadInput() {
    if (!canControl) {
        return {};
    }
    const bool handbrake = Input::GetKey(KeyBindings::KeyFor(KeyAction::Handbrake)) ||
                           Input::GetKey("joystick button 2");
    DriveInput keys =
        DriveInput::FromAxes(Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"), handbrake);
    return DriveInput::Strongest(keys, DrivingControlsPanel::OnScreenInput());
}

} // namespace cd
