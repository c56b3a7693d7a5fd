#pragma once

#include <string>
#include <string_view>

namespace cd {

class Selectable;

// The keys a desktop player expects beyond the game's own controls.
//
// Esc is the back key: it presses the on-screen button that leaves the screen in front, the
// way a player's click would (so the screen's own handler runs, sounds and all). Buttons
// named Back, Close, No, Later, Cancel or Resume (with "Button" or "Btn" after it) win;
// without one, Exit, Quit or Pause: so Esc opens the main menu's quit confirmation, answers it
// No, pauses the drive and resumes it. Of equal buttons the one drawn last (on top) is pressed.
//
// C moves the driving camera to its next mode: chase, fixed, cinematic, chase.
class PlayerKeys {
public:
    // 2 for a button that closes what is in front, 1 for one that leaves the screen, else 0.
    static int BackRank(std::string_view objectName);
    // The button Esc presses now, or null.
    static Selectable* BackButton();
    // Presses it; false (with the reason) when there is none or the press missed it.
    static bool PressBack(std::string& what);
    // False when no driving camera is active.
    static bool CycleCamera(std::string& what);

    // Keyboard and gamepad focus. True when a usable widget has the focus now; otherwise the
    // first widget a press would reach (not one covered by a panel) gets it, and the key that
    // asked is used up: the first arrow, Tab or Enter shows where the focus is.
    static bool EnsureFocus();
    // Tab and Shift+Tab: the next or previous reachable widget, in scene order, wrapping.
    static void CycleFocus(bool backwards);
};

} // namespace cd
