#!/usr/bin/env bash
# Builds every libFuzzer target (fuzz/*.cpp) with clang, ASan and UBSan, and runs each for N
# seconds. Not a test: a soak run whose findings land in the build folder.
#   bench/fuzz_run.sh [seconds per target, default 60] [build folder, default build-fuzz] [target...]
# Each target keeps its corpus in <build>/corpus/<target>, seeded from fuzz/corpus/<target> when
# that folder exists; crashes are written beside it.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build-fuzz}"
jobs="${FUZZ_BUILD_JOBS:-8}"

case "$seconds" in
  ''|*[!0-9]*) echo "seconds must be a whole number" >&2; exit 2 ;;
esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIK_FUZZ=ON -DTAVRIK_TESTS=OFF >/dev/null
targets=("${@:3}")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi
cmake --build "$build" --target "${targets[@]}" -j "$jobs"

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
  echo "== $target: ${seconds}s"
  if ! (cd "$build/corpus" && "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -artifact_prefix="$build/corpus/$target-" "$corpus" "${seeds[@]}"); then
    echo "!! $target found a problem (see $build/corpus/$target-*)" >&2
    status=1
  fi
done
exit "$status"
