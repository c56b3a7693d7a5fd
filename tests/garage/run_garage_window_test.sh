#!/bin/sh
# Plays the garage's window scripts in the desktop game under Xvfb with Mesa's software OpenGL
# and checks that each picture shows a drawn scene.
#   run_garage_window_test.sh CITYDRIVE CHECKER OUTDIR SCRIPT...
set -eu
game=$1 checker=$2 out=$3
shift 3

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing (Debian package xvfb): the garage window test is skipped"
  exit 77
fi

mkdir -p "$out"
rm -rf "$out/screenshots"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$out"
# CD_GAME_PRELOAD (sanitizer builds) reaches the game's process only, not the X server's.
play() {
  if [ -n "${CD_GAME_PRELOAD:-}" ]; then
    set -- env LD_PRELOAD="$CD_GAME_PRELOAD" "$game" "$@"
  else
    set -- "$game" "$@"
  fi
  LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-4}" SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1280x720x24" \
    "$@" --windowed --screensize 1280x720 --data-dir "$data"
}
for script in "$@"; do
  play --script "$script"
done
"$checker" drawn screenshots/garage_showroom.png screenshots/garage_sticker.png \
  screenshots/painted_model.png
