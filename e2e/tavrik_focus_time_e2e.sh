#!/bin/bash
# Tavrik's requests for the keyboard focus carry the time of the key or click that caused
# them, on Xvfb with no window manager, driven by real input:
#   - a message box closed by a key that Tavrik reads only after another program has taken
#     the focus (Tavrik stopped meanwhile) gives the main window no focus: the other program
#     keeps the keyboard;
#   - a click on the main window then gives it the keyboard back.
#   tavrik_focus_time_e2e.sh BUILD_DIR    (screenshots in BUILD_DIR/e2e/tavrik_focus_time_e2e/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
tavrik_init "${1:-}" xmessage

start_tavrik
wait_main_window
e2e_spawn xmessage -title "Another program" -geometry 200x80-0-0 "another program" 2>/dev/null
other=$(e2e_wait_window "Another program" 10) || fail_with_log "no xmessage window"
xdotool windowfocus --sync "$wid"

# A message box over the main window, with the keyboard.
xdotool key alt+i
type_over 'C:\no such directory'
xdotool key alt+s
wait_dialog Tavrik "for the message box" >/dev/null || exit 1

# Its Return is pressed while Tavrik is stopped; the xmessage takes the focus after it.
kill -STOP "$pid"
xdotool key Return
xdotool windowfocus "$other"
e2e_wait_focus "$other" 5 || { kill -CONT "$pid"; fail_with_log "the xmessage did not get the keyboard focus"; }
kill -CONT "$pid"
e2e_wait_gone Tavrik 10 || fail_with_log "Return did not reach the message box"
# Tavrik has closed the box and gone back to its main window: the focus stays where it is.
for ((i = 0; i < 20; i++)); do
  [ "$(xdotool getwindowfocus)" = "$other" ] ||
    fail_with_log "Tavrik took the keyboard from the xmessage after closing its message box"
  sleep 0.05
done
settled_screenshot after-box

# A click on a label of ours ("Program Manager Group", at 7, 99) takes the keyboard back.
main_origin
point 20 102
xdotool click 1
e2e_wait_focus "$wid" 5 || fail_with_log "a click on Tavrik did not give it the keyboard"
settled_screenshot ours-clicked
echo "tavrik focus time e2e: ok (screenshots in $art)"
