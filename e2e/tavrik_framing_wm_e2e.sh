#!/bin/bash
# Tavrik under a window manager that frames every window with a title of its own whatever the
# window asks (twm: a reparenting frame, no EWMH), on Xvfb with real input:
#   - one caption: the manager's title bar is above the window, and the window shows its client
#     area alone (the template's size, in the place the platform's frame would give it), with
#     none of its own caption, also in the about box;
#   - the window takes clicks and typed text where the screen shows its controls;
#   - iconified through the manager (WM_CHANGE_STATE) and mapped again, it paints as before;
#   - the manager's close (WM_DELETE_WINDOW) while the about box is open ends nothing; once the
#     box is closed, it ends the program with code 0.
#   tavrik_framing_wm_e2e.sh BUILD_DIR    (screenshots in BUILD_DIR/e2e/tavrik_framing_wm_e2e/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
wm=twm
tavrik_init "${1:-}" xprop xwininfo xclip "$wm"
e2e_start_wm "$wm"

active_caption=000080 inactive_caption=808080 face=C0C0C0

# Window ID shows one caption, the manager's: ID is W x H (its client area), the manager's
# frame reaches above it (its title), and the top rows of ID show the dialog's face, not a
# caption of ours. The screen is kept as NAME.png.
one_caption() {
  local id=$1 w=$2 h=$3 name=$4 x y fx fy fw fh px
  wait_for "read -r x y ww hh < <(place_of $id); [ \$ww = $w ] && [ \$hh = $h ]" "$name" \
    "window $id is $(place_of "$id" | cut -d' ' -f3,4), not its client area's $w x $h"
  read -r x y _ _ < <(place_of "$id")
  read -r fx fy fw fh < <(place_of "$(parent_of "$id")")
  [ "$fy" -lt $((y - 10)) ] || fail_with_log "twm: no title of the manager's above window $id (frame at $fx $fy)"
  settled_screenshot "$name"
  for px in $((x + w / 2)) $((x + 3)) $((x + w - 3)); do
    case $(e2e_pixel "$art/$name.png" "$px" $((y + 1))) in
      "$active_caption" | "$inactive_caption")
        fail_with_log "twm: window $id shows a caption of its own below the manager's (see $art/$name.png)"
        ;;
    esac
  done
  [ "$(e2e_pixel "$art/$name.png" $((x + w / 2)) $((y + 1)))" = "$face" ] ||
    fail_with_log "twm: the top of window $id is not the dialog's face (see $art/$name.png)"
}

# ---- One caption ----

start_tavrik
wid=$(wait_dialog "$title" "at the start") || exit 1
one_caption "$wid" "$main_w" "$main_h" start
# The client area is where the platform's frame would put it: the window as made is centred
# on the screen, so the client area's centre is the screen's, give or take the frame.
read -r cx cy _ _ < <(place_of "$wid")
mid_x=$((cx + main_w / 2)) mid_y=$((cy + main_h / 2))
[ $((mid_x - 512)) -ge -4 ] && [ $((mid_x - 512)) -le 4 ] && [ $((mid_y - 384)) -ge 0 ] && [ $((mid_y - 384)) -le 16 ] ||
  fail_with_log "twm: the client area is at $cx, $cy: not where the centred window has it"

# ---- Clicks and typed text ----

# The Directory edit (Alt+I) takes typed text, read back from it.
xdotool key alt+i
type_over 'typed under twm'
[ "$(copy_edit "under twm")" = 'typed under twm' ] || fail_with_log "twm: the Directory edit does not hold what was typed"
# A click on About (80, 150 dialog units, 50 x 14) opens the about box: clicks land where the
# screen shows the controls. The box, too, shows the manager's caption alone.
point 105 157
xdotool click 1
about=$(wait_dialog "About Tavrik" "after a click on About") || exit 1
read -r _ _ about_w about_h < <(place_of "$about")
one_caption "$about" "$about_w" "$about_h" about

# ---- The manager's close while the about box is open ----

e2e_client_message "$wid" WM_PROTOCOLS WM_DELETE_WINDOW 0
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail_with_log "twm: the manager's close of the main window ended the program while the about box was open"
e2e_wait_focus "$about" 5 || fail_with_log "twm: the about box lost the keyboard at the manager's close of the main window"
xdotool key Return
e2e_wait_gone "About Tavrik" 5 || fail_with_log "twm: Return did not reach the about box"
e2e_wait_focus "$wid" 5 || fail_with_log "twm: the main window did not get the keyboard back from the about box"

# ---- Iconified and mapped again ----

settled_screenshot before-iconify
read -r x y w h < <(place_of "$wid")
# The window above its status bar, whose clock changes.
upper="${w}x$((h - 30))+$x+$y"
before=$(screen_hash "$art/before-iconify.png" "$upper")
xdotool windowminimize "$wid"
wait_for "[ \"\$(wm_state $wid)\" = Iconic ]" iconified "the window was not iconified: $(wm_state "$wid")"
# ICCCM's way back: the window is mapped again.
xdotool windowmap "$wid"
wait_for "[ \"\$(wm_state $wid)\" = Normal ]" restored "mapping the iconic window did not restore it: $(wm_state "$wid")"
settle restored "[ \"\$now\" = '$before' ]" "now=\$(screen_hash \"\$shot\" '$upper')"

# ---- The manager's close ----

e2e_client_message "$wid" WM_PROTOCOLS WM_DELETE_WINDOW 0
e2e_expect_exit_0 "$pid" "twm's close (WM_DELETE_WINDOW)" "$E2E_TMP/tavrik.err"
echo "tavrik framing wm e2e (twm): ok (screenshots in $art)"
