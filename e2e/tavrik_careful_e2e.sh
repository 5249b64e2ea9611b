#!/bin/bash
# What a careful user meets, in one session on a real X server, by real keys and clicks:
#   - the found list scrolled sideways moves its text with the bar (pixels shifted exactly);
#   - a search that fills the found table says so on the status line;
#   - a program whose Linux name holds a backslash is found, launched and added by its name;
#   - after "You must select a Program Manager Group...", twice, the group list drops open and
#     Esc closes it, not the program;
#   - Alt+N in the item details reaches the Name edit;
#   - Space in restore's choice dialog changes the focused row's setting, and after the restore
#     Add Files and Launch! follow the found list (nothing selected: both greyed);
#   - Esc then ends the program with code 0.
#   tavrik_careful_e2e.sh BUILD_DIR    (screenshots in BUILD_DIR/e2e/tavrik_careful_e2e/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
tavrik_init "${1:-}" compare python3-xdg
find_face

# Names the group GROUP (Alt+G) and presses Add Files (Alt+F); sets confirm, the confirmation.
add_to_group() {
  xdotool key alt+g
  type_over "$1"
  xdotool key alt+f
  confirm=$(wait_dialog Tavrik "after Add Files to $1") || exit 1
}
# Waits for the focus to come back to the main window after a dialog or a box.
main_again() { e2e_wait_focus "$wid" 10 || fail_with_log "the main window did not get the focus back $1"; }

# ---- The folders to search ----

# Three files whose platform paths have 255 to 257 characters, each ending in its own letter.
long="$E2E_TMP/long"
mkdir -p "$long"
base=$(platform_path "$long")
pad=$((255 - ${#base} - 1 - 5))
for letter in A B C; do
  name="$(printf 'x%.0s' $(seq "$pad"))$letter.exe"
  : >"$long/$name"
  pad=$((pad + 1))
done
# More programs than the found table holds.
many="$E2E_TMP/many"
mkdir -p "$many"
(cd "$many" && for ((i = 0; i < 4005; i++)); do : >"f$i.exe"; done)
# A script whose name holds a backslash: it writes how it was started.
odd="$E2E_TMP/odd names"
mkdir -p "$odd"
printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$(pwd -P)" > "%s/launched.txt"\n' "$E2E_TMP" >"$odd/back\\slash.exe"
chmod 755 "$odd/back\\slash.exe"
write_base_menu

start_tavrik
wait_main_window
wait_screen start 'true'
zero=$found

# ---- 1. The found list scrolled sideways ----

search_by_keys "$base" '*.exe'
wait_screen long-found '[ "$found" != "$zero" ] && [ "$sel" = "$found" ]'
# Row 2's strip (rows are one text line high; every row is selected after the search).
read -r top total < <(selected_rows "$art/long-found.png")
row_h=$((total / 3))
[ "$total" = "$top" ] && [ "$row_h" -ge 8 ] || e2e_fail "the long paths show $total selected pixel rows"
strip_y=$((list_y + 2 * row_h + 1)) strip_h=$((row_h - 2))
strip() { convert "$1" -crop "$(crop_of $((list_x + $2)) "$strip_y" $((list_w - 40)) "$strip_h")" +repage "$3"; }
# The horizontal bar's right arrow, at the bottom right of the list.
arrow_x=$((cx + list_x + list_w - 8)) arrow_y=$((cy + list_y + list_h - 8))
xdotool mousemove "$arrow_x" "$arrow_y" click 1
wait_screen long-scrolled '[ "$list" != "$(rect_hash "$art/long-found.png" $list_rect)" ]'
# One step of the arrow is 8 pixels: what showed 8 pixels in now shows at the left.
strip "$art/long-found.png" 8 "$art/strip-before.png"
strip "$art/long-scrolled.png" 0 "$art/strip-after.png"
[ "$(differing "$art/strip-before.png" "$art/strip-after.png")" = 0 ] ||
  e2e_fail "one step right did not move the row's text 8 pixels left (see $art/strip-*.png)"
# 60 steps further: the row no longer shows what it showed at the start.
xdotool click --repeat 60 --delay 20 1
wait_screen long-end '[ "$list" != "$(rect_hash "$art/long-scrolled.png" $list_rect)" ]'
strip "$art/long-end.png" 0 "$art/strip-end.png"
strip "$art/long-found.png" 0 "$art/strip-start.png"
[ "$(differing "$art/strip-start.png" "$art/strip-end.png")" != 0 ] || e2e_fail "60 more steps right left the row as it was at the start"
echo "sideways scroll: ok"

# ---- 2. The full table says so ----

search_by_keys "$(platform_path "$many")" '*.exe'
# The status line's font has an em of 12 pixels.
full_text="The list is full: only the first 3999 files found are listed."
measure_status_line "$art/start.png"
settle table-full '[ "$(ink_width "$shot" "$status_crop")" -gt 200 ] && near "$(ink_width "$shot" "$status_crop")" "$full_text" 12' \
  'now=$(screen_hash "$shot" "$status_crop")'
keep_crop "$art/table-full.png" table-full-status "$status_crop"
echo "full table: ok"

# ---- 3. A backslash in a Linux name ----

search_by_keys "$(platform_path "$odd")" '*.exe'
wait_screen odd-found '[ "$found" != "$zero" ] && [ "$sel" = "$found" ]'
one=$found
xdotool key alt+l
for ((i = 0; i < 200; i++)); do
  [ -s "$E2E_TMP/launched.txt" ] && break
  sleep 0.05
done
[ "$i" -lt 200 ] || fail_with_log "Launch! did not start the program whose name holds a backslash"
mapfile -t launched <"$E2E_TMP/launched.txt"
[ "${launched[0]}" = "$odd/back\\slash.exe" ] && [ "${launched[1]}" = "$(cd "$odd" && pwd -P)" ] ||
  e2e_fail "the program started as ${launched[0]} in ${launched[1]}"
# Added to a group, its item starts the file by its real name.
group="Odd Names"
add_to_group "$group"
xdotool key Return
e2e_wait_gone Tavrik || e2e_fail "the confirmation stayed after Enter"
main_again "after the add"
wait_screen odd-added '[ "$sel" = "$zero" ]'
paths=$(group_files "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS" "$group") || exit 1
mapfile -t files <<<"$paths"
mapfile -t items < <(find "${files[2]}" -name '*.desktop')
[ "${#items[@]}" = 1 ] || e2e_fail "the group holds ${#items[@]} items"
exec=$(entry_value "${items[0]}" Exec) || e2e_fail "${items[0]} has no Exec"
[ "$exec" = "$odd/back\\slash.exe" ] || e2e_fail "the item starts $exec"
echo "backslash: ok"

# ---- 4. Esc after the group message, twice ----

search_by_keys "$(platform_path "$odd")" '*.exe'
wait_screen odd-again '[ "$sel" = "$one" ]'
# The dropped list covers Delete Group.
below="$(($(ux 50)))x$(($(uy 14)))+$((cx + $(ux 50)))+$((cy + $(uy 126)))"
closed=$(screen_hash "$art/odd-again.png" "$below")
for round in 1 2; do
  xdotool key alt+f
  wait_dialog Tavrik "after Add Files with no group (round $round)" >/dev/null || exit 1
  xdotool key Escape
  e2e_wait_gone Tavrik || e2e_fail "Esc did not close the group message (round $round)"
  settle "group-dropped-$round" '[ "$(screen_hash "$shot" "$below")" != "$closed" ]' \
    'now=$(screen_hash "$shot" "$below")'
  xdotool key Escape
  settle "group-closed-$round" '[ "$(screen_hash "$shot" "$below")" = "$closed" ]' \
    'now=$(screen_hash "$shot" "$below")'
  kill -0 "$pid" 2>/dev/null || fail_with_log "Esc ended the program (round $round)"
done
echo "group message: ok"

# ---- 5. Alt+N in the item details ----

group2="Named Items"
add_to_group "$group2"
xdotool key alt+e Return
additem=$(wait_new_window Tavrik "$confirm") || fail_with_log "no add dialog after OK with Confirm each"
e2e_wait_focus "$additem" 10 || e2e_fail "the add dialog did not get the keyboard focus"
xdotool key alt+d
wait_dialog "Tavrik Details" "after Details..." >/dev/null || exit 1
xdotool key alt+n
xdotool type --delay 15 "Named by Alt N"
settled_screenshot details-alt-n
xdotool key Return
e2e_wait_gone "Tavrik Details" || e2e_fail "the details stayed after Enter"
e2e_wait_focus "$additem" 10 || e2e_fail "the add dialog did not get the keyboard focus back"
xdotool key alt+a
e2e_wait_gone Tavrik || e2e_fail "the add dialog stayed after Alt+A"
main_again "after the add with details"
contents=$(progman "--contents=$group2") || exit 1
mapfile -t lines <<<"$contents"
[ "${#lines[@]}" = 2 ] && [[ "${lines[1]}" == '"Named by Alt N","'* ]] || e2e_fail "the contents text: $contents"
echo "details mnemonic: ok"

# ---- 6. Space in restore's choice dialog; the buttons after the restore ----

wait_screen before-restore '[ "$sel" = "$zero" ]'
buttons="$(($(ux 50) + 2))x$(($(uy 35) + 2))+$((cx + $(ux 123) - 1))+$((cy + $(uy 43) - 1))"
greyed=$(screen_hash "$art/before-restore.png" "$buttons")
save_file="$E2E_TMP/desk.sav"
printf 'Tavrik Desktop Save File\r\n"Spaced",x,0,1\r\n' >"$save_file"
open_restore_choice "$save_file"
word="104x$(uy 8)+$((ox + $(ux 196) - 1 - 104))+$((oy + $(uy 37) + 1))"
settled_screenshot choice-common
common=$(screen_hash "$art/choice-common.png" "$word")
xdotool key space
settle choice-user '[ "$(screen_hash "$shot" "$word")" != "$common" ]' 'now=$(screen_hash "$shot" "$word")'
xdotool key Tab Return
e2e_wait_gone "Choose Groups to restore" || e2e_fail "the choice dialog stayed after Restore"
main_again "after the restore"
names=$(progman) || exit 1
grep -qx "Spaced" <<<"$names" || e2e_fail "Space did not make the group personal: the store lists $names"
settle after-restore '[ "$(screen_hash "$shot" "$buttons")" = "$greyed" ]' 'now=$(screen_hash "$shot" "$buttons")'
xdotool key alt+f
sleep 0.5
no_message_box add-after-restore "on Alt+F after a restore with nothing selected"
echo "restore: ok"

xdotool key Escape
e2e_expect_exit_0 "$pid" "Esc" "$E2E_TMP/tavrik.err"
echo "tavrik careful e2e: ok (screenshots in $art)"
