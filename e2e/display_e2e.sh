#!/bin/bash
# The X11 display end to end: the probe's window appears with its properties and pixels, and
# a real click and key press come back as events with the right place, key and text.
#   display_e2e.sh BUILD_DIR    (the screenshot is kept as BUILD_DIR/e2e/display_e2e.png)
set -u
build=${1:?usage: display_e2e.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

probe="$build/e2e/display_probe"
[ -x "$probe" ] || e2e_fail "$probe is not built"
for tool in xdotool xprop xclip import convert; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
done

e2e_start_xvfb 1024x768x24
log="$E2E_TMP/probe.log"
WINLAYER_DISPLAY=x11 e2e_spawn "$probe" --title "Display Probe" --seconds 60 \
  --clipboard $'probe text \xc3\xa9' >"$log" 2>&1
wid=$(e2e_wait_window "Display Probe" 15) || { cat "$log" >&2; e2e_fail "no probe window"; }
e2e_wait_line "$log" '^first-frame ' 10 || { cat "$log" >&2; e2e_fail "no first frame"; }
e2e_wait_line "$log" '^FocusIn ' 10 || { cat "$log" >&2; e2e_fail "the probe did not get the focus"; }

# What the window manager would read.
props=$(xprop -id "$wid")
check_prop() {
  grep -Fq -- "$1" <<<"$props" || { echo "$props" >&2; e2e_fail "missing property: $1"; }
}
check_prop 'WM_CLASS(STRING) = "display_probe", "Display_probe"'
check_prop '_NET_WM_NAME(UTF8_STRING) = "Display Probe"'
check_prop 'WM_NAME(STRING) = "Display Probe"'
check_prop 'WM_DELETE_WINDOW'
check_prop '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0'
geometry=$(xdotool getwindowgeometry "$wid")
grep -q 'Position: 100,100' <<<"$geometry" || e2e_fail "window not at its frame position: $geometry"
grep -q 'Geometry: 240x160' <<<"$geometry" || e2e_fail "window has the wrong size: $geometry"

# Real input through the X server.
xdotool mousemove --window "$wid" 30 40 click 1
xdotool key a
xdotool key shift+1
e2e_wait_line "$log" '^KeyUp vk=0x31' 10 || { cat "$log" >&2; e2e_fail "the keys did not arrive"; }

expect_line() {
  grep -Eq -- "$1" "$log" || { cat "$log" >&2; e2e_fail "no line matching: $1"; }
}
expect_line '^ButtonDown vk=0x00 text="" x=30 y=40 button=1 '
expect_line '^ButtonUp vk=0x00 text="" x=30 y=40 button=1 .*mods=0x8 '
expect_line '^KeyDown vk=0x41 text="a" x=[0-9]+ y=[0-9]+ button=0 wheel=0 mods=0x0 repeat=0'
expect_line '^KeyUp vk=0x41 '
expect_line '^KeyDown vk=0x31 text="!" .*mods=0x1 '

# A move by someone else is reported with its root position.
xdotool windowmove "$wid" 300 200
e2e_wait_line "$log" '^Moved .* root=300,200 ' 10 || { cat "$log" >&2; e2e_fail "no Moved event"; }

# The clipboard the probe owns, read by another client in each form it offers.
[ "$(xclip -o -selection clipboard)" = $'probe text \xc3\xa9' ] || e2e_fail "UTF8_STRING clipboard"
[ "$(xclip -o -selection clipboard -t STRING)" = $'probe text \xe9' ] || e2e_fail "STRING clipboard"
xclip -o -selection clipboard -t TARGETS | grep -qx UTF8_STRING || e2e_fail "TARGETS lacks UTF8_STRING"
# Another client takes the clipboard; the probe asks for it (Control+V), then for the primary
# selection that nobody owns (Control+Shift+V), which comes back empty.
printf 'from xclip' >"$E2E_TMP/clip"
e2e_spawn xclip -quiet -i -selection clipboard -loops 2 "$E2E_TMP/clip" >/dev/null 2>&1
for ((i = 0; i < 100; i++)); do  # the first of its two answers: xclip owns the clipboard now
  [ "$(xclip -o -selection clipboard 2>/dev/null)" = "from xclip" ] && break
  sleep 0.05
done
xdotool key ctrl+v
e2e_wait_line "$log" '^Clipboard vk=0x00 text="from xclip"' 10 || { cat "$log" >&2; e2e_fail "clipboard text"; }
xdotool key ctrl+shift+v
e2e_wait_line "$log" '^Clipboard vk=0x00 text="" ' 10 || { cat "$log" >&2; e2e_fail "empty primary"; }

# The pixels reached the screen: blue field, white band across the middle.
mkdir -p "$build/e2e"
shot="$build/e2e/display_e2e.png"
e2e_screenshot "$shot" || e2e_fail "no screenshot"
pixel() { convert "$shot" -format "%[pixel:p{$1,$2}]" info:; }
field=$(pixel 310 210)
band=$(pixel 400 280)
desktop=$(pixel 50 50)
case "$field" in srgb\(51,102,204\) | \#3366CC*) ;; *) e2e_fail "field pixel is $field" ;; esac
case "$band" in srgb\(255,255,255\) | white | \#FFFFFF*) ;; *) e2e_fail "band pixel is $band" ;; esac
[ "$desktop" != "$field" ] || e2e_fail "the screen outside the window has the window's colour"

# The same pixels without shared memory (plain XPutImage), in a second probe at 100,100.
plainlog="$E2E_TMP/plain.log"
WINLAYER_DISPLAY=x11 WINLAYER_NO_SHM=1 e2e_spawn "$probe" --title "Plain Probe" --seconds 60 >"$plainlog" 2>&1
e2e_wait_window "Plain Probe" 15 >/dev/null || e2e_fail "no second probe window"
e2e_wait_line "$plainlog" '^first-frame ' 10 || { cat "$plainlog" >&2; e2e_fail "no first frame without MIT-SHM"; }
plainshot="$E2E_TMP/plain.png"
e2e_screenshot "$plainshot" || e2e_fail "no screenshot"
plain=$(convert "$plainshot" -format "%[pixel:p{110,110}]" info:)
[ "$plain" = "$field" ] || e2e_fail "without MIT-SHM the field pixel is $plain, not $field"

echo "display e2e: ok (screenshot $shot)"
