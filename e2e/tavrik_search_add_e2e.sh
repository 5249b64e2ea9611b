#!/bin/bash
# Tavrik's search, Launch! and Add Files on a real X server with the real desktop-menu store on
# temporary XDG folders, driven by real keys and clicks:
#   - a search typed with the keyboard alone finds every program of a tree (a file with a .exe
#     name that is no program too, no .txt file); the counters, and in the icon view each row's
#     own icon, say so by their pixels; a double click selects none, then all, then none again,
#     and clicking the rows one by one counts them;
#   - Launch! starts the one program found, in its own folder, and exactly the one found under
#     "Program Files" when a program "Program" stands beside that folder;
#   - Add Files adds every entry found to a new group at once: the desktop menu, the probe's
#     group names and contents text, and desktop-file-validate all agree;
#   - with Confirm each, one entry goes through the add dialog and its Details, where all nine
#     properties are typed: the item's desktop entry and the contents text give back each;
#   - Esc ends the program with code 0.
#   tavrik_search_add_e2e.sh BUILD_DIR    (screenshots in BUILD_DIR/e2e/tavrik_search_add_e2e/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
stubs=/usr/share/nsis/Stubs
tavrik_init "${1:-}" xclip compare wrestool icotool desktop-file-validate python3-xdg
[ -d "$stubs" ] || e2e_fail "nsis is not installed ($stubs is missing)"
# The names typed below hold an u with diaeresis: a key of its own, as on a German keyboard.
e2e_bind_keysyms udiaeresis || e2e_fail "cannot bind udiaeresis to a key"

# ---- Helpers ----

# Row K's icon box in the icon view (the 32 x 32 pixels at the row's left) kept as FILE.
icon_box() { convert "$1" -crop "$(crop_of "$list_x" $((list_y + 32 * $2)) 32 32)" +repage "$3"; }

# desktop-file-validate on FILE: exit code 0 and no error or warning.
validate() {
  local out
  out=$(desktop-file-validate "$1" 2>&1) || e2e_fail "desktop-file-validate rejects $1: $out"
  ! grep -qE ': (error|warning): ' <<<"$out" || e2e_fail "desktop-file-validate on $1: $out"
}

# ---- The tree to search: NSIS stubs as programs, each with its icon recoloured ----

tree="$E2E_TMP/programs"
mkdir -p "$tree/sub/deeper"
# Each copy's icon palette is rotated by its own step, so that every program shows an icon of
# its own and each row of the icon view tells which file it is.
declare -A stub_of=(
  [Install.EXE]=lzma-amd64-unicode [Setup.exe]=zlib-x86-ansi
  [sub/bzip2.exe]=bzip2-x86-unicode [sub/deeper/Tiny.Exe]=lzma_solid-x86-ansi
)
declare -A step_of=([Install.EXE]=1 [Setup.exe]=3 [sub/bzip2.exe]=5 [sub/deeper/Tiny.Exe]=7)
programs=(Install.EXE Setup.exe sub/bzip2.exe sub/deeper/Tiny.Exe)
for name in "${programs[@]}"; do
  src="$stubs/${stub_of[$name]}"
  [ -f "$src" ] || e2e_fail "$src is missing"
  recoloured_copy "$src" "$tree/$name" "${step_of[$name]}"
  # The icon as icoutils reads it from the copy, on the selection's colour: what its row shows.
  key=${name//\//-}
  wrestool -x --type=group_icon "$tree/$name" >"$E2E_TMP/$key.ico" 2>/dev/null &&
    icotool -x -o "$E2E_TMP/$key-icon.png" "$E2E_TMP/$key.ico" 2>/dev/null ||
    e2e_fail "icoutils cannot read the icon of $name"
  convert "$E2E_TMP/$key-icon.png" -background "#$navy" -flatten "$art/expected-icon-$key.png"
done
for a in "${programs[@]}"; do
  for b in "${programs[@]}"; do
    [[ "$a" < "$b" ]] || continue
    [ "$(differing "$art/expected-icon-${a//\//-}.png" "$art/expected-icon-${b//\//-}.png")" != 0 ] ||
      e2e_fail "$a and $b have the same icon"
  done
done
# A file that is no program, with a program's name, and one that the mask does not take.
printf 'This is no program.\n' >"$tree/notaprogram.exe"
printf 'Not matched by *.EXE.\n' >"$tree/readme.txt"
printf 'Neither.\n' >"$tree/sub/notes.txt"
found_files=("${programs[@]}" notaprogram.exe)
count=${#found_files[@]}
convert -size 32x32 "xc:#$navy" "$E2E_TMP/no-icon.png"

# The one program of the launch test: it writes its working directory into its folder.
launch_dir="$E2E_TMP/launch here"
mkdir -p "$launch_dir"
printf '#!/bin/sh\npwd > started.txt\n' >"$launch_dir/start.sh"
chmod 755 "$launch_dir/start.sh"
printf 'no script\n' >"$launch_dir/notes.txt"
# A program found under "Program Files" beside a program "Program": Launch! starts the one found.
pf_dir="$E2E_TMP/pf"
mkdir -p "$pf_dir/Program Files/App"
for file in "Program" "Program Files/App/app.exe"; do
  printf '#!/bin/sh\nprintf "%%s" "$0" > "%s/started.txt"\n' "$pf_dir" >"$pf_dir/$file"
  chmod 755 "$pf_dir/$file"
done

write_base_menu

# ---- 1. A search with the keyboard alone ----

start_tavrik
wait_main_window
wait_screen start 'true'
zero=$found
[ "$sel" = "$zero" ] || e2e_fail "at the start the two counters differ (see $art/start.png)"
read -r top total < <(selected_rows "$art/start.png")
[ "$total" = 0 ] || e2e_fail "the empty list shows selected rows (see $art/start.png)"

search_by_keys "$(platform_path "$tree")" '*.EXE'
wait_screen found-text '[ "$found" != "$zero" ] && [ "$sel" = "$found" ]'
keep_crop "$art/found-text.png" found-text-list "$(crop_of $list_rect)"
all=$found
# Everything found is selected: the rows, one text line high each, hold the selection's colour.
read -r top total < <(selected_rows "$art/found-text.png")
[ "$top" = "$total" ] && [ $((total % count)) = 0 ] || e2e_fail "the text view shows $total selected pixel rows, $top of them from the top"
text_h=$((total / count))
[ "$text_h" -ge 8 ] && [ "$text_h" -lt 32 ] || e2e_fail "the text view's rows are $text_h pixels high"

# The icon view (Alt+N ticks View Icon): rows 32 pixels high, each with its program's icon.
xdotool key alt+n
wait_screen found-icons '[ "$list" != "$(rect_hash "$art/found-text.png" $list_rect)" ]'
keep_crop "$art/found-icons.png" found-icons-list "$(crop_of $list_rect)"
[ "$found" = "$all" ] && [ "$sel" = "$all" ] || e2e_fail "the icon view changed the counters"
read -r top total < <(selected_rows "$art/found-icons.png")
[ "$top" = $((32 * count)) ] && [ "$total" = "$top" ] ||
  e2e_fail "the icon view shows $total selected pixel rows, $top from the top, for $count rows of 32"
row_file=()
for ((k = 0; k < count; k++)); do
  icon_box "$art/found-icons.png" "$k" "$art/row-$k-icon.png"
  row_file[k]=""
  if [ "$(differing "$art/row-$k-icon.png" "$E2E_TMP/no-icon.png")" = 0 ]; then
    row_file[k]=notaprogram.exe
  else
    for name in "${programs[@]}"; do
      [ "$(differing "$art/row-$k-icon.png" "$art/expected-icon-${name//\//-}.png")" = 0 ] && row_file[k]=$name
    done
  fi
  [ -n "${row_file[k]}" ] || e2e_fail "row $k shows an icon of none of the programs (see $art/row-$k-icon.png)"
done
listed=$(printf '%s\n' "${row_file[@]}" | sort)
[ "$listed" = "$(printf '%s\n' "${found_files[@]}" | sort)" ] ||
  e2e_fail "the rows show the icons of: $(echo ${row_file[*]})"
echo "rows by their icons: ${row_file[*]}"

# The rows counted by clicks: a double click selects none, then each click on a row selects
# one more, and only after the last row do both counters show the same number.
point 264 81
xdotool click --repeat 2 --delay 80 1
wait_screen select-none '[ "$sel" = "$zero" ]'
read -r top total < <(selected_rows "$art/select-none.png")
[ "$total" = 0 ] || e2e_fail "a double click left selected rows (see $art/select-none.png)"
[ "$found" = "$all" ] || e2e_fail "select none changed the found count"
# Double clicked again, the list selects every row; a third time, none again.
xdotool click --repeat 2 --delay 80 1
wait_screen select-all '[ "$sel" = "$all" ]'
read -r top total < <(selected_rows "$art/select-all.png")
[ "$top" = $((32 * count)) ] && [ "$total" = "$top" ] ||
  e2e_fail "a double click selected $total pixel rows, $top from the top (see $art/select-all.png)"
xdotool click --repeat 2 --delay 80 1
wait_screen select-none-again '[ "$sel" = "$zero" ]'
read -r top total < <(selected_rows "$art/select-none-again.png")
[ "$total" = 0 ] || e2e_fail "a third double click left selected rows (see $art/select-none-again.png)"
declare -A seen=([$zero]=none)
previous=$zero
for ((k = 0; k < count; k++)); do
  xdotool mousemove $((cx + list_x + 120)) $((cy + list_y + 32 * k + 16)) click 1
  wait_screen "click-row-$k" '[ "$sel" != "$previous" ]'
  [ -z "${seen[$sel]:-}" ] || e2e_fail "after clicking row $k the selected count shows a number it showed before"
  seen[$sel]=$k
  previous=$sel
  if [ "$k" -lt $((count - 1)) ]; then
    [ "$sel" != "$all" ] || e2e_fail "$((k + 1)) rows selected, and the counters already agree"
  else
    [ "$sel" = "$all" ] || e2e_fail "all $count rows selected, and the counters disagree (see $art/click-row-$k.png)"
  fi
done
read -r top total < <(selected_rows "$art/click-row-$((count - 1)).png")
[ "$top" = $((32 * count)) ] && [ "$total" = "$top" ] || e2e_fail "after the clicks $total pixel rows are selected"

# Back to the text view: the list as it was first drawn.
xdotool key alt+n
wait_screen text-again '[ "$list" = "$(rect_hash "$art/found-text.png" $list_rect)" ]'
echo "search: ok ($count found)"

# ---- 2. Launch! starts the one program found, in its folder ----

search_by_keys "$(platform_path "$launch_dir")" '*.SH'
wait_screen found-script '[ "$found" != "$zero" ] && [ "$found" != "$all" ] && [ "$sel" = "$found" ]'
one=$found
[ ! -e "$launch_dir/started.txt" ] || e2e_fail "the script ran before Launch!"
xdotool key alt+l
expected_dir=$(cd "$launch_dir" && pwd -P)
for ((i = 0; i < 200; i++)); do
  [ "$(cat "$launch_dir/started.txt" 2>/dev/null)" = "$expected_dir" ] && break
  sleep 0.05
done
if [ "$i" -ge 200 ]; then
  [ -e "$E2E_TMP/cwd/started.txt" ] && fail_with_log "Launch! started the script in Tavrik's own folder"
  fail_with_log "Launch! did not start the script in its folder (started.txt: $(cat "$launch_dir/started.txt" 2>/dev/null))"
fi
# The one program found under "Program Files" is started, not "Program" beside that folder.
search_by_keys "$(platform_path "$pf_dir")" '*.EXE'
wait_screen found-program-files '[ "$found" = "$one" ] && [ "$sel" = "$found" ]'
xdotool key alt+l
for ((i = 0; i < 200; i++)); do
  [ -s "$pf_dir/started.txt" ] && break
  sleep 0.05
done
started=$(cat "$pf_dir/started.txt" 2>/dev/null)
[ "$started" = "$pf_dir/Program Files/App/app.exe" ] ||
  fail_with_log "Launch! of Program Files\\App\\app.exe started: ${started:-nothing}"
no_message_box launch-program-files-message "after Launch! of app.exe"
echo "launch: ok"

# ---- 3. Every entry found added to a new group at once ----

group="Spiele für Tests"
search_by_keys "$(platform_path "$tree")" '*.EXE'
wait_screen found-again '[ "$found" = "$all" ] && [ "$sel" = "$all" ]'
point 7 111 60 10
xdotool click 1
type_over "$group"
typed=$(copy_edit "group name") || exit 1
[ "$typed" = "$group" ] || e2e_fail "the group combo box holds: $typed"
point 148 50
xdotool click 1
confirm=$(wait_dialog Tavrik "after Add Files") || exit 1
settled_screenshot confirm-add
xdotool key Return
e2e_wait_gone Tavrik || e2e_fail "the confirmation stayed after Enter"
# Each entry added is deselected: the selected count is back at 0 when the run is done.
wait_screen added-at-once '[ "$sel" = "$zero" ] && [ "$found" = "$all" ]'
no_message_box add-message "during the add"

names=$(progman) || exit 1
[ "$names" = "$group (Common)" ] || e2e_fail "the store lists the groups: $names"
contents=$(progman "--contents=$group") || exit 1
printf '%s\n' "$contents" >"$art/contents-at-once.txt"
mapfile -t lines <<<"$contents"
[[ "${lines[0]}" == "\"$group\","*",$count,1" ]] || e2e_fail "the group line: ${lines[0]}"
[ "${#lines[@]}" = $((count + 1)) ] || e2e_fail "the contents text has ${#lines[@]} lines: $contents"
# One line per entry, in the order of the list's rows: the name from the file name, the
# command line, no startup directory, the program as its icon file, and the defaults.
for ((k = 0; k < count; k++)); do
  file=${row_file[k]}
  cmd=$(platform_path "$tree/$file")
  base=$(basename "$file")
  want="\"${base%.*}\",\"$cmd\",,$cmd,0,0,0,0,0"
  [ "${lines[k + 1]}" = "$want" ] || e2e_fail "item $k: ${lines[k + 1]} (wanted $want)"
done

list=$(group_files "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS" "$group") || exit 1
mapfile -t files <<<"$list"
validate "${files[0]}"
mapfile -t items < <(find "${files[2]}" -name '*.desktop' | sort)
[ "${#items[@]}" = "$count" ] || e2e_fail "the group's folder holds ${#items[@]} items: ${items[*]}"
for item in "${items[@]}"; do
  validate "$item"
  cmd=$(entry_value "$item" X-Tavrik-CmdLine) || e2e_fail "$item has no X-Tavrik-CmdLine"
  file=${cmd#"$(platform_path "$tree")\\"}
  file=${file//\\//}
  [ -f "$tree/$file" ] || e2e_fail "$item: the command line $cmd names no file of the tree"
  exec=$(entry_value "$item" Exec) || e2e_fail "$item has no Exec"
  [ "$exec" = "$tree/$file" ] || e2e_fail "$item: Exec gives $exec"
  # The programs' icons are in the menu too; the file that is no program has none.
  if icon=$(entry_value "$item" Icon); then
    [ "$file" != notaprogram.exe ] || e2e_fail "$item: an icon for a file that is no program"
    [ -f "$icon" ] || e2e_fail "$item: the icon $icon is missing"
    convert "$icon" -background "#$navy" -flatten "$E2E_TMP/menu-icon.png"
    [ "$(differing "$E2E_TMP/menu-icon.png" "$art/expected-icon-${file//\//-}.png")" = 0 ] ||
      e2e_fail "$item: the icon $icon is not the program's"
  else
    [ "$file" = notaprogram.exe ] || e2e_fail "$item: no icon for $file"
  fi
done
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ "$menu" = "$group: Install, Setup, Tiny, bzip2, notaprogram" ] || e2e_fail "the menu shows: $menu"
echo "add at once: ok"

# ---- 4. One entry through Confirm each and Details ----

group2="Einzeln geprüft"
xdotool key alt+s
wait_screen found-third '[ "$found" = "$all" ] && [ "$sel" = "$all" ]'
xdotool mousemove $((cx + list_x + 120)) $((cy + list_y + text_h / 2)) click --repeat 2 --delay 80 1
wait_screen select-none-details '[ "$sel" = "$zero" ]'
for ((k = 0; k < count; k++)); do [ "${row_file[k]}" = Setup.exe ] && chosen=$k; done
xdotool mousemove $((cx + list_x + 120)) $((cy + list_y + text_h * chosen + text_h / 2)) click 1
wait_screen select-one '[ "$sel" = "$one" ]'
point 7 111 60 10
xdotool click 1
type_over "$group2"
point 148 50
xdotool click 1
confirm=$(wait_dialog Tavrik "after Add Files") || exit 1
client_origin "$confirm" "$(ux 160)" "$(uy 77)"
# Alt+E ticks Confirm each: its box (the left of the check box's rectangle) changes.
settled_screenshot confirm-each-before
check_box="16x$(uy 10)+$((ox + $(ux 50)))+$((oy + $(uy 36)))"
unticked=$(screen_hash "$art/confirm-each-before.png" "$check_box")
xdotool key alt+e
for ((i = 0; i < 100; i++)); do
  e2e_screenshot "$art/confirm-each.png"
  [ "$(screen_hash "$art/confirm-each.png" "$check_box")" != "$unticked" ] && break
  sleep 0.05
done
[ "$i" -lt 100 ] || e2e_fail "Alt+E did not tick Confirm each (see $art/confirm-each.png)"
settled_screenshot confirm-each
xdotool key Return
additem=$(wait_new_window Tavrik "$confirm") || fail_with_log "no add dialog after OK with Confirm each"
e2e_wait_focus "$additem" 10 || e2e_fail "the add dialog did not get the keyboard focus"
client_origin "$additem" "$(ux 248)" "$(uy 88)"
settled_screenshot add-item
# The application field shows the chosen entry's command line.
point_in 9 18 100 6
xdotool click 1
shown=$(copy_edit "application") || exit 1
[ "$shown" = "$(platform_path "$tree/Setup.exe")" ] || e2e_fail "the add dialog shows the application $shown"

xdotool key alt+d
details=$(wait_dialog "Tavrik Details" "after Details...") || exit 1
settled_screenshot details-before
d_cmd="$(platform_path "$tree/Setup.exe") /S"
d_name="Setup für alle Tests"
d_icon=$(platform_path "$tree/sub/bzip2.exe")
d_index=1 d_x=10 d_y=20
d_dir=$(platform_path "$tree/sub")
d_hotkey=1601
# Focus starts on the command line; Tab goes through the fields in the template's order.
type_over "$d_cmd"
for value in "$d_name" "$d_icon" "$d_index" "$d_x" "$d_y" "$d_dir" "$d_hotkey"; do
  xdotool key Tab
  type_over "$value"
done
xdotool key Tab space
settled_screenshot details-typed
xdotool key Return
e2e_wait_gone "Tavrik Details" || e2e_fail "the details stayed after Enter"
e2e_wait_focus "$additem" 10 || e2e_fail "the add dialog did not get the keyboard focus back"
point_in 9 18 100 6
xdotool click 1
shown=$(copy_edit "application after details") || exit 1
[ "$shown" = "$d_cmd" ] || e2e_fail "after Details the add dialog shows the application $shown"
settled_screenshot add-item-after-details
point_in 28 75
xdotool click 1
e2e_wait_gone Tavrik || e2e_fail "the add dialog stayed after Add"
wait_screen added-one '[ "$sel" = "$zero" ] && [ "$found" = "$all" ]'

names=$(progman) || exit 1
[ "$names" = "$group (Common)"$'\n'"$group2 (Common)" ] || e2e_fail "the store lists the groups: $names"
contents=$(progman "--contents=$group2") || exit 1
printf '%s\n' "$contents" >"$art/contents-details.txt"
mapfile -t lines <<<"$contents"
[ "${#lines[@]}" = 2 ] && [[ "${lines[0]}" == "\"$group2\","*",1,1" ]] || e2e_fail "the contents text: $contents"
want="\"$d_name\",\"$d_cmd\",$d_dir,$d_icon,$d_x,$d_y,$d_index,$d_hotkey,1"
[ "${lines[1]}" = "$want" ] || e2e_fail "the item: ${lines[1]} (wanted $want)"

list=$(group_files "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS" "$group2") || exit 1
mapfile -t files <<<"$list"
validate "${files[0]}"
mapfile -t items < <(find "${files[2]}" -name '*.desktop')
[ "${#items[@]}" = 1 ] || e2e_fail "the group's folder holds ${#items[@]} items"
item=${items[0]}
validate "$item"
declare -A typed_values=(
  [Name]=$d_name [X-Tavrik-CmdLine]=$d_cmd [X-Tavrik-IconPath]=$d_icon [X-Tavrik-IconIndex]=$d_index
  [X-Tavrik-X]=$d_x [X-Tavrik-Y]=$d_y [X-Tavrik-StartDir]=$d_dir [X-Tavrik-HotKey]=$d_hotkey
  [X-Tavrik-Minimized]=1 [Path]=$tree/sub [Exec]="$tree/Setup.exe"$'\n'/S
)
for key in "${!typed_values[@]}"; do
  value=$(entry_value "$item" "$key") || e2e_fail "$item has no $key"
  [ "$value" = "${typed_values[$key]}" ] || e2e_fail "$item: $key is '$value', typed '${typed_values[$key]}'"
done
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ "$menu" = "$group2: $d_name"$'\n'"$group: Install, Setup, Tiny, bzip2, notaprogram" ] || e2e_fail "the menu shows: $menu"
echo "add with details: ok"

# ---- 5. Esc ends the program ----

e2e_wait_focus "$wid" 10 || e2e_fail "the main window did not get the keyboard focus back"
xdotool key Escape
e2e_expect_exit_0 "$pid" "Esc" "$E2E_TMP/tavrik.err"
echo "tavrik search and add e2e: ok (screenshots in $art)"
