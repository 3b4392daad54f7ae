#!/usr/bin/env bash
# The window's cost against the engine's over the same files, in one run:
#   1. vantorel-ingest-bench imports them into a library of its own: process CPU and wall time;
#   2. vantorel-window-bench drops them on the real window, then streams an answer and opens
#      and closes a second window: its JSON lines;
#   3. the import's CPU and wall time through the window as multiples of the engine's.
# Usage: bench/window/measure-goals.sh BUILD_DIR FILE|FOLDER... (a Release build with the tests;
# DISPLAY or QT_QPA_PLATFORM chooses the platform, for example an Xvfb display).
set -euo pipefail
build="${1:?usage: measure-goals.sh BUILD_DIR FILE|FOLDER...}"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

field() { sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p"; }

echo "== the engine alone: vantorel-ingest-bench --db"
/usr/bin/time -f '%U %S %e' -o "$work/time" \
    "$build/bench/ingest/vantorel-ingest-bench" --db "$work/library.sqlite" --matter m1 "$@" \
    > "$work/ingest.jsonl" 2> /dev/null
tail -n 1 "$work/ingest.jsonl"
read -r user system wall < "$work/time"
engine_cpu=$(echo "$user + $system" | bc -l)
echo "engine: cpu ${engine_cpu} s, wall ${wall} s"

echo "== the window: vantorel-window-bench"
"$build/bench/window/vantorel-window-bench" "$@" 2> "$work/window.log" | tee "$work/window.jsonl"
import=$(grep '"phase":"import"' "$work/window.jsonl")
window_cpu=$(echo "$import" | field cpuSeconds)
window_wall=$(echo "$import" | field seconds)
printf '{"engineCpuSeconds":%s,"engineWallSeconds":%s,"windowCpuSeconds":%s,"windowWallSeconds":%s,' \
    "$engine_cpu" "$wall" "$window_cpu" "$window_wall"
printf '"cpuRatio":%.2f,"wallRatio":%.2f,"goalCpuRatio":1.3,"goalWallRatio":1.2}\n' \
    "$(echo "$window_cpu / $engine_cpu" | bc -l)" "$(echo "$window_wall / $wall" | bc -l)"
