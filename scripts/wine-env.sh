# Sourced by the scripts that run Windows programs: the Wine environment of one test run.
# WINEPREFIX and DISPLAY come from the caller when set (scripts/test.sh sets both).
: "${WINE:=/usr/lib/wine/wine64}"
: "${WINEPREFIX:=${INSTALLER_WINEPREFIX:-$HOME/.wine-installer-x64}}"
export WINE WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export LC_ALL=zh_CN.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
