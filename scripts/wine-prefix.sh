#!/usr/bin/env bash
# Creates the Wine prefix of a run once (code page 936, the CJK font pinned, drive D: mapped to a
# folder of the prefix, as target systems have one) and leaves a persistent wineserver running.
# Usage: scripts/wine-prefix.sh PREFIX-DIR [TEMPLATE-DIR]   (64-bit Wine; for a 32-bit prefix set
#        WINE=/usr/lib/wine/wine WINEARCH=win32)
# With a template, PREFIX-DIR is made afresh as a copy of it: a clean prefix for one run in seconds.
# A template that does not exist yet is made first, once: runs that start meanwhile wait for it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -ge 2 ]; then
  if [ ! -f "$2/.initialised" ]; then
    mkdir -p "$(dirname "$2")"
    # Made as scripts/test.sh makes it, without a display of the caller's. -o: the wineserver that
    # the making leaves running must not hold the lock.
    env -u DISPLAY flock -o "$2.lock" bash "$here/wine-prefix.sh" "$2"
  fi
  WINEPREFIX="$1" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$1"
  cp -a "$2" "$1"
fi
export WINEPREFIX=$(mkdir -p "$1" && cd "$1" && pwd)
. "$here/wine-env.sh"
# Keep Wine from linking Desktop, Documents and so on to the real home folder.
export HOME="$WINEPREFIX/home"
mkdir -p "$HOME"
if [ ! -f "$WINEPREFIX/.initialised" ]; then
  "$WINE" wineboot -i >"$WINEPREFIX/wineboot.log" 2>&1 </dev/null
  /usr/lib/wine/wineserver -w
  for face in 宋体 SimSun; do
    "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d 'AR PL UMing CN' /f \
      >>"$WINEPREFIX/wineboot.log" 2>&1 </dev/null
  done
  mkdir -p "$WINEPREFIX/drive_d"
  ln -sfn ../drive_d "$WINEPREFIX/dosdevices/d:"
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.initialised"
fi
# Wine links the user's shell folders (Desktop, Documents, ...) to the home folder; real folders
# keep each copy of the prefix to itself and keep shortcuts inside the prefix. Done on every call,
# so that a copy of a template made before this rule gets folders of its own too.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
done
# A warm wineserver makes each process start cost about 0.1 s instead of about 1 s.
/usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null || true
