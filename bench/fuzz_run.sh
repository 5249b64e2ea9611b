#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*.cpp) with clang, ASan and UBSan, and runs each for N
# seconds. Not a test: a soak run whose findings land in the build folder.
#   FUZZ_PARALLEL=jobs bench/fuzz_run.sh [seconds per target, default 60] [build folder, default build-fuzz] [target...]
# FUZZ_PARALLEL (default 1) is how many targets run at once, each on one core. Each target
# keeps its corpus in <build>/corpus/<target>, seeded from fuzz/corpus/<target>, and its log
# in <build>/corpus/<target>.log; crashes, leaks and hangs (an input running 25 s) are written
# beside it as <target>-crash-*, -leak-*, -timeout-*. A line per target at the end gives its
# seconds, runs, corpus size and result.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${2:-$root/build-fuzz}")"
jobs="${FUZZ_BUILD_JOBS:-8}"
parallel="${FUZZ_PARALLEL:-1}"

case "$seconds$parallel" in
  ''|*[!0-9]*) echo "seconds and FUZZ_PARALLEL must be whole numbers" >&2; exit 2 ;;
esac
[ "$parallel" -ge 1 ] || parallel=1

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIK_FUZZ=ON -DTAVRIK_TESTS=OFF >/dev/null
targets=("${@:3}")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi
cmake --build "$build" --target "${targets[@]}" -j "$jobs"

# Runs one target and leaves its exit status in <target>.status (not 0: it found a problem).
run_target() {
  local target="$1" corpus="$build/corpus/$1" code=0
  local seeds=()
  mkdir -p "$corpus"
  [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
  (cd "$build/corpus" && "$build/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
     -print_final_stats=1 -artifact_prefix="$build/corpus/$target-" "$corpus" "${seeds[@]}") \
    >"$build/corpus/$target.log" 2>&1 || code=$?
  echo "$code" >"$build/corpus/$target.status"
}

# The summary line of a finished target, from its log.
summarize() {
  local target="$1" log="$build/corpus/$1.log" result=clean
  local runs time files
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  time="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)"
  files="$(find "$build/corpus/$target" -type f | wc -l)"
  [ "$(cat "$build/corpus/$target.status")" = 0 ] || result="FOUND A PROBLEM (see $log)"
  printf '%-22s %6ss %12s runs %6s files  %s\n' "$target" "${time:-?}" "${runs:-?}" "$files" "$result"
}

mkdir -p "$build/corpus"
running=0
for target in "${targets[@]}"; do
  rm -f "$build/corpus/$target.status"
  while [ "$running" -ge "$parallel" ]; do
    wait -n || true
    running=$((running - 1))
  done
  echo "== $target: ${seconds}s"
  run_target "$target" &
  running=$((running + 1))
done
wait
status=0
for target in "${targets[@]}"; do
  summarize "$target"
  [ "$(cat "$build/corpus/$target.status")" = 0 ] || status=1
done
exit "$status"
