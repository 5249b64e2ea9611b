#!/bin/bash
# Tavrik under a real window manager (openbox, xfwm4, mutter or i3) on Xvfb, driven by real
# input:
#   - the manager draws no frame of its own: the frame extents are 0 (or not given), a frame
#     window of the manager's has exactly our window's place and size, and our caption is the
#     top of what shows;
#   - a drag on our caption moves the window, and a click then lands where the screen shows;
#   - the about box and a message box stay above the main window and keep the keyboard, also
#     after a click on the main window;
#   - a click activates: between Tavrik and an xmessage, the one clicked comes to the top with
#     the keyboard focus, and our caption shows whether we are active;
#   - Minimize from our system menu (a click on the caption's icon: Alt+Space is the manager's
#     own key) makes the window iconic (i3 has no iconify: there it stays as it was), and
#     activating it through the manager (wmctrl -a) brings it back drawn as before, active,
#     painting (the clock ticks) and taking typed text (read back from the edit);
#   - the manager's close of the main window while the about box is open ends nothing, and
#     the about box keeps the keyboard;
#   - the manager's close (_NET_CLOSE_WINDOW, as a pager sends it) ends the program with code 0.
#   tavrik_wm_e2e.sh BUILD_DIR openbox|xfwm4|mutter|i3  (screenshots in BUILD_DIR/e2e/tavrik_wm_e2e_WM/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
wm=${2:?usage: tavrik_wm_e2e.sh BUILD_DIR openbox|xfwm4|mutter|i3}
tavrik_init "${1:-}" xprop xwininfo xmessage wmctrl xclip
rmdir "$art" 2>/dev/null
art="$build/e2e/tavrik_wm_e2e_$wm"
rm -rf "$art"
mkdir -p "$art"
e2e_start_wm "$wm"

active_caption=000080 inactive_caption=808080

# ---- Helpers ----

# The root's _NET_ACTIVE_WINDOW and the X keyboard focus, as decimal ids.
active_window() { printf '%d' "$(xprop -root -notype _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')"; }
focus_window() { xdotool getwindowfocus 2>/dev/null; }
# The managed windows from bottom to top, as decimal ids, one a line.
stacking() {
  local id
  for id in $(xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//; s/,/ /g'); do printf '%d\n' "$id"; done
}
# True when window UPPER is stacked above window LOWER.
above() { stacking | awk -v upper="$1" -v lower="$2" '$1 == lower { l = NR } $1 == upper { u = NR } END { exit !(l && u && u > l) }'; }
# The window's _NET_WM_STATE and its map state.
net_wm_state() { xprop -id "$1" -notype _NET_WM_STATE 2>/dev/null; }
map_state() { xwininfo -id "$1" 2>/dev/null | sed -n 's/.*Map State: *//p'; }

# The colour of our caption bar (a pixel of its top rows, clear of the title's text), from a
# screenshot kept as NAME.png once it is settled and shows the caption in COLOUR.
caption_shows() {
  local colour=$1 name=$2
  window_geometry "$wid"
  local px=$((win_x + win_w / 2)) py=$((win_y + 4))
  settle "$name" "[ \"\$(e2e_pixel \"\$shot\" $px $py)\" = $colour ]"
}

# A modal window named NAME (just opened) stays above the main window with the keyboard:
# also after a click on the main window outside it. KEY then ends it.
check_modal() {
  local name=$1 key=$2 tag=$3 modal mx my
  modal=$(wait_dialog "$name" "($tag)") || exit 1
  wait_for "[ \"\$(active_window)\" = $modal ]" "$tag-active" "\"$name\" is not the active window"
  wait_for "above $modal $wid" "$tag-stacking" "\"$name\" is not above the main window"
  settled_screenshot "$tag"
  # A point of the main window that the modal window does not cover.
  window_geometry "$modal"
  local mx0=$win_x my0=$win_y mx1=$((win_x + win_w)) my1=$((win_y + win_h))
  window_geometry "$wid"
  mx=$((win_x + win_w - 20)) my=$((win_y + win_h - 40))
  if [ "$mx" -ge "$mx0" ] && [ "$mx" -lt "$mx1" ] && [ "$my" -ge "$my0" ] && [ "$my" -lt "$my1" ]; then
    mx=$((win_x + 20))
  fi
  xdotool mousemove "$mx" "$my" click 1
  local held="[ \"\$(focus_window)\" = $modal ] && above $modal $wid"
  # i3 names the clicked window active whatever takes the keyboard; the others follow the focus.
  [ "$wm" = i3 ] || held="$held && [ \"\$(active_window)\" = $modal ]"
  wait_for "$held" "$tag-clicked" "a click on the main window took the keyboard or the top from \"$name\""
  # Still so a moment later: nothing that the click set off undoes it.
  sleep 0.3
  eval "$held" || wait_for false "$tag-clicked" "\"$name\" lost the keyboard or the top after a click on the main window" 0
  settled_screenshot "$tag-clicked"
  xdotool key "$key"
  e2e_wait_gone "$name" 5 || fail_with_log "$wm: $key did not reach \"$name\""
  e2e_wait_focus "$wid" 5 || fail_with_log "$wm: the main window did not get the keyboard back from \"$name\""
}

# ---- The window and its frame ----

start_tavrik
wait_main_window
# The frame extents are 0 (or not given: mutter gives none for a window it does not frame).
wait_for "xprop -id $wid -notype _NET_FRAME_EXTENTS 2>/dev/null | grep -Eq '= 0, 0, 0, 0\$|not found'" \
  frame-extents "the frame extents are not 0: $(xprop -id "$wid" _NET_FRAME_EXTENTS)"
# A reparenting manager's frame has exactly our window's place and size.
parent=$(parent_of "$wid")
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
if [ "$(printf '%d' "$parent")" != "$(printf '%d' "$root")" ]; then
  [ "$(place_of "$parent")" = "$(place_of "$wid")" ] ||
    fail_with_log "$wm's frame is at $(place_of "$parent"), our window at $(place_of "$wid")"
fi
caption_shows "$active_caption" start
window_geometry "$wid"
start_x=$win_x start_y=$win_y
# Right above our top edge the screen shows the root, as at its corner: nothing of a frame. (A
# manager that keeps our window a child of the root draws no frame around it: mutter's
# background is a gradient.)
[ "$parent" = "$root" ] ||
  [ "$(e2e_pixel "$art/start.png" $((win_x + win_w / 2)) $((win_y - 1)))" = "$(e2e_pixel "$art/start.png" 1 1)" ] ||
  fail_with_log "$wm: something is drawn right above our window (see $art/start.png)"

# ---- A drag on the caption ----

xdotool mousemove $((start_x + 200)) $((start_y + 10)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((start_x + 200 + step * 10)) $((start_y + 10 + step * 7))
  sleep 0.03
done
xdotool mouseup 1
wait_for "window_geometry $wid; [ \$win_x = $((start_x + 60)) ] && [ \$win_y = $((start_y + 42)) ]" drag \
  "the caption drag did not move the window by 60, 42 (from $start_x, $start_y)"
[ "$parent" = "$root" ] || [ "$(place_of "$parent")" = "$(place_of "$wid")" ] ||
  fail_with_log "$wm's frame is at $(place_of "$parent") after the drag, our window at $(place_of "$wid")"
caption_shows "$active_caption" dragged
# Where the program thinks it is: a click on About (its button at 80, 150 dialog units,
# 50 x 14) opens the about box.
main_origin
point 105 157
xdotool click 1
check_modal "About Tavrik" Return about

# ---- A message box ----

xdotool key alt+i
type_over 'C:\no such directory'
xdotool key alt+s
check_modal Tavrik Return message-box

# ---- A click activates ----

# The program has taken its activation back from the message box (a slow one could take the
# keyboard from the xmessage after the manager has given it to it).
caption_shows "$active_caption" before-other
window_geometry "$wid"
e2e_spawn xmessage -title "Another program" -geometry 300x120+$((win_x + win_w - 150))+$((win_y + win_h - 80)) \
  "another program" 2>/dev/null
other_pid=$E2E_LAST_PID
other=$(e2e_wait_window "Another program" 10) || fail_with_log "$wm: no xmessage window"
# A new window that the manager does not focus by itself (the keyboard and the active window
# both) is clicked once.
for ((i = 0; i < 40; i++)); do
  [ "$(active_window)" = "$other" ] && [ "$(focus_window)" = "$other" ] && break
  sleep 0.05
done
# A point of the xmessage clear of ours: xwininfo's place, as xdotool counts a decorated
# window's frame twice.
read -r ox oy ow oh < <(place_of "$other")
other_x=$((ox + ow - 20)) other_y=$((oy + oh - 20))
[ "$(active_window)" = "$other" ] && [ "$(focus_window)" = "$other" ] || xdotool mousemove "$other_x" "$other_y" click 1
wait_for "[ \"\$(active_window)\" = $other ] && above $other $wid" other-active "the xmessage did not become active"
caption_shows "$inactive_caption" other-active
# A click on a label of ours ("Program Manager Group", at 7, 99) brings Tavrik back.
main_origin
point 20 102
xdotool click 1
wait_for "[ \"\$(active_window)\" = $wid ] && [ \"\$(focus_window)\" = $wid ] && above $wid $other" ours-clicked \
  "a click on Tavrik did not give it the top and the keyboard"
caption_shows "$active_caption" ours-clicked
# And a click on the part of the xmessage that shows gives it the top back.
xdotool mousemove "$other_x" "$other_y" click 1
wait_for "[ \"\$(active_window)\" = $other ] && above $other $wid" other-clicked "a click on the xmessage did not activate it"
caption_shows "$inactive_caption" other-clicked
kill "$other_pid"
e2e_wait_focus "$wid" 5 || {
  main_origin
  point 20 102
  xdotool click 1
}
e2e_wait_focus "$wid" 5 || fail_with_log "$wm: Tavrik did not get the keyboard back"

# ---- Minimize and restore ----

# The clock's field, which shows another picture within a few seconds while the window paints.
clock_ticks() {
  local name=$1 clock first i
  window_geometry "$wid"
  clock="90x12+$((win_x + win_w - 100))+$((win_y + win_h - 20))"
  e2e_screenshot "$art/$name.png"
  first=$(screen_hash "$art/$name.png" "$clock")
  for ((i = 0; i < 60; i++)); do
    sleep 0.1
    e2e_screenshot "$art/$name-later.png"
    [ "$first" != "$(screen_hash "$art/$name-later.png" "$clock")" ] && return 0
  done
  fail_with_log "$wm: the clock did not tick ($name; see $art/$name-later.png)"
}

caption_shows "$active_caption" before-minimize
window_geometry "$wid"
# The window above its status bar, whose clock changes.
upper="${win_w}x$((win_h - 30))+$win_x+$win_y"
before=$(screen_hash "$art/before-minimize.png" "$upper")
xdotool mousemove $((win_x + 11)) $((win_y + 11)) click 1
wait_for "[ \$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l) -ge 2 ]" system-menu \
  "a click on the caption's icon did not open the system menu"
settled_screenshot system-menu
xdotool key n
case $wm in
  i3)
    # No iconify in i3: the request changes nothing, and the window stays as it was.
    wait_for "[ \$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l) = 1 ]" menu-gone "the system menu stayed open"
    sleep 0.5
    [ "$(wm_state "$wid")" = Normal ] || fail_with_log "i3 changed the window's state to $(wm_state "$wid")"
    ;;
  mutter)
    # A compositing manager: Iconic and hidden, the window kept mapped.
    wait_for "[ \"\$(wm_state $wid)\" = Iconic ] && net_wm_state $wid | grep -q _NET_WM_STATE_HIDDEN" \
      minimized "Minimize did not make the window iconic: $(wm_state "$wid"), $(net_wm_state "$wid")"
    ;;
  *)
    wait_for "[ \"\$(wm_state $wid)\" = Iconic ] && net_wm_state $wid | grep -q _NET_WM_STATE_HIDDEN && [ \"\$(map_state $wid)\" = IsUnMapped ]" \
      minimized "Minimize did not make the window iconic: $(wm_state "$wid"), $(net_wm_state "$wid")"
    ;;
esac
settled_screenshot minimized
# Back through the manager, as a pager or taskbar asks it (_NET_ACTIVE_WINDOW).
wmctrl -i -a "$wid"
wait_for "[ \"\$(wm_state $wid)\" = Normal ] && ! net_wm_state $wid | grep -q _NET_WM_STATE_HIDDEN && [ \"\$(map_state $wid)\" = IsViewable ]" \
  restored "activating the iconic window did not restore it: $(wm_state "$wid"), $(net_wm_state "$wid")"
e2e_wait_focus "$wid" 5 || fail_with_log "$wm: the restored window did not get the keyboard focus"
settle restored "[ \"\$now\" = '$before' ]" "now=\$(screen_hash \"\$shot\" '$upper')"
caption_shows "$active_caption" restored-caption
# Still painting, and taking typed text: the clock ticks, and what is typed into the
# Directory edit shows there and is what the edit holds.
clock_ticks restored-clock
xdotool key alt+i
type_over 'typed after the restore'
settle restored-typed "[ \"\$now\" != '$before' ]" "now=\$(screen_hash \"\$shot\" '$upper')"
[ "$(copy_edit "after the restore")" = 'typed after the restore' ] ||
  fail_with_log "$wm: the Directory edit does not hold what was typed after the restore"

# ---- The manager's close while the about box is open ----

# The main window is disabled while the about box runs: the manager's close of it (as a pager
# or wmctrl -c sends it) ends nothing, and the about box keeps the keyboard.
main_origin
point 105 157
xdotool click 1
about=$(wait_dialog "About Tavrik" "(before the manager's close)") || exit 1
e2e_client_message --root "$wid" _NET_CLOSE_WINDOW 0 2
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail_with_log "$wm: the manager's close of the main window ended the program while the about box was open"
e2e_wait_window "About Tavrik" 1 >/dev/null || fail_with_log "$wm: the about box went away at the manager's close of the main window"
e2e_wait_focus "$about" 5 || fail_with_log "$wm: the about box lost the keyboard at the manager's close of the main window"
settled_screenshot closed-while-about
xdotool key Return
e2e_wait_gone "About Tavrik" 5 || fail_with_log "$wm: Return did not reach the about box"
e2e_wait_focus "$wid" 5 || fail_with_log "$wm: the main window did not get the keyboard back from the about box"

# ---- The window manager's close ----

e2e_client_message --root "$wid" _NET_CLOSE_WINDOW 0 2
e2e_expect_exit_0 "$pid" "$wm's close (_NET_CLOSE_WINDOW)" "$E2E_TMP/tavrik.err"
echo "tavrik wm e2e ($wm): ok (screenshots in $art)"
