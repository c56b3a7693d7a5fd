#!/usr/bin/env bash
# Builds the cross-promotion fuzz targets with clang and runs each for a bounded time:
#   fuzz/crosspromo_run.sh [SECONDS_EACH]      (default 60)
# Findings (crash-*, leak-*, timeout-*) are written to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
dir=build-fuzz
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCD_FUZZ=ON -DCD_DESKTOP=OFF -DCD_TESTS=OFF -DCD_BENCH=OFF
fi
cmake --build "$dir" -j "${CD_JOBS:-4}" --target \
  fuzz-crosspromo-descriptor fuzz-crosspromo-record fuzz-crosspromo-picture
mkdir -p "$dir/findings"
for target in descriptor record picture; do
  corpus="$dir/corpus-$target"
  mkdir -p "$corpus"
  cp -n fuzz/crosspromo_corpus/$target/* "$corpus/" 2>/dev/null || true
  echo "== $target: $seconds s"
  "$dir/fuzz/fuzz-crosspromo-$target" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="$dir/findings/$target-" "$corpus"
done
