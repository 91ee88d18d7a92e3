#!/usr/bin/env bash
# Configures and builds one target: scripts/build.sh x86_64|i686  (build folder: build/<target>)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?target: x86_64 or i686}
dir="$root/build/$target"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$target.cmake" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)"
