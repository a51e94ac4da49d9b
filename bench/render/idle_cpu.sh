#!/usr/bin/env bash
# CPU time per second of the idle title in a window: the game boots to the title, waits, and
# the process's user + system time over the next SECONDS seconds is read from /proc.
# Usage: bench/render/idle_cpu.sh [SECONDS] [wardrobe options...]   (WARDROBE_BIN overrides
# build/bin). Without DISPLAY it starts a virtual X display (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-10}
shift || true
bin=${WARDROBE_BIN:-build/bin}
work=$(mktemp -d)
xvfb=
cleanup() {
  [[ -n ${game:-} ]] && kill "$game" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [[ -z ${DISPLAY:-} ]]; then
  Xvfb -displayfd 3 -screen 0 1200x2200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
fi
SDL_AUDIODRIVER=dummy "$bin/wardrobe" --data-dir "$work/data" "$@" 2>"$work/err" &
game=$!
sleep 4  # boot, fade in, settle on the title
ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "idle title: %.1f ms of CPU per second (%.1f%% of a core)\n", t * 1000 / hz / s, t * 100 / hz / s }'
