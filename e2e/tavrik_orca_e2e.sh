#!/bin/bash
# A screen reader reading Tavrik: Orca, headless, on a private session bus and accessibility
# bus, speaking through speech-dispatcher into a file (each utterance written down and
# synthesised by espeak-ng into a wave file); it reads the dialog when Tavrik starts and the
# name and role of each control that Tab reaches, and a message box's text; Esc then ends the
# program with code 0.
#   tavrik_orca_e2e.sh BUILD_DIR    (what was spoken in BUILD_DIR/e2e/tavrik_orca_e2e/spoken.txt)
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/tavrik_lib.sh"
tavrik_init "${1:-}" orca speech-dispatcher espeak-ng
e2e_start_a11y_bus

# speech-dispatcher of our own: its generic module writes each text down and has espeak-ng
# speak it into a file; the sound device is libao's null one.
speech="$E2E_TMP/speech"
spoken="$art/spoken.txt"
mkdir -p "$speech/modules" "$E2E_TMP/home" "$E2E_TMP/run"
chmod 700 "$E2E_TMP/run"
export HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP/run"
echo "default_driver=null" >"$HOME/.libao"
cat >"$speech/speechd.conf" <<'CONF'
AudioOutputMethod "libao"
AddModule "file" "sd_generic" "file.conf"
DefaultModule "file"
LanguageDefaultModule "en" "file"
CONF
cat >"$speech/modules/file.conf" <<CONF
GenericExecuteSynth "echo \\'\$DATA\\' >>$spoken; echo \\'\$DATA\\' | espeak-ng --stdin -w $art/last-utterance.wav"
GenericCmdDependency "espeak-ng"
GenericLanguage "en" "en-us" "utf-8"
AddVoice "en" "MALE1" "en-us"
CONF
: >"$spoken"
e2e_spawn speech-dispatcher --run-single --config-dir "$speech" --timeout 0 >"$E2E_TMP/speechd.log" 2>&1

# Waits until the reader has said LINE (a whole utterance; with -p, as part of one).
heard() {
  local i whole=-x
  [ "$1" = -p ] && { whole=; shift; }
  for ((i = 0; i < 200; i++)); do
    grep -q $whole -F -- "$1" "$spoken" && return 0
    sleep 0.05
  done
  cat "$spoken" >&2
  return 1
}

start_tavrik
wait_main_window
XDG_DATA_DIRS=/usr/local/share:/usr/share e2e_spawn orca --user-prefs "$E2E_TMP/orca" \
  --debug-file "$art/orca-debug.txt" >"$E2E_TMP/orca.log" 2>&1
heard "Tavrik to Program Manager dialog." || fail_with_log "Orca did not read the dialog"
heard "Directory: entry selected." || fail_with_log "Orca did not read the focused edit"
for said in "and Below check box checked." "File Mask: entry selected." "Drives:" \
  "Program Manager Group editable combo box." "Start Search push button." "View Icon check box not checked."; do
  xdotool key Tab
  heard "$said" || fail_with_log "Orca did not say \"$said\" after Tab"
  echo "Tab: $said"
done
[ -s "$art/last-utterance.wav" ] || e2e_fail "espeak-ng spoke nothing into its file"
# Delete Group without a group: the message box's text is read as it comes up.
xdotool key alt+d
heard -p "You must select a Program Manager Group or enter a new group name." ||
  fail_with_log "Orca did not read the message box"
echo "message box read"
# OK; the program then opens the group list: the first Esc closes it, the second ends it.
xdotool key Return
xdotool key --delay 300 Escape Escape
e2e_expect_exit_0 "$pid" "Esc" "$E2E_TMP/tavrik.err"
echo "PASS: tavrik_orca_e2e"
