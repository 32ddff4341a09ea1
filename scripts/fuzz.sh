#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a set time.
#   scripts/fuzz.sh BUILD_DIR SECONDS
# Each target fuzz_<reader> gets its corpus in BUILD_DIR/corpus/<reader>,
# seeded by the target itself (from the demo database, built once into
# BUILD_DIR/demo-db, and small fixtures) the first time. A crash, a
# sanitizer report, a timeout or running out of memory fails the run; the
# input that did it is kept in BUILD_DIR/artifacts/.
set -euo pipefail
build=${1:?build dir}
seconds=${2:-60}
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$build" && pwd)"
export KVELT_FUZZ_DEMO_DB="$build/demo-db"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/corpus" "$build/artifacts"

targets=()
for src in "$root"/fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  exe="$build/fuzz/$name"
  if ! grep -q 'KVELT_FUZZ_SEEDS' "$src"; then
    echo "fuzz: $name declares no seeds (KVELT_FUZZ_SEEDS in fuzz/FuzzCommon.h)" >&2
    exit 1
  fi
  if [ ! -x "$exe" ]; then
    echo "fuzz: $name is not built ($exe)" >&2
    exit 1
  fi
  targets+=("$name")
done

failed=()
for name in "${targets[@]}"; do
  exe="$build/fuzz/$name"
  corpus="$build/corpus/${name#fuzz_}"
  if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
    mkdir -p "$corpus"
    KVELT_FUZZ_SEEDS_DIR="$corpus" timeout 300 "$exe" >/dev/null 2>&1 || { echo "fuzz: $name could not write its seeds" >&2; failed+=("$name"); continue; }
  fi
  echo "fuzz: $name for ${seconds}s ($(ls "$corpus" | wc -l) inputs)"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$build/artifacts/$name-" "$corpus" >"$build/$name.log" 2>&1; then
    echo "fuzz: $name FAILED (see $build/$name.log)" >&2
    tail -n 40 "$build/$name.log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a fault"
