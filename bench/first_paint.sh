#!/bin/bash
# first_paint.sh: start to the window fully painted, on a private Xvfb, by what the X server
# reports: the window's MapNotify, then its last change before 150 ms without any (bench/x_watch,
# the Damage extension), never by polling a tool. The same for xmessage, started the same way,
# run for run. Medians in milliseconds, and lines "ratio first_paint RATIO OURS ANCHOR ms" and
# "ratio first_map ...".
#   first_paint.sh [-n RUNS] WINDOW_NAME COMMAND [ARGS...]
set -u
runs=11
if [ "${1:-}" = "-n" ]; then
  runs=$2
  shift 2
fi
[ $# -ge 2 ] || { echo "usage: $0 [-n RUNS] WINDOW_NAME COMMAND [ARGS...]" >&2; exit 2; }
name=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
build=${TAVRIK_BENCH_BUILD:-$here/../build-bench}
. "$here/../e2e/lib.sh"
watch="$build/bench/x_watch"
[ -x "$watch" ] || e2e_fail "$watch is not built"
command -v xmessage >/dev/null || e2e_fail "xmessage is not installed"
e2e_start_xvfb 1024x768x24
: >"$E2E_TMP/ours" && : >"$E2E_TMP/theirs"
for ((i = 0; i <= runs; i++)); do  # run 0 only warms the caches
  a=$(WINLAYER_DISPLAY=x11 "$watch" start "$name" 150 -- "$@" 2>/dev/null) || e2e_fail "no window \"$name\" painted"
  b=$("$watch" start xmessage 150 -- xmessage -geometry +100+100 "first frame" 2>/dev/null) ||
    e2e_fail "no xmessage painted"
  [ "$i" = 0 ] && continue
  echo "$a" >>"$E2E_TMP/ours"
  echo "$b" >>"$E2E_TMP/theirs"
done
med() { awk -v f="$1" '{ print $f }' "$2" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
om=$(med 2 "$E2E_TMP/ours") op=$(med 4 "$E2E_TMP/ours") tm=$(med 2 "$E2E_TMP/theirs") tp=$(med 4 "$E2E_TMP/theirs")
echo "$*: mapped $om ms, painted $op ms (medians of $runs)"
echo "xmessage: mapped $tm ms, painted $tp ms"
awk -v a="$op" -v b="$tp" -v c="$om" -v d="$tm" 'BEGIN {
  printf "ratio first_paint %.4f %s %s ms\nratio first_map %.4f %s %s ms\n", a / b, a, b, c / d, c, d }'
