#!/usr/bin/env bash
# Start-up time to the first presented frame and peak memory of the demo, headless, against a
# bare SDL program that opens the same kind of software renderer and draws one frame.
# Usage: bench/startup/measure.sh [RUNS]   (WARDROBE_BIN overrides build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/setup --bench
runs=${1:-20}
bin=${WARDROBE_BIN:-build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # prints "mean_ms peak_kb" over $runs runs of the command
  local total_ns=0 peak=0
  for ((i = 0; i < runs; i++)); do
    local start end kb
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/mem" "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    total_ns=$((total_ns + end - start))
    kb=$(tail -n 1 "$work/mem")
    ((kb > peak)) && peak=$kb
  done
  echo "$((total_ns / runs / 1000)) $peak"  # microseconds, kB
}

read -r demo_us demo_kb < <(measure "$bin/wardrobe" --headless --frames 1 --data-dir "$work/data")
read -r bare_us bare_kb < <(measure "$bin/bench_bare_sdl")
awk -v du="$demo_us" -v dk="$demo_kb" -v bu="$bare_us" -v bk="$bare_kb" 'BEGIN {
  printf "demo, headless, to the first presented frame: %.1f ms, peak %.1f MB\n", du / 1000, dk / 1024
  printf "bare SDL software renderer, one frame:       %.1f ms, peak %.1f MB\n", bu / 1000, bk / 1024
  printf "ratio: time %.2fx, memory %.2fx\n", du / bu, dk / bk
}'
