#!/bin/sh
# A key binding changed in the settings with the real keyboard (X key events from xdotool) is
# kept and drives the car after a restart, and the old key no longer does; in tilt mode the
# mouse's place across the window steers. Two runs of the game on one data folder, under one
# X server; the scripts log notes and this script answers them with key presses.
#   rebind_window.sh CITYDRIVE OUTDIR
set -eu
game=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)

for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing (Debian packages xvfb, xdotool): the real-keyboard test is skipped"
    exit 77
  fi
done

mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

if [ -n "${CD_GAME_PRELOAD:-}" ]; then
  export CD_GAME_PRELOAD
fi
LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-4}" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x720x24" \
  sh "$here/rebind_window_runs.sh" "$game" "$here" "$data" "$out"
