#!/bin/bash
# Tavrik with the real desktop-menu store on temporary XDG folders, on a real X server, driven
# by real input: the status line shows each control's help under the pointer and "Ready..."
# elsewhere; the group combo box lists the groups that exist, sorted; Delete Group removes the
# chosen group after its question (and Cancel removes nothing); Esc ends the program. Started
# with a store that cannot be opened, it says so in a message box and ends by itself.
#   tavrik_groups_e2e.sh BUILD_DIR    (screenshots and crops in BUILD_DIR/e2e/tavrik_groups_e2e/)
set -u
build=${1:?usage: tavrik_groups_e2e.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

program="$build/app/tavrik"
probe="$build/e2e/progman_probe"
# A python3 with python3-xdg's menu parser: the first on PATH, or else Debian's own, where the
# package installs it.
xdg_python=python3
"$xdg_python" -c 'import xdg.Menu' 2>/dev/null || xdg_python=/usr/bin/python3
[ -x "$program" ] || e2e_fail "$program is not built"
[ -x "$probe" ] || e2e_fail "$probe is not built"
for tool in xdotool xclip import convert; do
  command -v "$tool" >/dev/null || e2e_fail "$tool is not installed"
done
"$xdg_python" -c 'import xdg.Menu' 2>/dev/null || e2e_fail "python3-xdg is not installed"

art="$build/e2e/tavrik_groups_e2e"
rm -rf "$art"
mkdir -p "$art"
e2e_start_xvfb 1024x768x24
export XDG_DATA_HOME="$E2E_TMP/data" XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_DATA_DIRS="$E2E_TMP/common-data" XDG_CONFIG_DIRS="$E2E_TMP/common-config"
title="Tavrik to Program Manager"

# ---- Helpers ----

# The probe: connects to the store, carries out each argument as a command text, and prints
# the group names one a line (without the CR of the text's CR LF).
progman() {
  local out
  out=$(WINLAYER_DISPLAY=headless "$probe" "$@") || e2e_fail "progman_probe $*: exit code $?"
  printf '%s\n' "$out" | tr -d '\r' | sed '/^$/d'
}

start_tavrik() {
  WINLAYER_DISPLAY=x11 e2e_spawn "$program" 2>"$E2E_TMP/tavrik.err"
  pid=$E2E_LAST_PID
}



# Where things are: the dialog template gives dialog units (8-point font: 6 x 13 base units,
# so a unit is 3/2 pixels across and 13/8 down); the layer draws the frame and caption itself,
# so the client area starts inside the window at (bx, by), measured once it shows.
measure_window() {
  local geometry w h
  geometry=$(xdotool getwindowgeometry "$wid")
  read -r wx wy < <(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")
  read -r w h < <(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")
  # The client area of the 350 x 179 unit template: 525 x 291 pixels, framed equally on the
  # left, right and bottom; the rest at the top is the caption.
  client_w=525 client_h=291
  bx=$(((w - client_w) / 2))
  by=$((h - client_h - bx))
  [ "$bx" -ge 1 ] && [ "$bx" -le 8 ] && [ "$by" -ge 15 ] && [ "$by" -le 40 ] ||
    e2e_fail "unexpected frame: window $w x $h"
}
# Moves the pointer to dialog units (DX, DY), plus a pixel offset (PX, PY) where a control's
# size comes from its font rather than its template.
point() {
  local px=${3:-0} py=${4:-0}
  xdotool mousemove --window "$wid" $((bx + $1 * 3 / 2 + px)) $((by + $2 * 13 / 8 + py))
}
# The same, with the point given as one text "DX DY [PX PY]".
point_at() {
  local -a p
  read -ra p <<<"$1"
  point "${p[@]}"
}

# The status line: the left field of the status bar. On the middle row of the bar's fields, a
# field's left edge is shadow grey (808080) and its right edge white: the first shadow column
# is the status line's left edge, the first white one after it its right edge, the next
# shadow column the clock's left edge. The field's height is its left edge's run of shadow.
measure_status_line() {
  local shot=$1 row=$((wy + by + client_h - 10)) cols col
  cols=$(convert "$shot" -crop "$((client_w))x1+$((wx + bx))+$row" +repage txt:- |
    sed -n 's/^\([0-9]*\),0: .* #\([0-9A-F]\{6\}\).*/\1 \2/p')
  read -r line_left line_right clock_left < <(awk '
    $2 == "808080" && left == "" { left = $1; next }
    left != "" && right == "" && $2 == "FFFFFF" { right = $1; next }
    right != "" && $2 == "808080" { print left, right, $1; exit }' <<<"$cols")
  [ -n "${clock_left:-}" ] || e2e_fail "no status bar fields found on row $row of $shot"
  # Up and down from the middle row along the left edge: its rows of shadow, the white row
  # below them being the field's bottom edge.
  col=$((wx + bx + line_left))
  read -r line_top line_bottom < <(convert "$shot" -crop "1x41+$col+$((row - 20))" +repage txt:- |
    sed -n 's/^0,\([0-9]*\): .* #\([0-9A-F]\{6\}\).*/\1 \2/p' |
    awk -v middle=20 -v base=$((row - 20)) '
      { shadow[$1] = $2 == "808080" }
      END { for (t = middle; t > 0 && shadow[t - 1]; t--); for (b = middle; shadow[b + 1]; b++);
            print base + t, base + b }')
  # The text inside the field's edges, in screen coordinates.
  status_crop="$((line_right - line_left - 1))x$((line_bottom - line_top))+$((wx + bx + line_left + 1))+$((line_top + 1))"
  [ $((line_right - line_left)) -gt 200 ] && [ $((line_bottom - line_top)) -gt 8 ] ||
    e2e_fail "implausible status line: $status_crop"
}

status_hash() { convert "$1" -crop "$status_crop" +repage -format '%#' info:; }

# Waits until the status line shows the same picture on two screenshots in a row, and one
# other than the hash PREVIOUS (when given): the change that the pointer's move causes, fully
# drawn. Keeps the crop as NAME.png among the artefacts and prints the hash.
status_after() {
  local name=$1 previous=${2:-} shot="$E2E_TMP/status.png" last="" hash i
  for ((i = 0; i < 150; i++)); do
    e2e_screenshot "$shot" || e2e_fail "no screenshot"
    hash=$(status_hash "$shot")
    if [ "$hash" = "$last" ] && [ "$hash" != "$previous" ]; then
      convert "$shot" -crop "$status_crop" +repage "$art/$name.png"
      echo "$hash"
      return 0
    fi
    last=$hash
    sleep 0.05
  done
  convert "$shot" -crop "$status_crop" +repage "$art/$name.png"
  e2e_fail "the status line did not change for $name (see $art/$name.png)"
}

# The clipboard, read through xclip. Before each copy an xclip of ours owns it with a text
# that no copy gives, so that a copy that did not happen is never mistaken for one that did.
clipboard_sentinel() {
  printf 'nothing copied %s' "$1" >"$E2E_TMP/sentinel"
  e2e_spawn xclip -quiet -i -selection clipboard "$E2E_TMP/sentinel" >/dev/null 2>&1
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(xclip -o -selection clipboard 2>/dev/null)" = "nothing copied $1" ] && return 0
    sleep 0.05
  done
  e2e_fail "xclip did not take the clipboard"
}
clipboard_after_copy() {
  local i text
  for ((i = 0; i < 200; i++)); do
    text=$(xclip -o -selection clipboard 2>/dev/null) && [ "$text" != "nothing copied $1" ] && {
      printf '%s\n' "$text"
      return 0
    }
    sleep 0.05
  done
  e2e_fail "ctrl+c copied nothing ($1)"
}
# The text in the group combo box's edit: all of it selected (Home, shift+End), then ctrl+c.
copy_group_edit() {
  clipboard_sentinel "$1"
  xdotool key Home shift+End ctrl+c
  clipboard_after_copy "$1"
}
# The combo box's entries, read by real keys: a click in its edit, then Down (the next entry
# into the edit) and a copy, until Down changes nothing: the last entry stays. The first Down
# gives the first entry only while nothing is chosen, as after every refill of the box.
combo_entries() {
  local text previous="" k
  point 7 111 60 10
  xdotool click 1
  for ((k = 0; k < 50; k++)); do
    xdotool key Down
    text=$(copy_group_edit "entry $k") || exit 1
    [ "$k" -gt 0 ] && [ "$text" = "$previous" ] && return 0
    printf '%s\n' "$text"
    previous=$text
  done
  e2e_fail "the combo box lists more than 50 entries"
}

# The desktop menu as python3-xdg's parser reads it: every submenu of Applications, hidden
# (empty) ones too, with its entries' names, one line each, sorted.
menu_text() {
  "$xdg_python" - "$XDG_CONFIG_DIRS/menus/applications.menu" <<'PY'
import sys, xdg.Menu
menu = xdg.Menu.parse(sys.argv[1])
lines = []
for sub in menu.getEntries(show_hidden=True):
    if isinstance(sub, xdg.Menu.Menu):
        names = sorted(e.DesktopEntry.getName() for e in sub.getEntries(show_hidden=True)
                       if isinstance(e, xdg.Menu.MenuEntry))
        lines.append(sub.getName() + ": " + ", ".join(names))
print("\n".join(sorted(lines)))
PY
}

# Every file and folder under the four XDG roots.
store_listing() { (cd "$E2E_TMP" && find data config common-data common-config | sort); }

# The files of the group named NAME in the root (data and config folders) that holds it:
# prints its .directory file, its .menu merge file and its items folder.
group_files() {
  local data=$1 config=$2 name=$3 file id
  file=$(grep -lFx "X-Tavrik-Name=$name" "$data"/desktop-directories/tavrik-*.directory 2>/dev/null | head -n1)
  [ -n "$file" ] || e2e_fail "no .directory file names the group $name"
  id=$(basename "$file" .directory)
  id=${id#tavrik-}
  printf '%s\n' "$file" "$config/menus/applications-merged/tavrik-$id.menu" "$data/applications/tavrik/$id"
}

# Clicks Delete Group and answers the question with KEY; waits until the box has gone and
# the main window has the keyboard focus again.
delete_group_answer() {
  local key=$1 shotname=$2 box
  point 73 133
  xdotool click 1
  box=$(e2e_wait_window "Tavrik" 10) || e2e_fail "Delete Group asked no question"
  e2e_wait_focus "$box" 10 || e2e_fail "the question did not get the keyboard focus"
  e2e_screenshot "$art/$shotname.png"
  xdotool key "$key"
  e2e_wait_gone "Tavrik" || e2e_fail "the question stayed after $key"
  e2e_wait_focus "$wid" 10 || e2e_fail "the main window did not get the keyboard focus back"
}

# Chooses the entry at INDEX of the combo box from its dropped list: a click on the drop-down
# button, then on the entry (the list hangs below the field, one font height a line). The
# dropped list is kept as SHOTNAME.png.
choose_from_list() {
  local index=$1 shotname=$2 item_h=13
  local i probe_x=$((wx + bx + 160)) probe_y=$((wy + by + 111 * 13 / 8 + 30))
  point 162 111 -10 10
  xdotool click 1
  # The list is white where the dialog below it is grey (right of Delete Group).
  for ((i = 0; i < 100; i++)); do
    e2e_screenshot "$art/$shotname.png"
    [ "$(e2e_pixel "$art/$shotname.png" "$probe_x" "$probe_y")" != C0C0C0 ] && break
    sleep 0.05
  done
  [ "$i" -lt 100 ] || e2e_fail "the combo box's list did not drop"
  point 7 111 60 $((21 + 1 + item_h * index + item_h / 2))
  xdotool click 1
}

# ---- The groups, made with the real store before Tavrik starts ----

# Without the flag a group goes to the common roots (writable here), with ",0" to the
# personal ones; each gets one item so that the menu shows it.
names=$(progman '[CreateGroup(Games)][AddItem(true,Solitaire)]' \
  '[CreateGroup(Office Tools,0)][AddItem(true,Writer)]' \
  '[CreateGroup(Zeta & Co,0)][AddItem(true,Zed)]' \
  '[CreateGroup(accessories)][AddItem(true,Calculator)]' \
  $'[CreateGroup(Spiele f\xc3\xbcr Kinder,0)][AddItem(true,Memo)]') || exit 1
expected=$'Office Tools\nZeta & Co\nSpiele f\xc3\xbcr Kinder\nGames (Common)\naccessories (Common)'
[ "$names" = "$expected" ] || e2e_fail "the store lists: $names"
mkdir -p "$XDG_CONFIG_DIRS/menus"
# A minimal base menu, as Debian without a desktop ships none; the merged files are the store's.
cat >"$XDG_CONFIG_DIRS/menus/applications.menu" <<'MENU'
<Menu><Name>Applications</Name><DefaultAppDirs/><DefaultDirectoryDirs/><DefaultMergeDirs/></Menu>
MENU
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
expected=$'Games: Solitaire\nOffice Tools: Writer\nSpiele f\xc3\xbcr Kinder: Memo\nZeta & Co: Zed\naccessories: Calculator'
[ "$menu" = "$expected" ] || e2e_fail "the menu before Tavrik starts: $menu"

start_tavrik
wid=$(e2e_wait_window "$title" 15) || { cat "$E2E_TMP/tavrik.err" >&2; e2e_fail "no main window"; }
e2e_wait_focus "$wid" 10 || e2e_fail "the main window did not get the keyboard focus"
measure_window
e2e_screenshot "$art/start.png" || e2e_fail "no screenshot"
measure_status_line "$art/start.png"

# ---- Context help on the status line ----

declare -A help
start_help=$(status_hash "$art/start.png")
point 150 95  # the dialog's surface, between the group label and the found list
help[ready]=$(status_after ready "$start_help") || exit 1
# Each control's middle, in dialog units from the template; the combo box's field is as
# high as its font (13 + 8 pixels), so its points are given in pixels below its top.
declare -A where=(
  [exit]="39 157" [about]="105 157" [delete]="73 133" [search]="40 75"
  [directory]="63 23" [mask]="41 49" [drives]="98 67" [found]="264 81"
  [group-edit]="7 111 60 10" [group-button]="162 111 -10 10"
)
order=(exit about delete search directory mask drives found group-edit group-button)
previous=${help[ready]}
for name in "${order[@]}"; do
  point_at "${where[$name]}"
  help[$name]=$(status_after "$name" "$previous") || exit 1
  previous=${help[$name]}
done
# The status bar between its two fields.
xdotool mousemove $((wx + bx + (line_right + clock_left) / 2)) $((wy + by + client_h - 10))
help[statusbar]=$(status_after statusbar "$previous") || exit 1
order+=(statusbar)

# Every picture differs from every other and from "Ready...", except that About and the
# status bar have the same help text in the string table, so the same picture.
[ "${help[about]}" = "${help[statusbar]}" ] || e2e_fail "About and the status bar show different help (one text)"
for a in ready "${order[@]}"; do
  for b in ready "${order[@]}"; do
    [[ "$a" < "$b" ]] || continue
    [ "$a.$b" = about.statusbar ] && continue
    [ "${help[$a]}" != "${help[$b]}" ] || e2e_fail "$a and $b show the same status line"
  done
done

# Back on a control: exactly its first picture.
for name in exit found group-button directory; do
  point_at "${where[$name]}"
  again=$(status_after "$name-again" "$previous") || exit 1
  [ "$again" = "${help[$name]}" ] || e2e_fail "back on $name, the status line differs from before"
  previous=$again
done

# The surface, the disabled buttons (Add Files, Launch!), labels and the two counters all
# show "Ready...", each reached from a control whose help showed first.
declare -A ready_points=(
  [surface]="170 157" [addfiles]="148 50" [launch]="148 71" [label-mask]="30 38"
  [label-group]="40 103" [label-found]="200 10" [count-found]="231 10" [count-selected]="287 10"
)
for name in surface addfiles launch label-mask label-group label-found count-found count-selected; do
  point_at "${where[exit]}"
  shown=$(status_after "exit-before-$name" "$previous") || exit 1
  [ "$shown" = "${help[exit]}" ] || e2e_fail "back on Exit before $name, the status line differs from before"
  point_at "${ready_points[$name]}"
  shown=$(status_after "$name" "${help[exit]}") || exit 1
  [ "$shown" = "${help[ready]}" ] || e2e_fail "$name does not show \"Ready...\" (see $art/$name.png)"
  previous=$shown
done
echo "context help: ok"

# ---- The group combo box lists the groups that exist, sorted without regard to case ----

sorted=$'accessories\nGames\nOffice Tools\nSpiele f\xc3\xbcr Kinder\nZeta & Co'
entries=$(combo_entries) || exit 1
[ "$entries" = "$sorted" ] || e2e_fail "the combo box lists: $entries"
echo "group combo box: ok"

# ---- Delete Group ----

# Cancel in the question deletes nothing: "Games" chosen from the dropped list.
listing=$(store_listing)
choose_from_list 1 dropped-cancel || exit 1
chosen=$(copy_group_edit "chosen Games") || exit 1
[ "$chosen" = Games ] || e2e_fail "the dropped list chose: $chosen"
delete_group_answer Escape question-cancel || exit 1
# The combo box answers again only once the command is done.
entries=$(combo_entries) || exit 1
[ "$entries" = "$sorted" ] || e2e_fail "after Cancel the combo box lists: $entries"
[ "$(store_listing)" = "$listing" ] || e2e_fail "Cancel changed the store: $(diff <(echo "$listing") <(store_listing))"
names=$(progman) || exit 1
[ "$names" = $'Office Tools\nZeta & Co\nSpiele f\xc3\xbcr Kinder\nGames (Common)\naccessories (Common)' ] ||
  e2e_fail "after Cancel the store lists: $names"
[ "$(menu_text)" = "$menu" ] || e2e_fail "after Cancel the menu shows: $(menu_text)"

# OK deletes a personal group, chosen by keys: Up past the first entry (Up stops there), then
# Down twice to the third.
list=$(group_files "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "Office Tools") || exit 1
mapfile -t files <<<"$list"
for f in "${files[@]}"; do [ -e "$f" ] || e2e_fail "$f is missing before the delete"; done
point 7 111 60 10
xdotool click 1 key Up Up Up Up Up Up Down Down
chosen=$(copy_group_edit "chosen Office Tools") || exit 1
[ "$chosen" = "Office Tools" ] || e2e_fail "Up to the first entry and two Downs chose: $chosen"
delete_group_answer Return question-office || exit 1
entries=$(combo_entries) || exit 1
[ "$entries" = $'accessories\nGames\nSpiele f\xc3\xbcr Kinder\nZeta & Co' ] ||
  e2e_fail "after deleting Office Tools the combo box lists: $entries"
for f in "${files[@]}"; do [ ! -e "$f" ] || e2e_fail "$f is still there after the delete"; done
names=$(progman) || exit 1
[ "$names" = $'Zeta & Co\nSpiele f\xc3\xbcr Kinder\nGames (Common)\naccessories (Common)' ] ||
  e2e_fail "after deleting Office Tools the store lists: $names"
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ "$menu" = $'Games: Solitaire\nSpiele f\xc3\xbcr Kinder: Memo\nZeta & Co: Zed\naccessories: Calculator' ] ||
  e2e_fail "after deleting Office Tools the menu shows: $menu"

# OK deletes a common group, chosen from the dropped list.
list=$(group_files "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS" Games) || exit 1
mapfile -t files <<<"$list"
for f in "${files[@]}"; do [ -e "$f" ] || e2e_fail "$f is missing before the delete"; done
choose_from_list 1 dropped-games || exit 1
chosen=$(copy_group_edit "chosen Games again") || exit 1
[ "$chosen" = Games ] || e2e_fail "the dropped list chose: $chosen"
delete_group_answer Return question-games || exit 1
entries=$(combo_entries) || exit 1
[ "$entries" = $'accessories\nSpiele f\xc3\xbcr Kinder\nZeta & Co' ] ||
  e2e_fail "after deleting Games the combo box lists: $entries"
for f in "${files[@]}"; do [ ! -e "$f" ] || e2e_fail "$f is still there after the delete"; done
names=$(progman) || exit 1
[ "$names" = $'Zeta & Co\nSpiele f\xc3\xbcr Kinder\naccessories (Common)' ] ||
  e2e_fail "after deleting Games the store lists: $names"
menu=$(menu_text) || e2e_fail "python3-xdg could not read the menu"
[ "$menu" = $'Spiele f\xc3\xbcr Kinder: Memo\nZeta & Co: Zed\naccessories: Calculator' ] ||
  e2e_fail "after deleting Games the menu shows: $menu"
echo "delete group: ok"

# ---- Esc ends the program ----

xdotool key Escape
e2e_expect_exit_0 "$pid" "Esc" "$E2E_TMP/tavrik.err"

# ---- A store that cannot be opened ----

# The personal data root below a regular file: no folder can be made there, root or not.
: >"$E2E_TMP/plain-file"
XDG_DATA_HOME="$E2E_TMP/plain-file/data" start_tavrik
box=$(e2e_wait_window "Tavrik" 15) || { cat "$E2E_TMP/tavrik.err" >&2; e2e_fail "no message box without a store"; }
e2e_wait_focus "$box" 10 || e2e_fail "the message box did not get the keyboard focus"
e2e_screenshot "$art/connect-failure.png" || e2e_fail "no screenshot"
xdotool key Return
e2e_expect_exit_0 "$pid" "Enter in the connect failure's box" "$E2E_TMP/tavrik.err"
echo "tavrik groups e2e: ok (screenshots in $art)"
