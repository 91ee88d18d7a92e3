#!/usr/bin/env bash
# Runs one Windows program of a test build under Wine with the settings every test needs.
# With WINEPREFIX_TEMPLATE set (as ctest does for every test program, and scripts/i686-tests.sh), the
# program runs in a fresh copy of that prefix on an X display of its own: test programs run side by
# side then never find each other's windows, answer each other's prompts, take each other's focus or
# map a drive letter another one takes as free. A template that does not exist yet is made first.
# Wine's helper processes inherit stdout/stderr and can hold a pipe open after the program ends,
# so the program's output goes through a file and is printed once the program has exited.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
private=
if [ -n "${WINEPREFIX_TEMPLATE:-}" ]; then
  private=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX")
  if ! bash "$here/wine-prefix.sh" "$private/prefix" "$WINEPREFIX_TEMPLATE" >/dev/null 2>&1 </dev/null; then
    echo "wine-run: cannot make or copy the prefix $WINEPREFIX_TEMPLATE (its wineboot.log says why)" >&2
    rm -rf "$private"
    exit 1
  fi
  export WINEPREFIX="$private/prefix" HOME="$private/prefix/home"
  . "$here/xvfb.sh"
  start_own_display
fi
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
# Prints the program's output and removes what the run made. In a private prefix, ending its
# wineserver also ends whatever the program left running there.
finish() {
  cat "$out"
  rm -f "$out"
  if [ -n "$private" ]; then
    /usr/lib/wine/wineserver -k 2>/dev/null
    /usr/lib/wine/wineserver -w 2>/dev/null
    rm -rf "$private"
  fi
  exit "$1"
}
# Started in the background so that a TERM (a timeout) is taken at once, not after the program ends.
"$WINE" "$@" >"$out" 2>&1 </dev/null &
program=$!
trap 'kill "$program" 2>/dev/null; finish 143' TERM INT
wait "$program"
finish $?
