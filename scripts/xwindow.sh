# Sourced by the scripts that drive the game in a window under Xvfb (not run by CI).

# start_xvfb DISPLAY LOG: an X server on DISPLAY, its pid in $xvfb; returns once it answers.
start_xvfb() {
  Xvfb "$1" -screen 0 1920x1080x24 -nolisten tcp >"$2" 2>&1 &
  xvfb=$!
  export DISPLAY="$1"
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.2; done
  return 0
}

# wait_for_window PID NAME LOG: the game's window, its geometry in X Y WIDTH HEIGHT;
# exits naming LOG when the game opens none within 20 s.
wait_for_window() {
  local wid=""
  for _ in $(seq 100); do
    wid="$(xdotool search --pid "$1" 2>/dev/null | head -1 || true)"
    [ -n "$wid" ] && break
    sleep 0.2
  done
  [ -n "$wid" ] || { echo "$2: the game opened no window (see $3)"; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$wid")"
}
