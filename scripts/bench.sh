#!/usr/bin/env bash
# Runs every benchmark binary of the bench build tree.
set -euo pipefail
dir="$1"
found=0
for b in "$dir"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
[ "$found" -eq 1 ] || echo "no benchmarks built"
