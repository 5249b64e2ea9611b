#!/bin/bash
# Tavrik read and worked by a screen reader's interface, on a real X server with a private
# session bus and the accessibility bus: pyatspi (tavrik_a11y_check.py) finds the application,
# its dialog and every control with its role, name and states; Tab moves the focus and each
# move is heard; Start Search pressed through the Action interface runs a search (the button
# becomes Stop Search and back, the status line and the counter change, the found list's
# items carry the programs' paths); a message box's text is read and its OK pressed; View Icon
# is toggled; restore's owner-drawn choice list reads each row as drawn; Exit pressed through
# Action ends the program with code 0.
#   tavrik_a11y_e2e.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
tavrik_init "${1:-}"
# pyatspi is Debian's: its python is the system's.
atspi_python=/usr/bin/python3
"$atspi_python" -c 'import pyatspi' 2>/dev/null || e2e_fail "python3-pyatspi is not installed"
e2e_start_a11y_bus

# A desktop save file of two groups for restore's choice list.
save_file="$E2E_TMP/two.sav"
printf 'Tavrik Desktop Save File\r\n"Spaced",x,0,1\r\n"Other",y,0,1\r\n' >"$save_file"
# Two programs to find, one in a subfolder.
progs="$E2E_TMP/progs"
mkdir -p "$progs/sub"
: >"$progs/one.exe"
: >"$progs/sub/two.exe"

start_tavrik
wait_main_window
"$atspi_python" "$here/tavrik_a11y_check.py" "$title" "$(platform_path "$progs")" "$(platform_path "$save_file")" \
  >"$art/check.log" 2>&1 ||
  { cat "$art/check.log" >&2; e2e_screenshot "$art/failed.png"; fail_with_log "the accessibility check failed"; }
cat "$art/check.log"
e2e_expect_exit_0 "$pid" "Exit pressed through Action" "$E2E_TMP/tavrik.err"
[ -s "$E2E_TMP/tavrik.err" ] && { cat "$E2E_TMP/tavrik.err" >&2; e2e_fail "the program wrote to its standard error"; }
echo "PASS: tavrik_a11y_e2e"
