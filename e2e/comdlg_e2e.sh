#!/bin/bash
# The open dialog end to end: the probe's dialog appears on a real X server, a file name is
# typed into it with real keys, Enter ends it, and the path printed is the file's full
# platform path (the probe finds the file there and reports its size), a Unicode name too. A
# last run is ended with Esc and reports a cancel with no error.
#   comdlg_e2e.sh BUILD_DIR    (screenshots are kept in BUILD_DIR/e2e/comdlg_e2e/: the dialog
#                              with the name typed, and the screen of any run that does not end)
set -u
build=${1:?usage: comdlg_e2e.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

probe="$build/e2e/comdlg_probe"
[ -x "$probe" ] || e2e_fail "$probe is not built"
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
done

e2e_start_xvfb 1024x768x24
# A key of its own for the accented letter: xdotool would otherwise remap a key just for it
# while typing, and a key pressed while the program still reads the old map is lost.
e2e_bind_keysyms eacute || e2e_fail "cannot bind eacute to a key"
art="$build/e2e/comdlg_e2e"
rm -rf "$art"
mkdir -p "$art"
work="$E2E_TMP/files"
mkdir -p "$work/sub"
printf 'hello' >"$work/chosen.txt"
printf 'other text' >"$work/other.txt"
printf 'deep' >"$work/sub/inner.txt"
printf 'resume' >"$work/"$'r\xc3\xa9sum\xc3\xa9.txt'

run_probe() {
  log=$1
  (cd "$work" && WINLAYER_DISPLAY=x11 exec "$probe") >"$log" 2>&1 &
  E2E_PIDS+=("$!")
  wid=$(e2e_wait_window "Probe Open" 15) || { cat "$log" >&2; e2e_fail "no dialog window"; }
  e2e_wait_line "$log" '^start ' 10 || { cat "$log" >&2; e2e_fail "no start line"; }
  e2e_wait_focus "$wid" 10 || { cat "$log" >&2; e2e_fail "the dialog did not get the keyboard focus"; }
}

# Waits for the run's last line; a run that does not end leaves its screen among the artefacts.
wait_end() {
  local log=$1 name
  name=$(basename "$log" .log)
  e2e_wait_line "$log" '^(ok|cancel) ' 10 && return 0
  e2e_screenshot "$art/$name-not-ended.png"
  cat "$log" >&2
  e2e_fail "the dialog did not end ($name; the screen is kept as $art/$name-not-ended.png)"
}

# Type a relative name and press Enter.
run_probe "$E2E_TMP/ok.log"
sleep 0.3
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool type --delay 20 'sub\inner.txt'
e2e_screenshot "$art/typed.png"
xdotool key Return
wait_end "$E2E_TMP/ok.log"
start=$(sed -n 's/^start //p' "$E2E_TMP/ok.log")
expected="$start\\sub\\inner.txt size=4"
grep -Fxq "ok $expected" "$E2E_TMP/ok.log" || { cat "$E2E_TMP/ok.log" >&2; e2e_fail "expected: ok $expected"; }

# A Unicode name typed with real keys round-trips to the file on disk.
run_probe "$E2E_TMP/unicode.log"
sleep 0.3
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool type --delay 20 $'r\xc3\xa9sum\xc3\xa9.txt'
xdotool key Return
wait_end "$E2E_TMP/unicode.log"
expected=$'ok '"$start"$'\\r\xc3\xa9sum\xc3\xa9.txt size=6'
grep -Fxq "$expected" "$E2E_TMP/unicode.log" || { cat "$E2E_TMP/unicode.log" >&2; e2e_fail "expected: $expected"; }

# Esc cancels: no path, no error.
run_probe "$E2E_TMP/cancel.log"
sleep 0.3
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key Escape
wait_end "$E2E_TMP/cancel.log"
grep -Fxq "cancel 0" "$E2E_TMP/cancel.log" || { cat "$E2E_TMP/cancel.log" >&2; e2e_fail "Esc did not cancel"; }
echo "PASS"
