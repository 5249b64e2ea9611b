#!/bin/bash
# Tavrik's search over whole drives, stopped while it runs, on a real X server with the real
# desktop-menu store, driven by real clicks. Tavrik runs in a mount namespace of its own with
# two small file systems mounted from images, which the layer shows as two more drives: a short
# one holding the three files that the mask takes, and a long one of many folders and no such
# file, which sorts before it. C: and the two are selected in the drive list by clicks (the
# directory edit is disabled then) and Start Search is clicked; the search takes the drives
# from the last to the first, so the short drive is done (and deselected) when the long one
# starts. Start Search, pressed again (Stop Search) while the long drive is searched:
#   - the status line said "Searching..." and the button "Stop Search" while it ran; "Ready..."
#     and "Start Search" are back once it has stopped;
#   - the found list holds what was found so far, all selected: the short drive's three files,
#     as Add Files then tells through the store's contents text;
#   - C:, not searched, stays selected; the two searched drives do not;
#   - Esc ends the program with code 0.
# Mounting needs root and loop devices: where there are none, the script is skipped (code 77).
#   tavrik_drives_e2e.sh BUILD_DIR    (screenshots in BUILD_DIR/e2e/tavrik_drives_e2e/)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
tavrik_init "${1:-}" xclip fc-match mke2fs unshare nsenter mount
find_face
drives_probe="$build/e2e/drives_probe"
[ -x "$drives_probe" ] || e2e_fail "$drives_probe is not built"

skip() {
  echo "SKIP: $*"
  exit 77
}

# ---- The two file systems ----

[ "$(id -u)" = 0 ] || skip "mounting the test drives needs root"
short_src="$E2E_TMP/short-src" long_src="$E2E_TMP/long-src"
mkdir -p "$short_src/sub" "$long_src"
printf 'one\n' >"$short_src/one.tvk"
printf 'two\n' >"$short_src/two.tvk"
printf 'three\n' >"$short_src/sub/three.tvk"
printf 'not taken by the mask\n' >"$short_src/notes.txt"
: >"$short_src/short.mark"
mke2fs -q -F -t ext2 -d "$short_src" "$E2E_TMP/short.img" 1M >/dev/null 2>&1 || e2e_fail "mke2fs failed for the short drive"
# The long drive: folders enough that its walk lasts seconds. They are made on a file system
# in memory, mounted in a namespace of its own that takes them away with it: made and removed
# on a disk they would cost seconds more.
unshare -m --propagation private bash -c 'mount -t tmpfs tavrik-e2e "$1" && cd "$1" && : >long.mark &&
  mkdir -p d{00..49}/e{000..999} && mke2fs -q -F -t ext2 -b 1024 -N 52000 -d "$1" "$2" 64M' \
  bash "$long_src" "$E2E_TMP/long.img" >"$E2E_TMP/mkfs.err" 2>&1 ||
  skip "cannot make the long drive's image on a file system in memory: $(cat "$E2E_TMP/mkfs.err")"
rm -rf "$short_src" "$long_src"
# Mount points that sort in this order: the long drive gets the earlier letter.
mkdir -p "$E2E_TMP/drive-a-long" "$E2E_TMP/drive-b-short"
cat >"$E2E_TMP/with-drives.sh" <<'SH'
#!/bin/sh
# Mounts the two images read-only, each over its folder below $1, then runs the command given.
mount -o loop,ro "$1/long.img" "$1/drive-a-long" && mount -o loop,ro "$1/short.img" "$1/drive-b-short" || exit 97
shift
exec "$@"
SH
chmod 755 "$E2E_TMP/with-drives.sh"
unshare -m --propagation private "$E2E_TMP/with-drives.sh" "$E2E_TMP" true 2>"$E2E_TMP/mount.err" ||
  skip "cannot mount the test drives in a mount namespace: $(cat "$E2E_TMP/mount.err")"

# ---- The reference: a directory search that finds three files ----

mkdir -p "$E2E_TMP/three"
printf 'a\n' >"$E2E_TMP/three/a.tvk"
printf 'b\n' >"$E2E_TMP/three/b.tvk"
printf 'c\n' >"$E2E_TMP/three/c.tvk"

start_tavrik unshare -m --propagation private "$E2E_TMP/with-drives.sh" "$E2E_TMP"
wait_main_window
# The drives the layer gives inside the program's mount namespace, in the drive list's order.
mapfile -t drive_lines < <(nsenter -t "$pid" -m -- env WINLAYER_DISPLAY=headless "$drives_probe" long.mark short.mark) ||
  e2e_fail "drives_probe failed"
printf '%s\n' "${drive_lines[@]}" >"$art/drives.txt"
c_row="" long_row="" short_row=""
for ((k = 0; k < ${#drive_lines[@]}; k++)); do
  case ${drive_lines[k]} in
    C:) c_row=$k ;;
    *" long.mark") long_row=$k ;;
    *" short.mark") short_row=$k short_letter=${drive_lines[k]%%:*} ;;
  esac
done
[ "$c_row" = 0 ] && [ -n "$long_row" ] && [ -n "$short_row" ] && [ "$long_row" -lt "$short_row" ] ||
  e2e_fail "the drives are not as mounted: $(echo ${drive_lines[*]})"
echo "drives: ${drive_lines[*]}"

# ---- Helpers ----

# The drive list's rows (inside its border, one font height each: row_h, measured once a row
# is selected), the inside of Start Search's bevel and focus rectangle, and its texts.
drive_x=$(($(ux 83) + 1)) drive_y=$(($(uy 43) + 1)) drive_w=$(($(ux 30) - 2))
row_h=13
drive_rect() { echo "$drive_x $((drive_y + row_h * $1)) $drive_w $row_h"; }
click_drive() { xdotool mousemove $((cx + drive_x + drive_w / 2)) $((cy + drive_y + row_h * $1 + row_h / 2)) click 1; }
# Row K of the drive list on SHOT: "on" when every line of the row holds the selection's
# colour, "off" when none does, else "partly" (a row being drawn).
drive_state() {
  local top total
  read -r top total < <(selected_rows "$1" "$(drive_rect "$2")")
  case $total in
    "$row_h") echo on ;;
    0) echo off ;;
    *) echo partly ;;
  esac
}
# Fails unless row K is in STATE on SHOT, saying WHAT.
expect_drive() {
  [ "$(drive_state "$1" "$2")" = "$3" ] || e2e_fail "$4: row $2 of the drive list is $(drive_state "$1" "$2"), not $3 (see $1)"
}
button_crop=$(crop_of $(($(ux 15) + 5)) $(($(uy 68) + 5)) $(($(ux 50) - 10)) $(($(uy 14) - 10)))
searching_text="Searching... Press 'Stop Search' to stop the search."
# The inside of the directory edit, and how many of its pixels are darker than 40 % grey (its
# text while it is enabled; a disabled edit draws it in the grey of 50 %).
directory_crop=$(crop_of $(($(ux 6) + 3)) $(($(uy 17) + 3)) $(($(ux 115) - 6)) $(($(uy 12) - 6)))
dark_pixels() {
  convert "$1" -crop "$directory_crop" +repage -colorspace Gray -threshold 40% -negate -format '%[fx:round(mean*w*h)]' info:
}

# ---- 1. A directory search: the pictures of three found and of the idle window ----

wait_screen start 'true'
zero=$found
measure_status_line "$art/start.png"
search_by_keys "$(platform_path "$E2E_TMP/three")" '*.TVK'
wait_screen three-found '[ "$found" != "$zero" ] && [ "$sel" = "$found" ]'
three=$found
# The pointer on the dialog's surface, between the group label and the found list.
point 150 95
settled_screenshot idle
ready=$(screen_hash "$art/idle.png" "$status_crop")
w=$(ink_width "$art/idle.png" "$status_crop")
near "$w" "Ready..." 12.5 || e2e_fail "after a search the status line does not say Ready...: ink $w pixels wide (see $art/idle.png)"
start_button=$(screen_hash "$art/idle.png" "$button_crop")
w=$(ink_width "$art/idle.png" "$button_crop")
near "$w" "Start Search" 11 || e2e_fail "the search button does not say Start Search: ink $w pixels wide (see $art/idle.png)"

# ---- 2. C:, the long drive and the short one selected by clicks ----

click_drive "$c_row"
settle drive-c '[ "$(selected_rows "$shot" "$drive_x $drive_y $drive_w $(($(uy 48) - 2))")" != "0 0" ]'
read -r top total < <(selected_rows "$art/drive-c.png" "$drive_x $drive_y $drive_w $(($(uy 48) - 2))")
[ "$top" = "$total" ] && [ "$total" -ge 10 ] && [ "$total" -le 20 ] ||
  e2e_fail "a click on C: selected $total lines of the drive list, $top from the top (see $art/drive-c.png)"
row_h=$total
[ $((row_h * (short_row + 1))) -le $(($(uy 48) - 2)) ] || e2e_fail "the drive list shows too few rows for ${drive_lines[*]}"
click_drive "$long_row"
settle drive-long '[ "$(drive_state "$shot" "$long_row")" = on ]'
click_drive "$short_row"
settle drive-short '[ "$(drive_state "$shot" "$short_row")" = on ]'
expect_drive "$art/drive-short.png" "$c_row" on "C: after the other two clicks"
expect_drive "$art/drive-short.png" "$long_row" on "the long drive after the short one's click"
# With drives selected the directory does not count: its edit is disabled.
[ "$(dark_pixels "$art/idle.png")" -gt 20 ] || e2e_fail "the directory edit shows no text before (see $art/idle.png)"
[ "$(dark_pixels "$art/drive-short.png")" = 0 ] ||
  e2e_fail "with drives selected the directory edit is not disabled (see $art/drive-short.png)"

# ---- 3. Start Search, and Stop Search while the long drive is searched ----

# The short drive is searched first: once its row is no longer selected and the counter shows
# three found, the long drive is being searched. Stop is clicked at once, the checks come after.
point 40 75
xdotool click 1
for ((i = 0; i < 200; i++)); do
  e2e_screenshot "$art/searching.png" || e2e_fail "no screenshot"
  if [ "$(screen_hash "$art/searching.png" "$status_crop")" != "$ready" ] &&
    [ "$(rect_hash "$art/searching.png" $found_rect)" = "$three" ] &&
    [ "$(drive_state "$art/searching.png" "$short_row")" = off ]; then
    xdotool click 1
    break
  fi
  sleep 0.02
done
[ "$i" -lt 200 ] || fail_with_log "the search did not come to the long drive (see $art/searching.png)"
wait_screen stopped '[ "$(screen_hash "$shot" "$status_crop")" = "$ready" ] && [ "$found" = "$three" ] && [ "$sel" = "$three" ]'
no_message_box stopped-message "after the stop"

# While it ran: the status text, Stop Search, C: and the long drive still selected.
w=$(ink_width "$art/searching.png" "$status_crop")
near "$w" "$searching_text" 12.5 ||
  e2e_fail "while searching the status line is not '$searching_text': ink $w pixels wide (see $art/searching.png)"
w=$(ink_width "$art/searching.png" "$button_crop")
near "$w" "Stop Search" 11 || e2e_fail "while searching the button does not say Stop Search: ink $w pixels wide (see $art/searching.png)"
expect_drive "$art/searching.png" "$c_row" on "C: while the long drive is searched"
expect_drive "$art/searching.png" "$long_row" on "the long drive while it is searched"
# Stopped: Start Search and Ready... again, C: selected, the searched drives not; the three
# found rows all selected.
[ "$(screen_hash "$art/stopped.png" "$button_crop")" = "$start_button" ] ||
  e2e_fail "after the stop the button does not show Start Search as before (see $art/stopped.png)"
expect_drive "$art/stopped.png" "$c_row" on "C:, not searched, after the stop"
expect_drive "$art/stopped.png" "$long_row" off "the stopped drive after the stop"
expect_drive "$art/stopped.png" "$short_row" off "the searched short drive after the stop"
read -r top total < <(selected_rows "$art/stopped.png")
[ "$top" = "$total" ] && [ $((total % 3)) = 0 ] && [ $((total / 3)) -ge 8 ] && [ $((total / 3)) -lt 32 ] ||
  e2e_fail "after the stop the found list shows $total selected pixel rows, $top from the top (see $art/stopped.png)"
echo "drive search stopped: ok"

# ---- 4. What was found so far: the short drive's three files ----

group="Laufwerk gestoppt"
point 7 111 60 10
xdotool click 1
type_over "$group"
point 148 50
xdotool click 1
wait_dialog Tavrik "after Add Files" >/dev/null || exit 1
xdotool key Return
e2e_wait_gone Tavrik || e2e_fail "the confirmation stayed after Enter"
wait_screen added '[ "$sel" = "$zero" ] && [ "$found" = "$three" ]'
no_message_box add-message "during the add"
# The probe in the program's mount namespace, where the drive's files are.
contents=$(nsenter -t "$pid" -m -- env WINLAYER_DISPLAY=headless "$probe" "--contents=$group" | tr -d '\r') ||
  e2e_fail "progman_probe --contents=$group failed"
printf '%s\n' "$contents" >"$art/contents.txt"
commands=$(tail -n +2 <<<"$contents" | cut -d, -f2 | tr -d '"' | sort)
want=$(printf '%s\n' "$short_letter:\\one.tvk" "$short_letter:\\sub\\three.tvk" "$short_letter:\\two.tvk" | sort)
[ "$commands" = "$want" ] || e2e_fail "the found list held: $(echo $commands) (wanted $(echo $want))"
echo "found so far: ok"

# ---- 5. Esc ends the program ----

e2e_wait_focus "$wid" 10 || e2e_fail "the main window did not get the keyboard focus back"
xdotool key Escape
e2e_expect_exit_0 "$pid" "Esc" "$E2E_TMP/tavrik.err"
echo "tavrik drives e2e: ok (screenshots in $art)"
