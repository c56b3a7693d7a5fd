#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'TEXT'
usage: scripts/play.sh [GAME OPTIONS...]

Installs the Debian packages the game needs (scripts/deps.sh), builds the game in build/
(scripts/build.sh release citydrive) and starts it in a window with GAME OPTIONS.
Common game options:
  --windowed / --fullscreen   window mode (Alt+Enter switches while playing)
  --screensize WxH            the window's size, e.g. 1280x720
  --no-vsync, --fps-cap N     frame pacing
  --data-dir DIR              where the player's progress is kept
The game's full list: scripts/play.sh --game-help (builds first).
TEXT
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --game-help) shift; set -- --help "$@" ;;
esac

scripts/deps.sh
scripts/build.sh release citydrive
exec build/citydrive "$@"
