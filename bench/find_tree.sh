#!/usr/bin/env bash
# Builds and runs the find benchmark: a FindFirstFile/FindNextFile search over a tree of
# 80,000 entries in 6,700 directories, against `find -iname '*.exe'` on the same tree; with
# "cold", each run of either starts with the page cache dropped (root only).
# Usage: bench/find_tree.sh [runs] [cold]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIK_BENCH=ON -DTAVRIK_TESTS=OFF >/dev/null
cmake --build "$build" --target find_tree >/dev/null
"$build/bench/find_tree" "${1:-7}" ${2:+"$2"}
