#pragma once

#include <string>

namespace cd {

// The player's display choices, kept in the stored settings: the size of every canvas's
// widgets ("UiScale", percent; absent reads as 100) and the colour-blind-safe look of chosen
// settings ("ColorBlindSafe", 1 for on).
//
// The scale multiplies every canvas's own scale. Below 100 % the widgets shrink towards their
// anchors. Above it they grow only as far as the screens still fit the window: a canvas is
// never left with less room than kFitShare of its reference resolution, which is the room
// the game's screens are laid out to fit.
class DisplayPrefs {
public:
    static constexpr int kMinScale = 80;
    static constexpr int kMaxScale = 120;
    static constexpr int kDefaultScale = 100;
    static constexpr int kScaleStep = 10;
    static constexpr float kFitShare = 1.0f / 1.2f;

    // Reads both settings; a scale out of range gives way to the default with a warning,
    // which problem() repeats for the settings screen.
    static void Load();
    static const std::string& problem();

    static int uiScalePercent();
    // Stores a scale; "" when done, else why not (out of range) and nothing changes.
    static std::string SetUiScale(int percent);
    // The factor a canvas applies on top of `baseScale` (its own pixels per unit) for a
    // screen of that size and a layout of that reference size.
    static float ScaleOnTop(float baseScale, float screenWidth, float screenHeight,
                            float referenceWidth, float referenceHeight);

    static bool colorBlindSafe();
    static void SetColorBlindSafe(bool on);
};

} // namespace cd
