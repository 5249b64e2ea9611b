#!/bin/bash
# Tavrik with file names in every script, on a real X server:
#   - the folder's name ends in é, typed into the Directory edit as a dead acute then e under a
#     US international layout (the input method composes it);
#   - the search finds programs named in Chinese, Japanese, Greek, Hebrew and Arabic, with an
#     emoji and with a combining accent, and each row of the found list shows its name as the
#     layer draws the expected visual order (the Hebrew letters one by one, last first);
#   - Add Files adds them to a group whose contents text and desktop entries keep every name
#     byte for byte.
#   tavrik_scripts_e2e.sh BUILD_DIR    (screenshots in BUILD_DIR/e2e/tavrik_scripts_e2e/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
tavrik_init "${1:-}" setxkbmap compare python3-xdg
text_probe="$build/e2e/text_probe"
[ -x "$text_probe" ] || e2e_fail "$text_probe is not built"

# The names, and each one's visual order as pieces drawn from the left.
hebrew=$'\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d'  # shalom: shin lamed vav final mem
arabic=$'\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7'  # marhaba
names=($'\xe4\xb8\xad\xe6\x96\x87\xe7\xa8\x8b\xe5\xba\x8f.exe' $'\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.exe'
  $'\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac.exe' "$hebrew.exe" "$arabic.exe"
  $'\xf0\x9f\x8e\xae.exe' $'e\xcc\x81cole.exe')
tree="$E2E_TMP/"$'\xc3\xa9'
mkdir -p "$tree"
for name in "${names[@]}"; do printf 'no program\n' >"$tree/$name"; done
count=${#names[@]}
prefix="$(platform_path "$tree")\\"
write_base_menu

start_tavrik
wait_main_window
wait_screen start 'true'
zero=$found

# The directory typed up to its last character, which comes from a dead key.
xdotool key alt+i
type_over "$(platform_path "$E2E_TMP")\\"
setxkbmap -display "$DISPLAY" us -variant intl || e2e_fail "setxkbmap failed"
xdotool key dead_acute e
setxkbmap -display "$DISPLAY" us
typed=$(copy_edit "directory") || exit 1
[ "$typed" = "$(platform_path "$tree")" ] || e2e_fail "the Directory edit holds: $typed"
xdotool key alt+m
type_over '*.EXE'
xdotool key alt+s
wait_screen found '[ "$found" != "$zero" ] && [ "$sel" = "$found" ]'
read -r top total < <(selected_rows "$art/found.png")
[ "$top" = "$total" ] && [ $((total % count)) = 0 ] || e2e_fail "the list shows $total selected pixel rows, $top from the top"
text_h=$((total / count))
echo "found: $count rows of $text_h pixels"

# Each name's row is found among the list's rows by its pixels (inside the focus rectangle's
# border): the layer's drawing of the row, with the Hebrew letters drawn apart in visual order.
w=$((list_w - 4))
expect_row() {
  local what=$1 k
  shift
  WINLAYER_DISPLAY=headless "$text_probe" "$E2E_TMP/expected.ppm" "$w" "$text_h" "$@" || e2e_fail "text_probe failed for $what"
  convert "$E2E_TMP/expected.ppm" -crop "$((w - 2))x$((text_h - 2))+1+1" +repage "$art/expected-$what.png"
  for ((k = 0; k < count; k++)); do
    convert "$art/found.png" -crop "$(crop_of $((list_x + 1)) $((list_y + text_h * k + 1)) $((w - 2)) $((text_h - 2)))" \
      +repage "$E2E_TMP/row.png"
    # Glyphs drawn apart may blend an overlapping antialiased edge one level differently.
    if [ "$(compare -metric AE -fuzz 2% "$E2E_TMP/row.png" "$art/expected-$what.png" null: 2>&1 | cut -d' ' -f1)" = 0 ]; then
      cp "$E2E_TMP/row.png" "$art/row-$what.png"
      return 0
    fi
  done
  e2e_fail "no row of the list shows $what as expected (see $art/found.png and $art/expected-$what.png)"
}
expect_row chinese "$prefix${names[0]}"
expect_row japanese "$prefix${names[1]}"
expect_row greek "$prefix${names[2]}"
expect_row hebrew "$prefix" $'\xd7\x9d' $'\xd7\x95' $'\xd7\x9c' $'\xd7\xa9' .exe
expect_row arabic "$prefix" "$arabic" .exe
expect_row emoji "$prefix${names[5]}"
expect_row combining "$prefix${names[6]}"
echo "found list: ok"

# Every entry added to a new group: the names come back byte for byte.
group="Scripts"
point 7 111 60 10
xdotool click 1
type_over "$group"
point 148 50
xdotool click 1
wait_dialog Tavrik "after Add Files" >/dev/null || exit 1
xdotool key Return
e2e_wait_gone Tavrik || e2e_fail "the confirmation stayed after Enter"
wait_screen added '[ "$sel" = "$zero" ]'
no_message_box add-message "during the add"
contents=$(progman "--contents=$group") || exit 1
printf '%s\n' "$contents" >"$art/contents.txt"
want=$(for name in "${names[@]}"; do printf '"%s","%s",,%s,0,0,0,0,0\n' "${name%.*}" "$prefix$name" "$prefix$name"; done | sort)
got=$(tail -n +2 <<<"$contents" | sort)
[ "$got" = "$want" ] || e2e_fail "the contents text's items: $got"
list=$(group_files "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS" "$group") || exit 1
mapfile -t files <<<"$list"
got=$(find "${files[2]}" -name '*.desktop' -exec sed -n 's/^Name=//p' {} + | sort)
[ "$got" = "$(for name in "${names[@]}"; do printf '%s\n' "${name%.*}"; done | sort)" ] ||
  e2e_fail "the desktop entries' names: $got"
echo "group: ok"
e2e_wait_focus "$wid" 10 || e2e_fail "the main window did not get the keyboard focus back"
xdotool key Escape
e2e_expect_exit_0 "$pid" "Esc" "$E2E_TMP/tavrik.err"
echo "tavrik scripts e2e: ok (screenshots in $art)"
