#!/bin/bash
# Tavrik past the sizes of its fixed buffers, on a real X server with the real desktop-menu
# store on temporary XDG folders, driven by real keys and clicks:
#   - 152 groups, a group-names text of more than 4096 bytes: the program starts without a
#     message, and Save Desktop writes every group, one of them of 200 items (a contents text
#     of more than 8192 bytes), exactly as the store gives them;
#   - two long group names typed that differ only at their end make two groups, each named
#     whole, each with the item added to it;
#   - Esc ends the program with code 0.
#   tavrik_limits_e2e.sh BUILD_DIR    (screenshots in BUILD_DIR/e2e/tavrik_limits_e2e/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
tavrik_init "${1:-}" xclip

# ---- 1. 151 personal groups and one of 200 items, made with the store ----

commands=()
for ((k = 0; k < 151; k++)); do commands+=("$(printf '[CreateGroup(Tavrik limits group number %03d,0)]' "$k")"); done
big="[CreateGroup(Big,0)]"
for ((k = 0; k < 200; k++)); do big+="[AddItem(true,Item number $k of the big group)]"; done
commands+=("$big")
progman "${commands[@]}" >"$E2E_TMP/names.txt" || exit 1
mapfile -t names <"$E2E_TMP/names.txt"
[ "${#names[@]}" = 152 ] || e2e_fail "the store lists ${#names[@]} groups"
size=$(progman_raw | wc -c)
[ "$size" -gt 4096 ] || e2e_fail "the group-names text is only $size bytes"
size=$(progman_raw --contents=Big | wc -c)
[ "$size" -gt 8192 ] || e2e_fail "the big group's contents text is only $size bytes"

# ---- 2. The start and Save Desktop ----

start_tavrik
wait_main_window
settled_screenshot start
no_message_box start-message "at the start"

work="$E2E_TMP/work"
mkdir -p "$work"
save_file="$work/limits.sav"
save_desktop_to "$save_file"
# The header line, then each group's contents text in the order of the group names, every LF
# written as CR LF.
{
  printf 'Tavrik Desktop Save File\r\n'
  for name in "${names[@]}"; do progman_raw "--contents=$name" | sed 's/$/\r/'; done
} >"$art/expected.sav"
cp "$save_file" "$art/saved.sav"
cmp "$art/expected.sav" "$art/saved.sav" ||
  e2e_fail "the save file differs from the header and the contents texts (see $art/saved.sav and $art/expected.sav)"
[ "$(grep -c '^"Item number' "$art/saved.sav")" = 200 ] || e2e_fail "the save file does not hold the 200 items"
[ "$(ls -A "$work")" = limits.sav ] || e2e_fail "the save left in its folder: $(ls -A "$work")"
echo "152 groups and a group of 200 items saved: ok"

# ---- 3. Two long group names that differ at their end ----

tree="$E2E_TMP/tree"
mkdir -p "$tree"
: >"$tree/tool.exe"
base="Development Tools and Utilities for the Accounting Department"
for year in 2024 2025; do
  search_by_keys "$(platform_path "$tree")" '*.EXE'
  settled_screenshot "searched-$year"
  point 7 111 60 10
  xdotool click 1
  type_over "$base $year"
  typed=$(copy_edit "group name $year") || exit 1
  [ "$typed" = "$base $year" ] || e2e_fail "the group combo box holds: $typed"
  point 148 50
  xdotool click 1
  wait_dialog Tavrik "after Add Files for $year" >/dev/null || exit 1
  xdotool key Return
  e2e_wait_gone Tavrik || e2e_fail "the confirmation stayed after Enter ($year)"
  e2e_wait_focus "$wid" 10 || fail_with_log "the main window did not get the keyboard focus back after the add"
  for ((i = 0; i < 100; i++)); do
    progman | grep -qxF "$base $year (Common)" && break
    sleep 0.1
  done
  no_message_box "add-message-$year" "after adding to the $year group"
done
listed=$(progman | grep -F "$base") || e2e_fail "the store lists no group of the long names"
[ "$listed" = "$base 2024 (Common)"$'\n'"$base 2025 (Common)" ] || e2e_fail "the store lists: $listed"
for year in 2024 2025; do
  contents=$(progman "--contents=$base $year") || exit 1
  mapfile -t lines <<<"$contents"
  [ "${#lines[@]}" = 2 ] && [[ "${lines[1]}" == '"tool","'*'tool.exe",'* ]] ||
    e2e_fail "the $year group holds: $contents"
done
echo "two long group names in two groups: ok"

xdotool key Escape
e2e_expect_exit_0 "$pid" "Esc" "$E2E_TMP/tavrik.err"
echo "tavrik limits e2e: ok (screenshots in $art)"
