#!/usr/bin/env bash
# The game in a window under Xvfb, where OpenGL is Mesa's software rasteriser as on a
# machine without a GPU, left on its main menu: when the first frame showed, the whole
# process's CPU over 10 s of the idle menu (in cores), its resident memory then, and the
# frames a second of the run. Not run by CI; needs Xvfb and xdotool.
#   bench/window_idle.sh [RUNS] [-- GAME ARGUMENTS...]   (default 3 runs; e.g. -- --renderer opengl)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
[ "${2:-}" = "--" ] && shift 2 || shift $(( $# > 0 ? 1 : 0 ))
game=build/release/host/zorvanpelkaro
out=build/window_idle
[ -x "$game" ] || { echo "window_idle: build the release preset first ($game is missing)"; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_idle: $tool is missing (apt-get install xvfb xdotool)"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out"

# A display number nobody uses.
display=""
for n in $(seq 170 240); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "$display" ] || { echo "window_idle: no free display number"; exit 1; }
source scripts/xwindow.sh
pid=""
finish() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap finish EXIT
start_xvfb "$display" "$out/xvfb.log"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

for run in $(seq "$runs"); do
  # A fresh store each run: the first launch, its dialog slid away below.
  home="$out/home$run"
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  HOME="$PWD/$home" XDG_RUNTIME_DIR="$PWD/$home/runtime" "$game" --mute --stats "$@" >"$out/game$run.log" 2>&1 &
  pid=$!
  wait_for_window "$pid" window_idle "$out/game$run.log"
  sleep 18  # the splash and its preload
  xdotool mousemove "$((X + 533 * WIDTH / 1366))" "$((Y + (768 - 254) * HEIGHT / 768))" click 1
  sleep 3
  c0=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
  sleep 10
  c1=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  wait "$pid" || true
  pid=""
  first=$(sed -n 's/^first frame shown \([0-9.]*\) ms.*/\1/p' "$out/game$run.log")
  rate=$(sed -n 's/.* frames a second: \([0-9.]*\).*/\1/p' "$out/game$run.log")
  renderer=$(sed -n 's/.*desktop: \([A-Za-z]*\) renderer.*/\1/p' "$out/game$run.log" | tail -1)
  awk -v c=$((c1 - c0)) -v hz="$ticks" -v t0="$t0" -v t1="$t1" -v rss="$rss" -v th="$threads" \
      -v first="${first:-?}" -v rate="${rate:-?}" -v r="${renderer:-?}" -v run="$run" \
      'BEGIN { printf "run %d (%s): idle menu %.2f cores, resident %.1f MB, %d threads, first frame %s ms, %s frames a second\n",
               run, r, c / hz / (t1 - t0), rss / 1024, th, first, rate }'
done
