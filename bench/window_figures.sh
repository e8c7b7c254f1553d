#!/usr/bin/env bash
# The window's figures, measured on the game itself: starts the game in a window (under Xvfb when
# there is no display), waits for the start-up screen to be ready, then reports the CPU the idle
# window takes over 10 s (target: under 5 % of one core), the resident memory after start-up
# (target: under 120 MB), the threads and the texture memory the start-up screen reports.
#   bench/window_figures.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
game="$build/zelvane_game"
[ -x "$game" ] || { echo "no game at $game: build it first" >&2; exit 1; }

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$game" 2>"$log" >/dev/null &
pid=$!
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap 'stop; rm -f "$log"' EXIT

for _ in $(seq 300); do
  grep -q "\[Startup\] Ready\." "$log" && break
  kill -0 "$pid" 2>/dev/null || { echo "the game stopped:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done
grep -q "\[Startup\] Ready\." "$log" || { echo "the start-up did not finish in 30 s" >&2; exit 1; }
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep 10
t1=$(ticks)
status=/proc/$pid/status
rss=$(awk '/^VmRSS/ {print $2}' "$status")
peak=$(awk '/^VmHWM/ {print $2}' "$status")
threads=$(awk '/^Threads/ {print $2}' "$status")
textures=$(grep -o "game table ready ([^)]*)" "$log" | sed 's/game table ready (\(.*\))/\1/' || true)

awk -v t0="$t0" -v t1="$t1" -v hz="$hz" -v rss="$rss" -v peak="$peak" -v threads="$threads" -v tex="$textures" 'BEGIN {
  printf "idle window CPU over 10 s     %5.1f %% of one core (target < 5)\n", (t1 - t0) * 100 / hz / 10
  printf "resident memory after start   %5.1f MB (peak %.1f MB; target < 120)\n", rss / 1024, peak / 1024
  printf "threads                       %5d\n", threads
  printf "texture memory                %s\n", tex
}'
