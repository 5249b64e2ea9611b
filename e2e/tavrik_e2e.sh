#!/bin/bash
# Tavrik on a real X server: the main window appears with its status bar, the clock ticks,
# and Esc, the window manager's close and the caption's close box each end it with code 0.
#   tavrik_e2e.sh BUILD_DIR    (the screenshot is kept as BUILD_DIR/e2e/tavrik_e2e.png)
set -u
build=${1:?usage: tavrik_e2e.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

program="$build/app/tavrik"
[ -x "$program" ] || e2e_fail "$program is not built"
e2e_start_xvfb 1024x768x24
export XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_DATA_DIRS="$E2E_TMP/common-data" XDG_CONFIG_DIRS="$E2E_TMP/common-config"
title="Tavrik to Program Manager"

start_tavrik() {
  WINLAYER_DISPLAY=x11 e2e_spawn "$program"
  pid=$E2E_LAST_PID
  wid=$(e2e_wait_window "$title" 15) || e2e_fail "no main window"
  e2e_wait_focus "$wid" 10 || e2e_fail "the main window did not get the keyboard focus"
}

# The window, its status bar and the ticking clock.
start_tavrik
sleep 1.3
mkdir -p "$build/e2e"
shot="$build/e2e/tavrik_e2e.png"
e2e_screenshot "$shot" || e2e_fail "no screenshot"
geometry=$(xdotool getwindowgeometry "$wid")
read -r x y < <(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")
read -r w h < <(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")
[ "$w" -gt 500 ] && [ "$w" -lt 560 ] && [ "$h" -gt 300 ] && [ "$h" -lt 340 ] || e2e_fail "window size $w x $h"
# Centred on the screen.
[ $((x + w / 2 - 512)) -ge -2 ] && [ $((x + w / 2 - 512)) -le 2 ] || e2e_fail "not centred: x=$x w=$w"
clock() { convert "$1" -crop "90x12+$((x + w - 100))+$((y + h - 20))" +repage -format '%#' info:; }
first=$(clock "$shot")
sleep 1.5
e2e_screenshot "$E2E_TMP/later.png"
[ "$first" != "$(clock "$E2E_TMP/later.png")" ] || e2e_fail "the clock did not change"
xdotool key Escape
e2e_expect_exit_0 "$pid" "Esc"

# The window manager's close.
start_tavrik
e2e_close_window "$wid"
e2e_expect_exit_0 "$pid" "WM_DELETE_WINDOW"

# The close box at the caption's right end.
start_tavrik
geometry=$(xdotool getwindowgeometry "$wid")
read -r w h < <(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")
xdotool mousemove --window "$wid" $((w - 13)) 11 click 1
e2e_expect_exit_0 "$pid" "the close box"
echo "tavrik e2e: ok (screenshot $shot)"
