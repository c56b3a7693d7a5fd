#pragma once

#include "platform/runtime/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace cd {

// The widgets of a settings screen and the rules both settings screens share (the main menu's
// panel and the gameplay pause menu): each choice is applied, its widget marked yellow and
// the others white, and the choice stored; the restore operations apply what is stored.
// A screen holds one as a field; scene data fills its widgets and buttons call its operations
// through it ("MainMenu_SettingsScreen.settings.Low").
struct SettingsPanel {
    Ref<Text> LowText, MediumText, HighText;
    Ref<Image> Arrows, Steering, Tilt;
    Ref<Image> SoundOn, SoundOff;
    // The main menu silences (or un-silences) at once; the pause menu leaves the audio paused
    // until its Resume reads the stored choice. Set by the screen that holds the panel.
    bool applySoundNow = true;

    static void Reflect(Reflector<SettingsPanel>& r);

    static constexpr Color kSelected = Color(1.0f, 235 / 255.0f, 4 / 255.0f, 1.0f);
    static constexpr Color kUnselected = Color(1, 1, 1, 1);

    void Low();
    void Medium();
    void High();
    void Ultra();
    void ArrowsControls();
    void SteeringControls();
    void TiltControls();
    void PauseSound();
    void ResumeSound();

    void CheckSound();
    void CheckQuality();
    void CheckControls();

private:
    void MarkQuality(int level);
    void MarkControls(int choice);
    void MarkSound(bool on);
};

} // namespace cd
