#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh [release|sanitize|fuzz] [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-release}"
shift || true
case "$kind" in
  release)  dir=build;          flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) dir=build-sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug -DCD_SANITIZE=ON -DCD_BENCH=OFF) ;;
  fuzz)     dir=build-fuzz;     flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCD_FUZZ=ON -DCD_TESTS=OFF
                                       -DCD_BENCH=OFF -DCD_DESKTOP=OFF -DCMAKE_C_COMPILER=clang
                                       -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "usage: scripts/build.sh [release|sanitize|fuzz] [targets...]" >&2; exit 2 ;;
esac

# Our own builds stop at any warning; a folder configured before that rule gets it now.
flags+=(-DCD_WERROR=ON)
jobs="${CD_JOBS:-$(nproc)}"
if [ ! -f "$dir/build.ninja" ] || ! grep -q '^CD_WERROR:BOOL=ON' "$dir/CMakeCache.txt"; then
  cmake -S . -B "$dir" -G Ninja "${flags[@]}"
fi
cmake --build "$dir" -j "$jobs" ${1:+--target "$@"}
