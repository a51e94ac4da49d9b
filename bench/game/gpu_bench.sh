#!/usr/bin/env bash
# Runs bench_gpu on a virtual X display (Xvfb with Mesa) unless DISPLAY is set; arguments go to
# the benchmark (e.g. --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${WARDROBE_BIN:-build/bin}
if [[ -n ${DISPLAY:-} ]]; then exec "$bin/bench_gpu" "$@"; fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1200x2200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy "$bin/bench_gpu" "$@"
