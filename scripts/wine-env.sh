# Sourced by the scripts that run Windows programs: the Wine environment of one test run.
# WINEPREFIX and DISPLAY come from the caller when set (scripts/test.sh sets both).
: "${WINE:=/usr/lib/wine/wine64}"
: "${WINEPREFIX:=${INSTALLER_WINEPREFIX:-$HOME/.wine-installer-x64}}"
export WINE WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export LC_ALL=zh_CN.UTF-8
# The users' zone, UTC+8: Wine takes local time from TZ, and a run in UTC would hide every mistake
# between local and universal file times.
export TZ=Asia/Shanghai
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# 32-bit Wine runs on an emulated CPU here, where Wine's crash debugger hangs instead of reporting:
# a crashed process ends at once.
[ "$WINE" != /usr/lib/wine/wine ] || WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
export WINEDLLOVERRIDES
