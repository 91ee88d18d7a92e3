#!/usr/bin/env bash
# Runs one Windows program of the test build under 64-bit Wine with the settings every test needs.
# Wine's helper processes inherit stdout/stderr and can hold a pipe open after the program ends,
# so the program's output goes through a file and is printed once the program has exited.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
"$WINE" "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
