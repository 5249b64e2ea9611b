#!/bin/bash
# The combo box on a real X server: a click on its button drops the list (a popup window of
# its own), a click on an item chooses it and closes the list.   combo_e2e.sh BUILD_DIR
set -u
build=${1:?usage: combo_e2e.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

probe="$build/e2e/combo_probe"
[ -x "$probe" ] || e2e_fail "$probe is not built"
e2e_start_xvfb 1024x768x24
log="$E2E_TMP/combo.log"
WINLAYER_DISPLAY=x11 e2e_spawn "$probe" >"$log" 2>&1
wid=$(e2e_wait_window "Combo Probe" 15) || { cat "$log" >&2; e2e_fail "no probe window"; }
e2e_wait_focus "$wid" 10 || { cat "$log" >&2; e2e_fail "the probe did not get the keyboard focus"; }
e2e_wait_line "$log" '^item-height ' 10 || e2e_fail "the probe did not start"
expect() { e2e_wait_line "$log" "$1" 10 || { cat "$log" >&2; e2e_fail "no line matching: $1"; }; }
read -r _ left top right bottom < <(grep '^combo ' "$log")
read -r _ itemHeight < <(grep '^item-height ' "$log")

# The drop-down button at the right end of the combo box.
xdotool mousemove $((right - 6)) $(((top + bottom) / 2)) click 1
expect '^dropdown$'
sleep 0.3
mkdir -p "$build/e2e"
e2e_screenshot "$build/e2e/combo_e2e.png"
# The third item of the list below the box.
xdotool mousemove $((left + 20)) $((bottom + itemHeight * 2 + itemHeight / 2)) click 1
expect '^selchange 2 Blue$'
expect '^closeup 2 Blue$'
xdotool key Escape
expect '^ended 0$'
echo "combo e2e: ok"
