#!/usr/bin/env bash
# CPU of each thread of the game in a window while the title music plays: the game boots to
# the title on SDL's dummy sound driver (it takes samples in real time, as a card does), and
# every thread's time on the CPU over the next SECONDS seconds is read from /proc (schedstat).
# The device's callback is "SDLAudioP*", the music decoder "audio-decode".
# Usage: bench/audio/thread_cpu.sh [SECONDS]   (WARDROBE_BIN overrides build/bin). Without
# DISPLAY it runs itself on a virtual X display (xvfb-run).
set -euo pipefail
[[ -n ${DISPLAY:-} ]] || exec xvfb-run -a -s "-screen 0 1200x2200x24 -nolisten tcp" "$0" "$@"
cd "$(dirname "$0")/../.."
seconds=${1:-10}
bin=${WARDROBE_BIN:-build/bin}
work=$(mktemp -d)
trap '[[ -n ${game:-} ]] && kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
SDL_AUDIODRIVER=dummy "$bin/wardrobe" --data-dir "$work/data" 2>"$work/err" &
game=$!
sleep 3  # boot, fade in, the title music starts
snap() {
  for t in /proc/$game/task/*; do
    echo "$(basename "$t"):$(tr ' ' _ <"$t/comm") $(awk '{print $1}' "$t/schedstat")"
  done | sort
}
snap >"$work/before"
sleep "$seconds"
snap >"$work/after"
join "$work/before" "$work/after" | awk -v s="$seconds" '{
  ms = ($3 - $2) / 1e6
  if (ms >= 0.05) printf "%-28s %8.1f ms on the CPU in %d s (%.2f%% of a core)\n", $1, ms, s, ms / s / 10 }'
grep -E 'VmHWM|VmRSS' "/proc/$game/status"
