#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build/fuzz and runs
# every one for the given number of seconds (default 15), a few at a time,
# starting from its seeds in fuzz/corpus/<target>/. Fails on any crash,
# leak, sanitizer report or broken property; the input that did it is kept
# in build/fuzz/crashes/. Inputs found along the way go to
# build/fuzz/corpus/<target>/, never into the repository.
#   scripts/fuzz.sh [seconds] [target...]
# FUZZ_RUNS=n stops each target after n inputs instead (seconds still cap).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/fuzz"
SECONDS_EACH="${1:-15}"
shift || true
JOBS="${VTL_JOBS:-$(nproc)}"
# Half the cores: each target is one process, and the rest is left for the
# machine.
PARALLEL="${FUZZ_PARALLEL:-$(( $(nproc) > 8 ? $(nproc) / 2 : 4 ))}"

"$ROOT/scripts/deps.sh"
command -v clang++ >/dev/null || { echo "fuzz: clang++ not found; run scripts/deps.sh" >&2; exit 1; }

LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVTL_FUZZ=ON -DVTL_TESTS=OFF -DVTL_BENCH=OFF "${LAUNCHER[@]}" >/dev/null

if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  mapfile -t TARGETS < <(sed -n 's/^vtl_fuzz_target(\([a-z_]*\).*/\1/p' "$ROOT/fuzz/CMakeLists.txt")
fi
cmake --build "$BUILD" -j"$JOBS" --target "${TARGETS[@]/#/fuzz_}"

mkdir -p "$BUILD/crashes" "$BUILD/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# An input that runs for two minutes is a hang; anything shorter may be a
# busy machine.
run_one() {
  local t="$1"
  mkdir -p "$BUILD/corpus/$t"
  local extra=()
  [ -n "${FUZZ_RUNS:-}" ] && extra+=(-runs="$FUZZ_RUNS")
  local rc=0
  "$BUILD/fuzz/fuzz_$t" "$BUILD/corpus/$t" "$ROOT/fuzz/corpus/$t" \
    -max_total_time="$SECONDS_EACH" -timeout=120 -print_final_stats=1 \
    -artifact_prefix="$BUILD/crashes/$t-" "${extra[@]}" >"$BUILD/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$BUILD/logs/$t.rc"
}

for t in "${TARGETS[@]}"; do
  rm -f "$BUILD/logs/$t.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n || true; done
  run_one "$t" &
done
wait

failed=()
for t in "${TARGETS[@]}"; do
  if [ "$(cat "$BUILD/logs/$t.rc" 2>/dev/null)" = 0 ]; then status=ok; else status=FAILED; failed+=("$t"); fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/logs/$t.log" | tail -1)
  printf 'fuzz: %-16s %-6s %s inputs\n' "$t" "$status" "${runs:-?}"
done

if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "---- fuzz: $t ($BUILD/logs/$t.log)" >&2
    tail -40 "$BUILD/logs/$t.log" >&2
  done
  exit 1
fi
