#!/usr/bin/env bash
# The game in a window for a long while, driven round a loop of screens, its resident
# memory sampled every 10 s from the loop's start: the check that memory stays flat over a
# run. Not run by CI.
#   scripts/longrun.sh [MINUTES] [DISPLAY]     (default 20 minutes on display :83)
# Needs Xvfb and xdotool; under Xvfb (no GPU) the game draws in software, about a fifth
# of a core on the menu. Writes build/longrun/rss.csv (seconds, resident KiB) and
# build/longrun/game.log, and prints the start, peak, end and growth per minute.
# The loop: menu -> map -> three topics (a page of the first) -> menu; the game chooser
# and a quiz -> menu; the parental gate in front of the settings -> menu.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-20}"
display="${2:-:83}"
game=build/release/host/zorvanpelkaro
out=build/longrun
[ -x "$game" ] || { echo "longrun: build the release preset first ($game is missing)"; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "longrun: $tool is missing (apt-get install xvfb xdotool)"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out/home" "$out/runtime"
chmod 700 "$out/runtime"

source scripts/xwindow.sh
pid=""
sampler=""
finish() {
  [ -n "$sampler" ] && kill "$sampler" 2>/dev/null || true
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap finish EXIT
start_xvfb "$display" "$out/xvfb.log"
export HOME="$PWD/$out/home" XDG_RUNTIME_DIR="$PWD/$out/runtime"

"$game" --mute >"$out/game.log" 2>&1 &
pid=$!
wait_for_window "$pid" longrun "$out/game.log"


# A tap at design coordinates (1366 x 768, origin bottom-left), then a pause.
tap() {
  xdotool mousemove "$((X + $1 * WIDTH / 1366))" "$((Y + (768 - $2) * HEIGHT / 768))" click 1
  sleep "$3"
}
back() { xdotool key Escape; sleep "$1"; }

sleep 18             # the splash and its preload
tap 533 254 2        # the first launch's dialog on the menu
# Resident memory every 10 s from the loop's start.
( start=$(date +%s)
  echo "seconds,resident_kib"
  while kill -0 "$pid" 2>/dev/null; do
    rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)"
    [ -n "$rss" ] && echo "$(( $(date +%s) - start )),$rss"
    sleep 10
  done ) >"$out/rss.csv" &
sampler=$!
end=$(( $(date +%s) + minutes * 60 ))
while [ "$(date +%s)" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
  tap 549 315 2      # learn: the topic map
  tap 290 524 3      # the pillars of Islam
  tap 685 383 2      # a pillar's page
  tap 1272 405 2     # Next
  back 2; back 2.5   # to the pillars, to the map
  tap 330 386 3      # the pillars of faith
  back 2.5
  tap 822 223 3      # ablution
  back 2.5
  tap 50 720 2.5     # Home: the menu
  tap 817 315 3      # play: the game chooser
  tap 423 250 10     # the days quiz, played a while
  back 2.5           # to the chooser
  back 2.5           # to the menu
  tap 1251 493 2.5   # settings: the parental gate
  back 2.5           # to the menu
done
kill -0 "$pid" 2>/dev/null || { echo "longrun: the game ended early (see $out/game.log)"; exit 1; }
kill -TERM "$pid"
wait "$pid" || true
pid=""
sleep 0.5
kill "$sampler" 2>/dev/null || true
sampler=""

awk -F, 'NR > 1 {
    n++; t[n] = $1; r[n] = $2 / 1024
    if (r[n] > peak) peak = r[n]
  }
  END {
    if (n < 2) { print "longrun: too few samples"; exit 1 }
    # The slope after the first two minutes: each screen of the loop has been shown by then.
    for (i = 1; i <= n; i++) if (t[i] >= 120) { m++; sx += t[i]; sy += r[i]; sxx += t[i] * t[i]; sxy += t[i] * r[i] }
    slope = (m > 1 && m * sxx != sx * sx) ? (m * sxy - sx * sy) / (m * sxx - sx * sx) * 60 : 0
    printf "longrun: %d min, resident start %.1f MB, peak %.1f MB, end %.1f MB, growth %+.2f MB per minute\n",
           t[n] / 60, r[1], peak, r[n], slope
    line = "per minute (MB):"
    due = 0
    for (i = 1; i <= n; i++) if (t[i] >= due) { line = line sprintf(" %.1f", r[i]); while (due <= t[i]) due += 60 }
    print line
  }' "$out/rss.csv"
