# Sourced: X displays for test runs, each with a compositor so that layered windows blend their soft
# edges. Both are stopped when the sourcing shell exits.

# Starts a new Xvfb display on a free number (Xvfb picks it, so runs side by side never collide)
# and exports DISPLAY.
start_own_display() {
  local number_file
  number_file=$(mktemp "${TMPDIR:-/tmp}/xvfb-display.XXXXXX")
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 </dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
  export DISPLAY=":$(tr -d '\n' <"$number_file")"
  rm -f "$number_file"
  xcompmgr >/dev/null 2>&1 </dev/null &
  XCOMPMGR_PID=$!
  trap 'kill ${XCOMPMGR_PID:-} ${XVFB_PID:-} 2>/dev/null || true' EXIT
}

# Starts a display for this run unless DISPLAY already works.
start_test_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  start_own_display
}
