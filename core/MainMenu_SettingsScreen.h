#pragma once

#include "core/SettingsPanel.h"
#include "platform/runtime/Component.h"

namespace cd {

// The main menu's settings panel: sound, graphics quality and control mode, restored from the
// stored choices once before its first frame. Its buttons call the panel's operations
// ("MainMenu_SettingsScreen.settings.Low").
class MainMenu_SettingsScreen : public Component {
    CD_COMPONENT(MainMenu_SettingsScreen, Component)
public:
    SettingsPanel settings; // the menu applies the sound choice at once, as by default

    static void Reflect(Reflector<MainMenu_SettingsScreen>& r);
    void Start() override;
};

} // namespace cd
