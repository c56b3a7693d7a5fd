/*
 * Turns button presses on a settings screen into an applied setting, a marked widget and a stored
 * number. A press operation handles one option of quality, controls or sound; for sound,
 * applySoundNow decides whether the audio changes at once. The Check operations go the other way:
 * they read the stored number, then mark and apply it without writing it back. The numbers written
 * by the press operations must therefore match what the Check operations expect.
 */
#include "core/SettingsPanel.h"

#include "core/PlayerRecord.h"
#include "platform/audio/AudioListener.h"
#include "platform/driving/ControlMode.h"
#include "platform/render/QualitySettings.h"

namespace cd {
namespace {

// An empty reference is skipped, so the setting is still applied and stored when a widget is
// absent.
void Mark(const Ref<Text>& label, bool selected) {
    if (label) {
        label->color = selected ? SettingsPanel::kSelected : SettingsPanel::kUnselected;
    }
}

void Mark(const Ref<Image>& image, bool selected) {
    if (image) {
        image->color = selected ? SettingsPanel::kSelected : SettingsPanel::kUnselected;
    }
}

// Every preset's settings are applied at once, costly ones included.
void ApplyQualityLevel(int level) {
    QualitySettings::SetQualityLevel(level, true);
}

// Preset levels as the engine counts them. They are not consecutive: Ultra is 5, and no button
// selects 4.
constexpr int kLowLevel = 1, kMediumLevel = 2, kHighLevel = 3, kUltraLevel = 5;

} // namespace

void SettingsPanel::Reflect(Reflector<SettingsPanel>& r) {
    CD_REQUIRED_FIELDS(r, LowText, MediumText, HighText, Arrows, Steering, Tilt, SoundOn, SoundOff);
    CD_OPS(r, Low, Medium, High, Ultra, ArrowsControls, SteeringControls, TiltControls, PauseSound,
           ResumeSound, CheckSound, CheckQuality, CheckControls);
}

// Takes a preset level, not the stored choice: Ultra arrives here as 5, though it is stored as 0.
// Any other level leaves the labels as they are.
void SettingsPanel::MarkQuality(int level) {
    switch (level) {
    case kLowLevel:
        Mark(LowText, true);
        Mark(MediumText, false);
        Mark(HighText, false);
        break;
    case kMediumLevel:
        Mark(LowText, false);
        Mark(MediumText, true);
        Mark(HighText, false);
        break;
    case kHighLevel:
        // High has no label of its own beside Ultra's: it marks HighText and leaves the rest.
        Mark(HighText, true);
        break;
    case kUltraLevel:
        Mark(LowText, false);
        Mark(MediumText, false);
        Mark(HighText, true);
        break;
    default:
        break;
    }
}

// Stored choices run against the levels: Low is level 1 but stored as 3. The table in CheckQuality
// maps them back, so both must change together.
void SettingsPanel::Low() {
    ApplyQualityLevel(kLowLevel);
    MarkQuality(kLowLevel);
    PlayerRecord::SetInt(PlayerRecord::Graphics, 3);
}

void SettingsPanel::Medium() {
    ApplyQualityLevel(kMediumLevel);
    MarkQuality(kMediumLevel);
    PlayerRecord::SetInt(PlayerRecord::Graphics, 2);
}

void SettingsPanel::High() {
    ApplyQualityLevel(kHighLevel);
    MarkQuality(kHighLevel);
    PlayerRecord::SetInt(PlayerRecord::Graphics, 1);
}

void SettingsPanel::Ultra() {
    ApplyQualityLevel(kUltraLevel);
    MarkQuality(kUltraLevel);
    PlayerRecord::SetInt(PlayerRecord::Graphics, 0);
}

// Here the choice is the stored number itself. With 1, Steering turns yellow and the other two
// turn white.
void SettingsPanel::MarkControls(int choice) {
    Mark(Arrows, choice == 0);
    Mark(Steering, choice == 1);
    Mark(Tilt, choice == 2);
}

void SettingsPanel::ArrowsControls() {
    MarkControls(0);
    ControlMode::Set(MobileControlMode::TouchButtons);
    PlayerRecord::SetInt(PlayerRecord::VehicleControls, 0);
}

void SettingsPanel::SteeringControls() {
    MarkControls(1);
    ControlMode::Set(MobileControlMode::SteeringWheel);
    PlayerRecord::SetInt(PlayerRecord::VehicleControls, 1);
}

void SettingsPanel::TiltControls() {
    MarkControls(2);
    ControlMode::Set(MobileControlMode::Tilt);
    PlayerRecord::SetInt(PlayerRecord::VehicleControls, 2);
}

void SettingsPanel::MarkSound(bool on) {
    Mark(SoundOn, on);
    Mark(SoundOff, !on);
}

// The stored value means silence, not sound: 1 is off and 0 is on.
void SettingsPanel::PauseSound() {
    MarkSound(false);
    if (applySoundNow) {
        AudioListener::set_pause(true);
    }
    // Stored even when the audio was left alone, so that a later CheckSound can apply it.
    PlayerRecord::SetInt(PlayerRecord::GameSound, 1);
}

void SettingsPanel::ResumeSound() {
    MarkSound(true);
    if (applySoundNow) {
        AudioListener::set_pause(false);
    }
    PlayerRecord::SetInt(PlayerRecord::GameSound, 0);
}

// Any value but 0 counts as off. The listener is set whatever applySoundNow says, so a stored 0
// also ends a pause that is in force.
void SettingsPanel::CheckSound() {
    bool off = PlayerRecord::GetInt(PlayerRecord::GameSound) != 0;
    MarkSound(!off);
    AudioListener::set_pause(off);
}

void SettingsPanel::CheckQuality() {
    // Graphics holds the choice: 0 Ultra, 1 High, 2 Medium, 3 Low.
    static constexpr int kLevelOfChoice[] = {kUltraLevel, kHighLevel, kMediumLevel, kLowLevel};
    int choice = PlayerRecord::GetInt(PlayerRecord::Graphics);
    // Guards the table index below. An unknown choice changes neither the preset nor the labels; a
    // stored 3 gives level 1, Low.
    if (choice < 0 || choice > 3) {
        return;
    }
    ApplyQualityLevel(kLevelOfChoice[choice]);
    MarkQuality(kLevelOfChoice[choice]);
}

void SettingsPanel::CheckControls() {
    // The order must follow the numbers stored by the three control operations: 0 buttons, 1
    // wheel, 2 tilt.
    static constexpr MobileControlMode kModes[] = {
        MobileControlMode::TouchButtons, MobileControlMode::SteeringWheel, MobileControlMode::Tilt};
    int choice = PlayerRecord::GetInt(PlayerRecord::VehicleControls);
    if (choice < 0 || choice > 2) {
        return;
    }
    MarkControls(choice);
    ControlMode::Set(kModes[choice]);
}

} // namespace cd
