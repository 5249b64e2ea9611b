#!/usr/bin/env bash
# Builds Tavrik and starts it on $DISPLAY; without a display, on a virtual X server,
# where it saves a screenshot and says where.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
install_missing $TAVRIK_BUILD_PACKAGES
[ -n "${DISPLAY:-}" ] || install_missing $TAVRIK_RUN_PACKAGES

build="$top/build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIK_TESTS=OFF >/dev/null
cmake --build "$build" --target tavrik
program="$build/app/tavrik"

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi

# No display: a private Xvfb, a screenshot after start-up, then stop.
for n in $(seq 90 140); do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break; done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $prog $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n"
"$program" &
prog=$!
sleep 3
shot="$build/screenshot.png"
xwd -root -silent | convert xwd:- "$shot"
echo "Tavrik ran on a virtual X server (no DISPLAY was set). Screenshot: $shot"
