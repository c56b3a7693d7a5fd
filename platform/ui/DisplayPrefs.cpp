/*
 * Holds the player's display choices in one shared state, which Load() fills from the stored
 * settings and the setters write through to them. ScaleOnTop() turns the percentage into a canvas
 * factor, held back when the window lacks room. Before Load() or a setter runs, the getters give
 * the defaults.
 */
#include "platform/ui/DisplayPrefs.h"

#include <algorithm>

#include "platform/runtime/Log.h"
#include "platform/store/Store.h"

namespace cd {
namespace {

constexpr const char* kScaleKey = "UiScale";
constexpr const char* kColorBlindKey = "ColorBlindSafe";

struct State {
    int scale = DisplayPrefs::kDefaultScale;
    bool colorBlind = false;
    std::string problem;
};

// Built on first use, so it does not depend on the order in which other static objects are
// initialised.
State& S() {
    static State state;
    return state;
}

bool InRange(int percent) {
    return percent >= DisplayPrefs::kMinScale && percent <= DisplayPrefs::kMaxScale;
}

} // namespace

void DisplayPrefs::Load() {
    State& s = S();
    s.problem.clear();
    int stored = Prefs::GetInt(kScaleKey);
    s.scale = kDefaultScale;
    // Zero counts as not set and takes the default without a warning.
    if (stored != 0 && InRange(stored)) {
        s.scale = stored;
    } else if (stored != 0) {
        s.problem = "Interface size " + std::to_string(stored) + " % is not from " +
                    std::to_string(kMinScale) + " to " + std::to_string(kMaxScale) +
                    " %; 100 % is used";
        Log::Warning(s.problem);
    }
    s.colorBlind = Prefs::GetInt(kColorBlindKey) != 0;
}

const std::string& DisplayPrefs::problem() {
    return S().problem;
}

int DisplayPrefs::uiScalePercent() {
    return S().scale;
}

std::string DisplayPrefs::SetUiScale(int percent) {
    if (!InRange(percent)) {
        return "The interface scale goes from " + std::to_string(kMinScale) + " to " +
               std::to_string(kMaxScale) + " %";
    }
    S().scale = percent;
    // A valid choice replaces the rejected stored value, so its warning no longer applies.
    S().problem.clear();
    Prefs::SetInt(kScaleKey, percent);
    return "";
}

float DisplayPrefs::ScaleOnTop(float baseScale, float screenWidth, float screenHeight,
                               float referenceWidth, float referenceHeight) {
    float wanted = static_cast<float>(S().scale) / 100.0f;
    // A factor of 1 or less needs no extra room, and without a positive base and reference there
    // is nothing to measure.
    if (wanted <= 1 || baseScale <= 0 || referenceWidth <= 0 || referenceHeight <= 0) {
        return wanted;
    }
    // The largest factor that still leaves the canvas kFitShare of its reference room.
    float roomWide = screenWidth / baseScale / (referenceWidth * kFitShare);
    float roomHigh = screenHeight / baseScale / (referenceHeight * kFitShare);
    // Base 2, an 800 x 600 reference and a 1600 x 900 window give room 1.2 wide but 0.9 high. The
    // floor of 1 then keeps the base scale, so a tight window cancels enlargement but does not
    // shrink the widgets.
    float fits = std::max(1.0f, std::min(roomWide, roomHigh));
    return std::min(wanted, fits);
}

bool DisplayPrefs::colorBlindSafe() {
    return S().colorBlind;
}

void DisplayPrefs::SetColorBlindSafe(bool on) {
    S().colorBlind = on;
    Prefs::SetInt(kColorBlindKey, on ? 1 : 0);
}

} // namespace cd
