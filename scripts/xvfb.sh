# Sourced: starts an Xvfb display for this run unless DISPLAY already works, and a compositor on it
# so that layered windows blend their soft edges. Stops both when the sourcing shell exits.
start_test_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xcompmgr >/dev/null 2>&1 &
  XCOMPMGR_PID=$!
  trap 'kill ${XCOMPMGR_PID:-} ${XVFB_PID:-} 2>/dev/null || true' EXIT
}
