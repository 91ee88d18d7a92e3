#!/usr/bin/env bash
# The whole test run on a fresh machine: installs what is missing, builds both targets and runs
# every test of the x86_64 test build under 64-bit Wine, code page 936, on an Xvfb display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "$(id -u)" = 0 ]; then
  bash scripts/install-deps.sh >/dev/null
fi

bash scripts/build.sh x86_64
bash scripts/build.sh i686

# One Wine prefix for this run, copied from a template that is made once per build folder.
template="$root/build/x86_64/wineprefix-template"
bash scripts/wine-prefix.sh "$template"
export WINEPREFIX_TEMPLATE="$template"  # the end-to-end runs copy it afresh
export WINEPREFIX="$root/build/x86_64/wineprefix-run"
bash scripts/wine-prefix.sh "$WINEPREFIX" "$template"
export HOME="$WINEPREFIX/home"

. scripts/xvfb.sh
start_test_display

status=0
(cd build/x86_64 && ctest --output-on-failure -j 4 --timeout 900) || status=$?
# Figures only, never a verdict: a benchmark that cannot run does not fail the tests.
BENCH_BUILD_DIR="$root/build/x86_64" bash bench/run.sh --short || echo "benchmark did not run to its end"
/usr/lib/wine/wineserver -k 2>/dev/null || true

# The shipped 32-bit program's form: a PE32 GUI program, its manifest, the payload in read-only data.
python3 tests/product_form/check_product.py build/i686/wizard/setup.exe build/i686/payload/ombrel.zip || status=$?

# The shipped 32-bit program under 32-bit Wine on an emulated CPU takes 30 minutes and more here, and
# qemu-i386 now and then crashes a process of Wine's own start-up: run on request only.
if [ "${INSTALLER_I686_TESTS:-0}" = 1 ]; then
  bash scripts/i686-tests.sh || status=$?
fi
exit $status
