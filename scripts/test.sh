#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests, scenario scripts and the
# real-window test under Xvfb.
#   scripts/test.sh              the normal build
#   scripts/test.sh --sanitize   the same tests under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."

kind=release
if [ "${1:-}" = "--sanitize" ]; then
  kind=sanitize
fi
dir=build
[ "$kind" = sanitize ] && dir=build-sanitize

scripts/deps.sh
scripts/build.sh "$kind"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$dir" --output-on-failure -j "${CD_JOBS:-$(nproc)}" --timeout 600
