/*
 * Start has the settings panel run its sound, quality and controls checks, in that order, once.
 */
#include "core/MainMenu_SettingsScreen.h"

namespace cd {

void MainMenu_SettingsScreen::Reflect(Reflector<MainMenu_SettingsScreen>& r) {
    CD_FIELD(r, settings);
}

void MainMenu_SettingsScreen::Start() {
    settings.CheckSound();
    settings.CheckQuality();
    settings.CheckControls();
}

CD_REGISTER(MainMenu_SettingsScreen)

} // namespace cd
