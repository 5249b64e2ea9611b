#!/usr/bin/env bash
# Adds 3,999 items to one group through DIRARADA, then installs the same 3,999 entries with
# the standard desktop-menu installer (xdg-desktop-menu, from xdg-utils) in one call, on
# temporary XDG folders, and prints both times, with their ratio as a line
# "ratio NAME RATIO OURS ANCHOR UNIT" (milliseconds an item).
# Usage: bench/dirarada_add.sh [items]; TAVRIK_BENCH_BUILD names a configured build folder to
# use instead of build-bench.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-3999}
build="${TAVRIK_BENCH_BUILD:-$top/build-bench}"
[ -n "${TAVRIK_BENCH_BUILD:-}" ] ||
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIK_BENCH=ON -DTAVRIK_TESTS=OFF >/dev/null
cmake --build "$build" --target dirarada_add >/dev/null
ours=$("$build/bench/dirarada_add" "$count")
echo "$ours"

command -v xdg-desktop-menu >/dev/null || { echo "xdg-desktop-menu (xdg-utils) is not installed"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/entries" "$work/data" "$work/config"
printf '[Desktop Entry]\nType=Directory\nName=Bench\n' > "$work/entries/tavrik-bench.directory"
for i in $(seq "$count"); do
  printf '[Desktop Entry]\nType=Application\nName=Item %s\nExec=/bin/true --item %s\n' "$i" "$i" \
    > "$work/entries/tavrik-item$i.desktop"
done
start=$(date +%s.%N)
(cd "$work/entries" && XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  xdg-desktop-menu install --mode user tavrik-bench.directory tavrik-item*.desktop)
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$count" \
  'BEGIN { printf "xdg-desktop-menu install: %d items in %.2f s (%.3f ms per item)\n", n, e - s, (e - s) * 1000 / n }'
# Ours per item, from the bench's "total: ... (X ms per item)" line.
perItem=$(sed -n 's/^total: .*(\([0-9.]*\) ms per item)$/\1/p' <<<"$ours")
awk -v s="$start" -v e="$end" -v n="$count" -v a="$perItem" \
  'BEGIN { x = (e - s) * 1000 / n; printf "ratio dirarada_add %.4f %.3f %.3f ms\n", a / x, a, x }'
