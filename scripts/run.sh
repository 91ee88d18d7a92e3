#!/usr/bin/env bash
# Installs what is missing, builds the wizard and runs it under Wine: on the current display, or on
# an Xvfb display with a screenshot saved to build/x86_64/screenshot.png when there is none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ "$(id -u)" = 0 ]; then bash scripts/install-deps.sh >/dev/null; fi
bash scripts/build.sh x86_64
program="$root/build/x86_64/wizard/setup.exe"
if [ ! -f "$program" ]; then
  echo "the wizard program is not built yet" >&2
  exit 1
fi
export WINEPREFIX="$root/build/x86_64/wineprefix-user"
bash scripts/wine-prefix.sh "$WINEPREFIX"
export HOME="$WINEPREFIX/home"
. scripts/wine-env.sh
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$WINE" "$program"
fi
. scripts/xvfb.sh
start_test_display
"$WINE" "$program" >/dev/null 2>&1 &
sleep 8
import -display "$DISPLAY" -window root "$root/build/x86_64/screenshot.png"
echo "no display: the wizard ran on Xvfb $DISPLAY; screenshot in build/x86_64/screenshot.png"
/usr/lib/wine/wineserver -k 2>/dev/null || true
