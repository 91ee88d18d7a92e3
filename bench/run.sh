#!/usr/bin/env bash
# Extraction benchmark: prints figures, asserts nothing.
#
#   bench/run.sh            full run (more repetitions)
#   bench/run.sh --short    quick run, as CI does it
#
# Builds extract_bench in the x86_64 build folder (BENCH_BUILD_DIR, default build/x86_64), runs it
# under wine64 in WINEPREFIX (default build/x86_64/wineprefix-bench) and the native extractors
# (unzip, bsdtar, 7z from scripts/install-deps.sh) on the same archives in the same file system.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build/x86_64}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64.cmake" >/dev/null
fi
cmake --build "$build" --target extract_bench payload_archive >/dev/null
# The installation figures need the wizard, which a build may not have yet.
cmake --build "$build" --target install_bench redraw_bench >/dev/null 2>&1 || true

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix-bench}
bash "$root/scripts/wine-prefix.sh" "$WINEPREFIX"
. "$root/scripts/wine-env.sh"
. "$root/scripts/xvfb.sh"
start_test_display  # the ZIP unit is a window

python3 "$root/bench/bench.py" --build "$build" --root "$root" "$@"
