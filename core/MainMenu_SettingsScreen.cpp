#include "core/MainMenu_SettingsScreen.h"

namespace cd {

void MainMenu_SettingsScreen::Reflect(Reflector<MainMenu_SettingsScreen>& r) {
    using S = MainMenu_SettingsScreen;
    r.Field("LowText", &S::LowText)
        .Field("MediumText", &S::MediumText)
        .Field("HighText", &S::HighText)
        .Field("Arrows", &S::Arrows)
        .Field("Steering", &S::Steering)
        .Field("Tilt", &S::Tilt)
        .Field("SoundOn", &S::SoundOn)
        .Field("SoundOff", &S::SoundOff)
        .Op("Low", &S::Low)
        .Op("Medium", &S::Medium)
        .Op("High", &S::High)
        .Op("Ultra", &S::Ultra)
        .Op("ArrowsControls", &S::ArrowsControls)
        .Op("SteeringControls", &S::SteeringControls)
        .Op("TiltControls", &S::TiltControls)
        .Op("PauseSound", &S::PauseSound)
        .Op("ResumeSound", &S::ResumeSound)
        .Op("CheckSound", &S::CheckSound)
        .Op("CheckQuality", &S::CheckQuality)
        .Op("CheckControls", &S::CheckControls);
}

void MainMenu_SettingsScreen::Start() {
    CheckSound();
    CheckQuality();
    CheckControls();
}

SettingsPanel MainMenu_SettingsScreen::Panel() const {
    return SettingsPanel{LowText, MediumText, HighText, Arrows, Steering, Tilt, SoundOn, SoundOff};
}

CD_REGISTER(MainMenu_SettingsScreen)

} // namespace cd
