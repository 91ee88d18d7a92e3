#!/usr/bin/env bash
# The whole test run on a fresh machine: installs what is missing, builds both targets, runs every
# test of the x86_64 test build under 64-bit Wine, code page 936, on Xvfb displays, then the
# shipped i686 program's tests and one installation of it under 32-bit Wine on an emulated CPU.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh >/dev/null
fi

bash scripts/build.sh x86_64
bash scripts/build.sh i686

# A template Wine prefix, made once per build folder: every test program and every end-to-end run
# gets a fresh copy of it and an X display of its own (scripts/wine-run.sh, tests/e2e). Made here
# before ctest, so that no test's time goes into it.
template="$root/build/x86_64/wineprefix-template"
bash scripts/wine-prefix.sh "$template"
export WINEPREFIX_TEMPLATE="$template"

status=0
(cd build/x86_64 && ctest --output-on-failure -j 4 --timeout 900) || status=$?
# Figures only, never a verdict: a benchmark that cannot run does not fail the tests.
bench_prefix="$root/build/x86_64/wineprefix-bench"
bash scripts/wine-prefix.sh "$bench_prefix" "$template"
WINEPREFIX="$bench_prefix" BENCH_BUILD_DIR="$root/build/x86_64" bash bench/run.sh --short ||
  echo "benchmark did not run to its end"
for prefix in "$template" "$bench_prefix"; do
  WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
done

# The shipped 32-bit program: its form (a PE32 GUI program, its manifest, the payload in read-only
# data), then its test programs and one whole installation under 32-bit Wine on an emulated CPU.
# INSTALLER_I686_TESTS=0 checks the form only, for a quick run of the test build.
if [ "${INSTALLER_I686_TESTS:-1}" = 1 ]; then
  bash scripts/i686-tests.sh || status=$?
else
  python3 tests/product_form/check_product.py build/i686/wizard/setup.exe build/i686/payload/ombrel.zip ||
    status=$?
fi
exit $status
