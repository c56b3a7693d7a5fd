#!/bin/sh
# The real-window test: plays menu_window.scn in the desktop game under Xvfb with Mesa's
# software OpenGL, then checks the pictures it saved. The pictures stay in OUTDIR/screenshots.
#   run_window_test.sh CITYDRIVE CHECKER SCRIPT OUTDIR
set -eu
game=$1 checker=$2 script=$3 out=$4

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing (Debian package xvfb): the real-window test is skipped"
  exit 77
fi

mkdir -p "$out"
rm -rf "$out/screenshots"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$out"

# CD_GAME_PRELOAD (sanitizer builds) reaches the game's process only, not the X server's.
if [ -n "${CD_GAME_PRELOAD:-}" ]; then
  set -- env LD_PRELOAD="$CD_GAME_PRELOAD" "$game"
else
  set -- "$game"
fi

# The dummy sound driver runs the mixer without a sound card; four rendering threads leave the
# other cores to the tests that run beside this one.
LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-4}" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x720x24" \
  "$@" --windowed --screensize 1280x720 --script "$script" --data-dir "$data"

"$checker" drawn screenshots/splash.png screenshots/loading.png screenshots/menu.png \
  screenshots/settings.png screenshots/settings_low.png

# The LOW button at 1280x720: centred 220 px left of and 120 px above the middle, 200x64.
"$checker" tint screenshots/settings.png screenshots/settings_low.png 320 208 200 64
