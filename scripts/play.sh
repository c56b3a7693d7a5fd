#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window. Arguments go to the game
# (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh release citydrive
exec build/citydrive "$@"
