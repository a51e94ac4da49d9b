#!/usr/bin/env bash
# Start-up time to the first presented frame and peak memory of the demo, headless, against a
# bare SDL program with the same software renderer. Usage: bench/startup/measure.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-20}
bin=build/bin
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

measure() {  # prints "mean_ms peak_kb"
  local total=0 peak=0
  for ((i = 0; i < runs; i++)); do
    local out
    out=$( { /usr/bin/time -f '%e %M' "$@" >/dev/null 2>/dev/null; } 2>&1 | tail -n 1)
    local secs=${out% *} kb=${out#* }
    total=$(echo "$total + $secs" | bc -l)
    ((kb > peak)) && peak=$kb
  done
  echo "$(echo "$total * 1000 / $runs" | bc -l) $peak"
}

read -r demo_ms demo_kb < <(measure "$bin/wardrobe" --headless --frames 1 --data-dir "$data")
read -r bare_ms bare_kb < <(measure "$bin/bench_bare_sdl")
printf 'demo (headless, first frame): %.1f ms, peak %.1f MB\n' "$demo_ms" "$(echo "$demo_kb / 1024" | bc -l)"
printf 'bare SDL software renderer:   %.1f ms, peak %.1f MB\n' "$bare_ms" "$(echo "$bare_kb / 1024" | bc -l)"
printf 'ratio: time %.2fx, memory %.2fx\n' "$(echo "$demo_ms / $bare_ms" | bc -l)" "$(echo "$demo_kb / $bare_kb" | bc -l)"
