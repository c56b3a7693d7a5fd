#pragma once

#include "platform/driving/ControlMode.h"
#include "platform/driving/DriveInput.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Ref.h"

namespace cd {

// The on-screen driving controls: one group of widgets per mobile control mode (arrow buttons,
// steering wheel, tilt), of which only the group of the current mode is shown. Whatever the
// mode, its widgets fill the same DriveInput the keyboard does; the player car reads it. Hiding
// the controls (or a group) takes their input away.
class DrivingControlsPanel : public Component {
    CD_COMPONENT(DrivingControlsPanel, Component)
public:
    static void Reflect(Reflector<DrivingControlsPanel>& r);

    Ref<GameObject> buttonsGroup;
    Ref<GameObject> wheelGroup;
    Ref<GameObject> tiltGroup;
    // Sideways gravity, in g, that gives full steering in tilt mode.
    float tiltForFullSteer = 0.45f;

    // Chooses the run-wide mobile control mode (for a settings button bound in scene data).
    void UseButtons() { ControlMode::Set(MobileControlMode::TouchButtons); }
    void UseSteeringWheel() { ControlMode::Set(MobileControlMode::SteeringWheel); }
    void UseTilt() { ControlMode::Set(MobileControlMode::Tilt); }

    // What the shown controls ask for now.
    DriveInput CurrentInput() const;
    // The input of the controls switched on last, or nothing when none are shown.
    static DriveInput OnScreenInput();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    GameObject* GroupFor(MobileControlMode mode) const;
    void ShowGroupOf(MobileControlMode mode);

    bool shownOnce_ = false;
    MobileControlMode shown_ = MobileControlMode::TouchButtons;
};

} // namespace cd
