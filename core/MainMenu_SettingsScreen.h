#pragma once

#include "core/SettingsPanel.h"
#include "platform/runtime/Component.h"

namespace cd {

// The main menu's settings panel: sound, graphics quality and control mode, restored from the
// stored choices once before its first frame.
class MainMenu_SettingsScreen : public Component {
    CD_COMPONENT(MainMenu_SettingsScreen, Component)
public:
    Ref<Text> LowText, MediumText, HighText;
    Ref<Image> Arrows, Steering, Tilt;
    Ref<Image> SoundOn, SoundOff;

    static void Reflect(Reflector<MainMenu_SettingsScreen>& r);
    void Start() override;

    void Low() { Panel().Low(); }
    void Medium() { Panel().Medium(); }
    void High() { Panel().High(); }
    void Ultra() { Panel().Ultra(); }
    void ArrowsControls() { Panel().ArrowsControls(); }
    void SteeringControls() { Panel().SteeringControls(); }
    void TiltControls() { Panel().TiltControls(); }
    // The menu applies the sound choice at once.
    void PauseSound() { Panel().PauseSound(true); }
    void ResumeSound() { Panel().ResumeSound(true); }
    void CheckSound() { Panel().CheckSound(); }
    void CheckQuality() { Panel().CheckQuality(); }
    void CheckControls() { Panel().CheckControls(); }

private:
    SettingsPanel Panel() const;
};

} // namespace cd
