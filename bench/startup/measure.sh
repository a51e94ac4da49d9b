#!/usr/bin/env bash
# Start-up time to the first presented frame and peak memory of the game, headless, against a
# bare SDL program that opens the same kind of software renderer and draws one frame. The game's
# time is taken to its first present (its debug log says when), so work it leaves running on its
# workers past that point (decoding the music) does not count; the whole run is shown too.
# Usage: bench/startup/measure.sh [RUNS]   (WARDROBE_BIN overrides build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/setup --bench
runs=${1:-20}
bin=${WARDROBE_BIN:-build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # prints "mean_us_to_first_frame mean_us_whole_run peak_kb" over $runs runs
  local first_ns=0 total_ns=0 peak=0
  for ((i = 0; i < runs; i++)); do
    local start end kb shown
    start=$(date +%s%N)
    WARDROBE_LOG=debug /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>"$work/err"
    end=$(date +%s%N)
    shown=$(sed -n 's/.*first frame presented at \([0-9]*\) ns.*/\1/p' "$work/err" | head -n 1)
    first_ns=$((first_ns + ${shown:-$end} - start))
    total_ns=$((total_ns + end - start))
    kb=$(tail -n 1 "$work/mem")
    ((kb > peak)) && peak=$kb
  done
  echo "$((first_ns / runs / 1000)) $((total_ns / runs / 1000)) $peak"
}

read -r game_us game_all_us game_kb < <(measure "$bin/wardrobe" --headless --frames 1 --data-dir "$work/data")
read -r _ bare_us bare_kb < <(measure "$bin/bench_bare_sdl")
awk -v gu="$game_us" -v ga="$game_all_us" -v gk="$game_kb" -v bu="$bare_us" -v bk="$bare_kb" 'BEGIN {
  printf "game, headless, to the first presented frame: %.1f ms (whole run %.1f ms), peak %.1f MB\n", gu / 1000, ga / 1000, gk / 1024
  printf "bare SDL software renderer, one frame:       %.1f ms, peak %.1f MB\n", bu / 1000, bk / 1024
  printf "ratio: time %.2fx, memory %.2fx\n", gu / bu, gk / bk
}'
