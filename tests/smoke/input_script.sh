#!/usr/bin/env bash
# Plays the game from a temporary copy of the game folder as a player would,
# through an input script: wait for the main menu, take a screenshot, leave
# through Quit. Checks the exit code, the screenshot and a clean log.
set -u
game_dir=${1:?usage: input_script.sh GAME_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$game_dir" "$work/game"
mkdir -p "$work/cwd"
cd "$work/cwd"
cat >"$work/script.txt" <<'SCRIPT'
wait-screen ScreenMain
wait 0.5
screenshot
wait-log "screenshot0001.jpg"
key Escape
wait-log "TScreenPopup.OnShowFinish"
key Return
wait 5
quit
SCRIPT

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export VX_NO_MESSAGE_BOXES=1
VX_INPUT_SCRIPT="$work/script.txt" timeout 90 "$work/game/vocalumen" -800x600
code=$?
log="$work/game/Vocalumen.log"
status=0
[ "$code" -eq 0 ] || { echo "exit code $code, expected 0"; status=1; }
shot="$work/game/Screenshots/screenshot0001.jpg"
# A JPEG starts with FF D8 and is far larger than an empty frame would be.
if [ "$(head -c 2 "$shot" 2>/dev/null | od -An -tx1 | tr -d ' ')" != "ffd8" ]; then
  echo "no JPEG screenshot at $shot"; status=1
elif [ "$(stat -c %s "$shot")" -lt 20000 ]; then
  echo "the screenshot is suspiciously small: $(stat -c %s "$shot") bytes"; status=1
fi
grep -qF 'TScreen.ShowFinish (Name = "ScreenMain")' "$log" || { echo "the main menu never settled"; status=1; }
if grep -qF "TInputScript: finished" "$log"; then echo "Quit did not end the game"; status=1; fi
if grep -q "| ERROR |" "$log"; then echo "the log holds errors"; status=1; fi
[ $status -eq 0 ] || cat "$log"
exit $status
