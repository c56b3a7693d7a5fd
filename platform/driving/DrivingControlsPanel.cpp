/*
 * Turns the on-screen widgets of the current control mode into one DriveInput and keeps only that
 * mode's group visible. The mode lives in ControlMode, so Update compares it with the one last
 * shown and switches groups when they differ. Enabled panels stand in a shared list, and
 * OnScreenInput asks the one enabled last.
 */
#include "platform/driving/DrivingControlsPanel.h"

#include <vector>

#include "platform/driving/SteeringWheelControl.h"
#include "platform/driving/TouchDriveButton.h"
#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"

namespace cd {

CD_REGISTER(DrivingControlsPanel)

namespace {
std::vector<DrivingControlsPanel*> enabledPanels;
StaticReset resetPanels([] { enabledPanels.clear(); });

// Steering adds up instead of being set, so left and right held together cancel to 0. Pedals are
// simply full on, however many buttons press them.
void Press(DriveInput& in, DriveAction action) {
    switch (action) {
    case DriveAction::Throttle:
        in.throttle = 1;
        break;
    case DriveAction::Brake:
        in.brake = 1;
        break;
    case DriveAction::SteerLeft:
        in.steer -= 1;
        break;
    case DriveAction::SteerRight:
        in.steer += 1;
        break;
    case DriveAction::Handbrake:
        in.handbrake = true;
        break;
    }
}
} // namespace

void DrivingControlsPanel::Reflect(Reflector<DrivingControlsPanel>& r) {
    CD_FIELDS(r, buttonsGroup, wheelGroup, tiltGroup, tiltForFullSteer);
    CD_OPS(r, UseButtons, UseSteeringWheel, UseTilt);
}

DriveInput DrivingControlsPanel::OnScreenInput() {
    return enabledPanels.empty() ? DriveInput{} : enabledPanels.back()->CurrentInput();
}

void DrivingControlsPanel::OnEnable() {
    enabledPanels.push_back(this);
    // The groups are set right here, so a panel enabled after a mode change does not wait for its
    // first Update.
    ShowGroupOf(ControlMode::Get());
}

void DrivingControlsPanel::OnDisable() {
    std::erase(enabledPanels, this);
}

// The mode is a run-wide setting the settings screens change at any time.
void DrivingControlsPanel::Update() {
    // shownOnce_ is needed because shown_ starts as a real mode, which alone would look as if its
    // group were already shown.
    if (!shownOnce_ || ControlMode::Get() != shown_) {
        ShowGroupOf(ControlMode::Get());
    }
}

GameObject* DrivingControlsPanel::GroupFor(MobileControlMode mode) const {
    switch (mode) {
    case MobileControlMode::TouchButtons:
        return buttonsGroup.get();
    case MobileControlMode::SteeringWheel:
        return wheelGroup.get();
    case MobileControlMode::Tilt:
        return tiltGroup.get();
    }
    return nullptr;
}

void DrivingControlsPanel::ShowGroupOf(MobileControlMode mode) {
    for (auto m : {MobileControlMode::TouchButtons, MobileControlMode::SteeringWheel,
                   MobileControlMode::Tilt}) {
        // A mode without a group is skipped, so a panel may offer only some of the modes.
        if (GameObject* group = GroupFor(m)) {
            group->SetActive(m == mode);
        }
    }
    shown_ = mode;
    shownOnce_ = true;
}

DriveInput DrivingControlsPanel::CurrentInput() const {
    DriveInput in;
    GameObject* group = GroupFor(ControlMode::Get());
    // The group is chosen by the mode set now, not by shown_. Between a mode change and the next
    // Update the new group is still inactive, so the result is idle input for that moment.
    if (!isActiveAndEnabled() || !group || !group->activeInHierarchy()) {
        return in;
    }
    for (TouchDriveButton* button : group->GetComponentsInChildren<TouchDriveButton>()) {
        if (button->IsHeld()) {
            Press(in, button->action);
        }
    }
    if (auto* wheel = group->GetComponentInChildren<SteeringWheelControl>()) {
        in.steer += wheel->Steer();
    }
    // The test for a value above 0 also guards the division. With 0.45 for full steering, a
    // sideways 0.225 g steers by half.
    if (ControlMode::Get() == MobileControlMode::Tilt && tiltForFullSteer > 0) {
        in.steer += Input::acceleration().x / tiltForFullSteer;
    }
    // Buttons, wheel and tilt are summed, so the total can pass full lock before this clamp.
    in.steer = Mathf::Clamp(in.steer, -1.0f, 1.0f);
    return in;
}

} // namespace cd
