#!/bin/bash
# The layer end to end on X11: a real click and real keys reach the right window as the
# right messages.   input_e2e.sh BUILD_DIR
set -u
build=${1:?usage: input_e2e.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

probe="$build/e2e/input_probe"
[ -x "$probe" ] || e2e_fail "$probe is not built"
e2e_start_xvfb 1024x768x24
log="$E2E_TMP/input.log"
WINLAYER_DISPLAY=x11 e2e_spawn "$probe" >"$log" 2>&1
wid=$(e2e_wait_window "Input Probe" 15) || { cat "$log" >&2; e2e_fail "no probe window"; }
e2e_wait_line "$log" '^ready' 10 || e2e_fail "the probe did not start"
expect() { e2e_wait_line "$log" "$1" 10 || { cat "$log" >&2; e2e_fail "no line matching: $1"; }; }

# A frameless top-level window of the program is activated when it is shown.
expect '^WM_ACTIVATE top 1$'
e2e_wait_focus "$wid" 10 || { cat "$log" >&2; e2e_fail "the probe did not get the keyboard focus"; }

# The child's client area starts one border inside (40,50) of the frameless top window.
xdotool mousemove --window "$wid" 71 62 click 1
expect '^WM_LBUTTONDOWN child 30 11$'
expect '^WM_LBUTTONUP child 30 11$'
expect '^WM_SETFOCUS child$'
xdotool mousemove --window "$wid" 10 10 click 1
expect '^WM_LBUTTONDOWN top 10 10$'
expect '^WM_SETFOCUS top$'
xdotool mousemove --window "$wid" 71 62 click 1
xdotool key a shift+b
expect '^WM_KEYDOWN child 0x41$'
expect '^WM_CHAR child a$'
expect '^WM_CHAR child B$'
# Under a US international layout a dead acute then e types é through the input method (the
# local one: no XMODIFIERS), as its two UTF-8 bytes.
setxkbmap -display "$DISPLAY" us -variant intl || e2e_fail "setxkbmap failed"
xdotool key dead_acute e
expect '^WM_CHAR child 0xC3$'
expect '^WM_CHAR child 0xA9$'
setxkbmap -display "$DISPLAY" us
# A click while the program is busy, looking for messages only between pieces of its work.
xdotool key w
expect '^busy$'
xdotool mousemove --window "$wid" 10 10 click 1
expect '^busy: a click taken after [0-9]* looks$'
xdotool key q
expect '^quit$'
echo "input e2e: ok"
