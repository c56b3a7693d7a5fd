#pragma once

#include "app/Game.h"
#include "app/LaunchOptions.h"

namespace cd {

// Plays the game in a window (the desktop backend): the launch's window options, and a
// scenario when --script names one. 2 when there is no display or no OpenGL 3.3.
int RunInWindow(Game& game, const LaunchOptions& options);

} // namespace cd
