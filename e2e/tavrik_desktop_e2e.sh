#!/bin/bash
# Save Desktop, Restore Desktop and the about box of Tavrik on a real X server, with the real
# desktop-menu store on temporary XDG folders, driven by real keys and clicks:
#   - three groups (personal, common, empty; items with every field set) saved through the real
#     save dialog: the file holds the header and each group's contents text, CR LF, and no more;
#   - the groups deleted, then restored from the file through the open dialog and the choice
#     dialog, whose rows say Common for each new name; a double click makes one User: every
#     group comes back in its root with every field of its items, and the menu as it was;
#   - restored again: the rows say Don't restore; one set to Common is added to (No to the
#     delete question: its items twice) or replaced (Yes: its items once);
#   - the about box shows the program's icon and the four texts of its version record;
#   - Esc ends the program with code 0.
# Each setting word of the choice dialog and each text of the about box is told by its pixels:
# the same word draws the same pixels on every row, and an ink width is compared with the text
# drawn by ImageMagick in the layer's face (Liberation Sans) at the layer's size.
#   tavrik_desktop_e2e.sh BUILD_DIR    (screenshots in BUILD_DIR/e2e/tavrik_desktop_e2e/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
icon_png="$here/../res/tavrik.png"
icon_ico="$here/../res/tavrik.ico"
tavrik_init "${1:-}" compare fc-match python3-xdg
find_face
# Two entries in each list of common folders: the store writes common groups to the first.
common_data="$E2E_TMP/common-data" common_config="$E2E_TMP/common-config"
export XDG_DATA_DIRS="$common_data:$E2E_TMP/more-data" XDG_CONFIG_DIRS="$common_config:$E2E_TMP/more-config"
choice_title="Choose Groups to restore"

# ---- Helpers ----

# Waits until the probe lists exactly the group names WANTED (one a line, common ones with
# " (Common)"): the restore's commands all carried out.
wait_names() {
  local wanted=$1 what=$2 i names=""
  for ((i = 0; i < 100; i++)); do
    names=$(progman) || exit 1
    [ "$names" = "$wanted" ] && return 0
    sleep 0.1
  done
  e2e_screenshot "$art/names-failure.png"
  fail_with_log "$what: the store lists the groups: $names (see $art/names-failure.png)"
}

# The contents text of group NAME, its lines without their LF, into the array named by ARRAY.
read_contents() {
  local -n into=$2
  progman_raw "--contents=$1" >"$E2E_TMP/contents.txt" || e2e_fail "progman_probe --contents=$1 failed"
  mapfile -t into <"$E2E_TMP/contents.txt"
}

# The group line's four fields: "name", the group's menu file, the item count, the show
# command. Sets g_name, g_menu, g_count and g_show.
split_group_line() {
  IFS=, read -r g_name g_menu g_count g_show <<<"$1"
}

# Checks the contents text of the restored group NAME against the one recorded before the save
# (the file BEFORE), its items REPEAT times over, and that the group is in ROOT (personal or
# common) and no other. The group line's name, item count and show command must be the same;
# its second field must name the restored group's own menu file, in its root (a new file: a
# group's id is never used again), and is left in g_menu. Every item line must be the same in
# all nine fields: name, command line, startup folder, icon path, x, y, icon index, hot key,
# minimized.
check_restored() {
  local name=$1 before=$2 root=$3 repeat=$4 what=$5 data config other id k r
  local -a old new
  mapfile -t old <"$before"
  read_contents "$name" new
  printf '%s\n' "${new[@]}" >"$art/contents-$what.txt"
  [ "${#new[@]}" = $((1 + (${#old[@]} - 1) * repeat)) ] ||
    e2e_fail "$what: $name has ${#new[@]} lines, wanted $((1 + (${#old[@]} - 1) * repeat)) (see $art/contents-$what.txt)"
  split_group_line "${old[0]}"
  local o_name=$g_name o_menu=$g_menu o_count=$g_count o_show=$g_show
  split_group_line "${new[0]}"
  [ "$g_name" = "$o_name" ] || e2e_fail "$what: the group line names $g_name, before $o_name"
  [ "$g_count" = $((o_count * repeat)) ] || e2e_fail "$what: $name counts $g_count items, before $o_count"
  [ "$g_show" = "$o_show" ] || e2e_fail "$what: $name's show command is $g_show, before $o_show"
  if [ "$root" = personal ]; then
    data=$XDG_DATA_HOME config=$XDG_CONFIG_HOME other=$common_data
  else
    data=$common_data config=$common_config other=$XDG_DATA_HOME
  fi
  [[ "$g_menu" =~ ^$(printf '%s' "$(platform_path "$config/menus/applications-merged/tavrik-")" | sed 's/[][\.*^$+?(){}|]/\\&/g')([a-z][0-9]+)\.menu$ ]] ||
    e2e_fail "$what: $name's group line names $g_menu, not a menu file of the $root root"
  id=${BASH_REMATCH[1]}
  [ "$g_menu" != "$o_menu" ] || e2e_fail "$what: $name's group line names the menu file of the deleted group"
  [ -f "$config/menus/applications-merged/tavrik-$id.menu" ] || e2e_fail "$what: $g_menu does not exist"
  grep -qFx "X-Tavrik-Name=$name" "$data/desktop-directories/tavrik-$id.directory" 2>/dev/null ||
    e2e_fail "$what: the $root root's tavrik-$id.directory does not name $name"
  ! grep -qlFx "X-Tavrik-Name=$name" "$other"/desktop-directories/tavrik-*.directory 2>/dev/null ||
    e2e_fail "$what: $name is in the other root too"
  for ((r = 0; r < repeat; r++)); do
    for ((k = 1; k < ${#old[@]}; k++)); do
      [ "${new[r * (${#old[@]} - 1) + k]}" = "${old[k]}" ] ||
        e2e_fail "$what: $name's item line $((r * (${#old[@]} - 1) + k)) is '${new[r * (${#old[@]} - 1) + k]}', before '${old[k]}'"
    done
  done
}

# ---- The choice dialog's rows, by their pixels ----

# The list (IDC_GROUP at 5,37, 191 x 75 units) inside its border; each row is as high as a
# line of text: the rows are found as the runs of lines with ink. A row draws the group's name
# at its left and the setting word at its right end; its focus rectangle (a dotted frame on the
# row's outer pixels) is left out of the crops.
list_x=$(($(ux 5) + 1)) list_y=$(($(uy 37) + 1))
list_w=$(($(ux 191) - 2)) list_h=$(($(uy 75) - 2))
name_w=150

# Sets row_top (the first row's top, on the screen) and row_h from SHOT: the runs of lines of
# the list that hold ink, which must be COUNT rows of the same height, the first at the top.
# The scan ends at a line without white: the list is shorter than its template when rows do
# not fill it (its height a whole number of rows), and its bottom border shows there.
measure_rows() {
  local shot=$1 count=$2 runs
  runs=$(convert "$shot" -crop "${list_w}x${list_h}+$((ox + list_x))+$((oy + list_y))" +repage txt:- |
    sed -n 's/^[0-9]*,\([0-9]*\): .* #\([0-9A-F]\{6\}\).*/\1 \2/p' |
    awk -v w="$list_w" -v h="$list_h" '$2 != "FFFFFF" { ink[$1]++ }
      END { for (y = 0; y < h && ink[y] < w; y++) if (ink[y] && !ink[y - 1]) printf "%d ", y; print "" }')
  local -a starts
  read -ra starts <<<"$runs"
  [ "${#starts[@]}" = "$count" ] || e2e_fail "the choice dialog's list shows ${#starts[@]} rows of text, not $count (see $shot)"
  row_h=$((starts[1] - starts[0]))
  local k
  for ((k = 2; k < count; k++)); do
    [ $((starts[k] - starts[k - 1])) = "$row_h" ] || e2e_fail "the choice dialog's rows are not evenly spaced: ${starts[*]} (see $shot)"
  done
  # The ink starts a few lines below each row's top (the font's internal leading).
  [ "$row_h" -ge 10 ] && [ "$row_h" -le 20 ] && [ "${starts[0]}" -lt 5 ] ||
    e2e_fail "implausible rows in the choice dialog: text at ${starts[*]} (see $shot)"
  row_top=$((oy + list_y))
}
# Crops of row K: its name and its setting word, each without the row's outer pixels.
name_crop() { echo "$((name_w - 1))x$((row_h - 2))+$((ox + list_x + 1))+$((row_top + $1 * row_h + 1))"; }
word_crop() { echo "$((list_w - name_w - 1))x$((row_h - 2))+$((ox + list_x + name_w))+$((row_top + $1 * row_h + 1))"; }
# The list drawn with its rows and no focus rectangle on the first: its first line white, and
# ink below it.
rows_without_focus() {
  [ "$(convert "$1" -crop "${list_w}x1+$((ox + list_x))+$((oy + list_y))" +repage -format '%[fx:minima.r]' info:)" = 1 ] &&
    [ "$(convert "$1" -crop "${list_w}x40+$((ox + list_x))+$((oy + list_y))" +repage -format '%[fx:minima.r]' info:)" = 0 ]
}

# Opens the save file in a new restore: Alt+R, the path typed into the open dialog's name,
# Enter; then waits for the choice dialog, moves the keyboard focus from the list to Restore
# (Tab), so that no focus rectangle is drawn on a row, and keeps the dialog as NAME.png. Sets
# word[k] and word_w[k] (the hash and ink width of row k's setting word) and name[k] (the hash
# of its name), and measures the rows.
open_choice() {
  local shot=$1
  open_restore_choice "$save_file"
  xdotool key Tab
  settled_screenshot "$shot" 'rows_without_focus "$shot"'
  measure_rows "$art/$shot.png" 3
  read_rows "$art/$shot.png"
}
# Sets word, word_w and name for the three rows on SHOT.
read_rows() {
  local k
  for k in 0 1 2; do
    word[k]=$(screen_hash "$1" "$(word_crop "$k")")
    word_w[k]=$(ink_width "$1" "$(word_crop "$k")")
    name[k]=$(screen_hash "$1" "$(name_crop "$k")")
  done
}
# A double click on row K's name; waits until its setting word has changed and keeps the
# dialog as SHOT.png. Sets word, word_w and name afresh.
double_click_row() {
  local k=$1 shot=$2 before=${word[$1]}
  xdotool mousemove $((ox + list_x + 40)) $((row_top + k * row_h + row_h / 2)) click --repeat 2 --delay 80 1
  settled_screenshot "$shot" '[ "$(screen_hash "$shot" "$(word_crop '"$k"')")" != "'"$before"'" ]'
  read_rows "$art/$shot.png"
}
# Restore ends the choice dialog: from the list (where a double click leaves the focus, and
# where Enter changes the row), Tab to Restore, then Enter.
press_restore() {
  xdotool key Tab Return
  e2e_wait_gone "$choice_title" || e2e_fail "the choice dialog stayed after Enter"
}

# ---- 1. Three groups made with the real store before Tavrik starts ----

programs="$E2E_TMP/my programs"
work="$E2E_TMP/work"
mkdir -p "$programs" "$E2E_TMP/start here" "$work"
printf '#!/bin/sh\nexit 0\n' >"$programs/Spiel starter.sh"
chmod 755 "$programs/Spiel starter.sh"
cp "$icon_ico" "$work/tavrik.ico"

personal="Meine Spiele für Kinder"
common="Büro Werkzeuge"
empty="Leere Gruppe"
groups=("$personal" "$common" "$empty")
ico=$(platform_path "$work/tavrik.ico")
starter=$(platform_path "$programs/Spiel starter.sh")
start_here=$(platform_path "$E2E_TMP/start here")
# Each item: command line | name | icon path | icon index | x | y | startup folder | hot key |
# minimized, in the order of AddItem's arguments.
items_personal=(
  "$starter --level 3 -v|Spiel für zwei|$ico|0|10|20|$start_here|1601|1"
  "C:\\bin\\sh -c exit|Würfel & Co|$ico|0|120|35|$(platform_path "$work")|0|0"
)
items_common=(
  "C:\\usr\\bin\\env LANG=C true|Rechner im Büro|$(platform_path "$work/missing.ico")|2|0|0||0|0"
  "$starter --text=100% sure|Zähler|$ico|1|300|7|$start_here|833|1"
)
# The AddItem commands of items, and their lines in the contents text: "name","command
# line",startup folder,icon path,x,y,icon index,hot key,minimized.
add_items() {
  local item f
  for item in "$@"; do
    IFS='|' read -r -a f <<<"$item"
    printf '[AddItem(%s,%s,%s,%s,%s,%s,%s,%s,%s)]' "${f[@]}"
  done
}
item_lines() {
  local item f
  for item in "$@"; do
    IFS='|' read -r -a f <<<"$item"
    printf '"%s","%s",%s,%s,%s,%s,%s,%s,%s\n' "${f[1]}" "${f[0]}" "${f[6]}" "${f[2]}" "${f[4]}" "${f[5]}" "${f[3]}" "${f[7]}" "${f[8]}"
  done
}
names=$(progman "[CreateGroup($personal,0)]$(add_items "${items_personal[@]}")" \
  "[CreateGroup($common)]$(add_items "${items_common[@]}")" "[CreateGroup($empty)]") || exit 1
[ "$names" = "$personal"$'\n'"$common (Common)"$'\n'"$empty (Common)" ] || e2e_fail "the store lists: $names"
# Each group's contents text as the store gives it: the group line, then the items as added.
for k in 0 1 2; do
  progman_raw "--contents=${groups[k]}" >"$art/contents-before-$k.txt" ||
    e2e_fail "progman_probe --contents=${groups[k]} failed"
done
for k in 0 1 2; do
  case $k in
    0) want=$(item_lines "${items_personal[@]}") ;;
    1) want=$(item_lines "${items_common[@]}") ;;
    2) want="" ;;
  esac
  read -r line <"$art/contents-before-$k.txt"
  split_group_line "$line"
  [ "$g_name" = "\"${groups[k]}\"" ] && [ "$g_count" = "$(printf '%s' "$want" | grep -c '^')" ] && [ "$g_show" = 1 ] ||
    e2e_fail "${groups[k]}'s group line before the save: $line"
  got=$(tail -n +2 "$art/contents-before-$k.txt")
  [ "$got" = "$want" ] || e2e_fail "${groups[k]}'s items before the save: $got (wanted $want)"
done

write_base_menu
menu_before=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ "$menu_before" = "$common: Rechner im Büro, Zähler"$'\n'"$empty: "$'\n'"$personal: Spiel für zwei, Würfel & Co" ] ||
  e2e_fail "the menu before Tavrik starts: $menu_before"

# ---- 2. Save Desktop through the save dialog ----

start_tavrik
wait_main_window
save_file="$work/Desktop gesichert.sav"
save_desktop_to "$save_file"
# The header line, then each group's contents text in the order of the group names, every LF
# written as CR LF; nothing else. The file was written beside its target and renamed: no
# other file is left in the folder.
{
  printf 'Tavrik Desktop Save File\r\n'
  for k in 0 1 2; do sed 's/$/\r/' "$art/contents-before-$k.txt"; done
} >"$art/expected.sav"
cp "$save_file" "$art/saved.sav"
cmp "$art/expected.sav" "$art/saved.sav" ||
  e2e_fail "the save file differs from the header and the contents texts (see $art/saved.sav and $art/expected.sav)"
[ "$(ls -A "$work")" = $'Desktop gesichert.sav\ntavrik.ico' ] || e2e_fail "the save left in its folder: $(ls -A "$work")"
echo "save desktop: ok"

# ---- 3. The groups deleted ----

names=$(progman "[DeleteGroup($personal,0)]" "[DeleteGroup($common)]" "[DeleteGroup($empty)]") || exit 1
[ -z "$names" ] || e2e_fail "after the deletes the store lists: $names"
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ -z "$menu" ] || e2e_fail "after the deletes the menu shows: $menu"

# ---- 4. Restore Desktop: every group back, the personal one as User ----

declare -a word word_w name
open_choice choice-new
common_word=${word[0]}
for k in 0 1 2; do
  [ "${word[k]}" = "$common_word" ] || e2e_fail "row $k's setting differs from row 0's for three new names (see $art/choice-new.png)"
done
near "${word_w[0]}" Common 11 || e2e_fail "the rows of new names do not say Common: ink ${word_w[0]} pixels wide (see $art/choice-new.png)"
# The rows in the file's order, each with its group's name.
for k in 0 1 2; do
  w=$(ink_width "$art/choice-new.png" "$(name_crop "$k")")
  near "$w" "${groups[k]}" 11 || e2e_fail "row $k does not show ${groups[k]}: ink $w pixels wide (see $art/choice-new.png)"
done
names_new=("${name[@]}")
double_click_row 0 choice-user
user_word=${word[0]}
near "${word_w[0]}" User 11 || e2e_fail "a double click on Common does not give User: ink ${word_w[0]} pixels wide (see $art/choice-user.png)"
[ "${word[1]}" = "$common_word" ] && [ "${word[2]}" = "$common_word" ] ||
  e2e_fail "a double click on row 0 changed another row (see $art/choice-user.png)"
[ "${name[*]}" = "${names_new[*]}" ] || e2e_fail "a double click changed a group's name (see $art/choice-user.png)"
convert "$art/choice-user.png" -crop "$frame" +repage "$art/restore-dialog.png"
press_restore
wait_names "$personal"$'\n'"$common (Common)"$'\n'"$empty (Common)" "after the restore"
e2e_wait_focus "$wid" 10 || fail_with_log "the main window did not get the keyboard focus back after the restore"
no_message_box restore-message "during the restore"
check_restored "$personal" "$art/contents-before-0.txt" personal 1 restored-0
check_restored "$common" "$art/contents-before-1.txt" common 1 restored-1
common_menu=$g_menu
check_restored "$empty" "$art/contents-before-2.txt" common 1 restored-2
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ "$menu" = "$menu_before" ] || e2e_fail "after the restore the menu shows: $menu (before the save: $menu_before)"
[ ! -e "$E2E_TMP/more-data" ] && [ ! -e "$E2E_TMP/more-config" ] ||
  e2e_fail "the restore wrote to the second entry of XDG_DATA_DIRS or XDG_CONFIG_DIRS"
echo "restore desktop: ok"

# ---- 5. Restored again: existing groups are not restored unless asked ----

# No to the question: the common group keeps its items and gets them once more.
open_choice choice-existing
skip_word=${word[0]}
for k in 0 1 2; do
  [ "${word[k]}" = "$skip_word" ] || e2e_fail "row $k's setting differs from row 0's for three existing names (see $art/choice-existing.png)"
done
[ "$skip_word" != "$common_word" ] && [ "$skip_word" != "$user_word" ] &&
  near "${word_w[0]}" "Don't restore" 11 ||
  e2e_fail "the rows of existing names do not say Don't restore: ink ${word_w[0]} pixels wide (see $art/choice-existing.png)"
[ "${name[*]}" = "${names_new[*]}" ] || e2e_fail "the same file lists other names (see $art/choice-existing.png)"
double_click_row 1 choice-existing-common
[ "${word[1]}" = "$common_word" ] || e2e_fail "a double click on Don't restore does not give Common (see $art/choice-existing-common.png)"
[ "${word[0]}" = "$skip_word" ] && [ "${word[2]}" = "$skip_word" ] ||
  e2e_fail "a double click on row 1 changed another row (see $art/choice-existing-common.png)"
for k in 0 2; do
  progman_raw "--contents=${groups[k]}" >"$art/contents-kept-$k.txt" || e2e_fail "progman_probe --contents=${groups[k]} failed"
done
press_restore
wait_dialog Tavrik "with the question whether to delete $common first" >/dev/null || exit 1
settled_screenshot question-no
xdotool key n
e2e_wait_gone Tavrik || e2e_fail "the question stayed after N (No)"
e2e_wait_focus "$wid" 10 || fail_with_log "the main window did not get the keyboard focus back after No"
for ((i = 0; i < 100; i++)); do
  read_contents "$common" now
  [ "${#now[@]}" -ge 5 ] && break
  sleep 0.1
done
wait_names "$personal"$'\n'"$common (Common)"$'\n'"$empty (Common)" "after No"
check_restored "$common" "$art/contents-before-1.txt" common 2 added-twice
[ "$g_menu" = "$common_menu" ] || e2e_fail "after No, $common is another group: $g_menu, before $common_menu"
# The other two groups were not touched: their texts are the same to the last byte.
for k in 0 2; do
  progman_raw "--contents=${groups[k]}" >"$E2E_TMP/contents.txt" || e2e_fail "progman_probe --contents=${groups[k]} failed"
  cmp -s "$E2E_TMP/contents.txt" "$art/contents-kept-$k.txt" ||
    e2e_fail "${groups[k]} changed though it was not restored: $(cat "$E2E_TMP/contents.txt")"
done
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ "$menu" = "$common: Rechner im Büro, Rechner im Büro, Zähler, Zähler"$'\n'"$empty: "$'\n'"$personal: Spiel für zwei, Würfel & Co" ] ||
  e2e_fail "after No the menu shows: $menu"
echo "restore into an existing group: ok"

# Yes to the question: the group is deleted first and made anew, with its items once.
open_choice choice-existing-again
for k in 0 1 2; do
  [ "${word[k]}" = "$skip_word" ] || e2e_fail "row $k does not say Don't restore (see $art/choice-existing-again.png)"
done
double_click_row 1 choice-existing-again-common
[ "${word[1]}" = "$common_word" ] || e2e_fail "a double click on Don't restore does not give Common (see $art/choice-existing-again-common.png)"
press_restore
wait_dialog Tavrik "with the question whether to delete $common first" >/dev/null || exit 1
settled_screenshot question-yes
xdotool key y
e2e_wait_gone Tavrik || e2e_fail "the question stayed after Y (Yes)"
e2e_wait_focus "$wid" 10 || fail_with_log "the main window did not get the keyboard focus back after Yes"
# Made anew, the group comes after the empty group, which is older now.
wait_names "$personal"$'\n'"$empty (Common)"$'\n'"$common (Common)" "after Yes"
for ((i = 0; i < 100; i++)); do
  read_contents "$common" now
  [ "${#now[@]}" -ge 3 ] && break
  sleep 0.1
done
check_restored "$common" "$art/contents-before-1.txt" common 1 replaced
[ "$g_menu" != "$common_menu" ] || e2e_fail "after Yes, $common is still the group it was: $g_menu"
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ "$menu" = "$menu_before" ] || e2e_fail "after Yes the menu shows: $menu (before the save: $menu_before)"
echo "restore over an existing group: ok"

# ---- 6. The about box ----

xdotool key alt+o
about=$(wait_dialog "About Tavrik" "after Alt+O") || exit 1
# The template has no font: its units are the system font's.
client_origin "$about" "$(sx 203)" "$(sy 64)"
settled_screenshot about
shot="$art/about.png"
convert "$shot" -crop "$frame" +repage "$art/about-box.png"
# The icon at the upper left (3,2 units) is the program's, on the dialog's grey.
[ "$(e2e_pixel "$shot" $((ox + 2)) $((oy + 2)))" = C0C0C0 ] || e2e_fail "the about box is not grey (see $shot)"
convert "$icon_png" -background '#C0C0C0' -flatten -alpha off "$art/expected-icon.png"
convert "$shot" -crop "32x32+$((ox + $(sx 3)))+$((oy + $(sy 2)))" +repage "$art/about-icon.png"
[ "$(differing "$art/about-icon.png" "$art/expected-icon.png")" = 0 ] ||
  e2e_fail "the about box's icon is not the program's (see $art/about-icon.png and $art/expected-icon.png)"
# The four texts: the values of the version record in the about font (14 pixels high: an em
# of 12.5 in Liberation Sans), not the key names that the template holds in their place.
# Each control's rectangle is taken as high as the font.
declare -a texts=("Written by the Tavrik developers" "Tavrik to Program Manager" "3.0"
  "Copyright © the Tavrik developers. Free to use and share.")
declare -a keys=(CompanyName FileDescription ProductVersion LegalCopyright)
declare -a rects=("26 15 100" "26 27 115" "151 27 17" "26 39 170")
for k in 0 1 2 3; do
  read -r rx ry rw <<<"${rects[k]}"
  w=$(ink_width "$shot" "$(sx "$rw")x16+$((ox + $(sx "$rx")))+$((oy + $(sy "$ry")))")
  near "$w" "${texts[k]}" 12.5 ||
    e2e_fail "the about box's text ${keys[k]} is not '${texts[k]}': ink $w pixels wide, wanted $(text_width "${texts[k]}" 12.5) (see $shot)"
done
xdotool key Escape
e2e_wait_gone "About Tavrik" || e2e_fail "Esc did not close the about box"
e2e_wait_focus "$wid" 10 || fail_with_log "the main window did not get the keyboard focus back after the about box"
echo "about box: ok"

# ---- 7. Esc ends the program ----

xdotool key Escape
e2e_expect_exit_0 "$pid" "Esc" "$E2E_TMP/tavrik.err"
echo "tavrik desktop e2e: ok (screenshots in $art)"
