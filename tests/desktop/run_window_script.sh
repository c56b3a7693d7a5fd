#!/bin/sh
# Plays one scenario in the desktop game under Xvfb with Mesa's software OpenGL; its result is
# the test's. Pictures the script saves land in OUTDIR.
#   run_window_script.sh CITYDRIVE SCRIPT OUTDIR [WIDTHxHEIGHT]
set -eu
game=$1 script=$2 out=$3 size=${4:-1280x720}

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is missing (Debian package xvfb): the real-window test is skipped"
  exit 77
fi

mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cd "$out"

if [ -n "${CD_GAME_PRELOAD:-}" ]; then
  set -- env LD_PRELOAD="$CD_GAME_PRELOAD" "$game"
else
  set -- "$game"
fi

LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS="${LP_NUM_THREADS:-4}" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$@" --windowed --screensize "$size" --script "$script" --data-dir "$data"
