#!/usr/bin/env bash
# Installs the game into a temporary prefix (DESTDIR) and plays it from
# there as a player would: the player's folders are temporary too. Checks
# that it reaches the main menu, finds the songs it comes with, writes only
# into the player's folders and changes nothing under the prefix. A second
# start without usable XDG variables falls back to ~/.config and
# ~/.local/share.
set -u
build_dir=${1:?usage: installed_game.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "cmake --install failed"; exit 1; }
game="$root/usr/bin/vocalumen"
[ -x "$game" ] || { echo "no executable at $game"; exit 1; }

# Every file and folder under the prefix with its mode, size, time and contents.
snapshot() {
  (cd "$root" && find . -printf '%p %y %m %s %T@\n' | sort &&
    find . -type f -exec sha256sum {} + | sort)
}
snapshot >"$work/prefix.before"

# A screenshot, then one game option changed: leaving its screen saves config.ini.
cat >"$work/script.txt" <<'SCRIPT'
wait-screen ScreenMain
wait 0.5
screenshot
wait-log "screenshot0001.jpg"
key Down x2
key Return
wait-screen ScreenOptions
key Return
wait-screen ScreenOptionsGame
key Down x3
key Right
key Escape
wait-screen ScreenOptions
key Escape
wait-screen ScreenMain
quit
SCRIPT

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export VX_NO_MESSAGE_BOXES=1
status=0
fail() { echo "$1"; status=1; }

# Runs the installed game from an empty current folder with HOME in $work/home.
play() {
  local name=$1
  shift
  mkdir -p "$work/home" "$work/cwd"
  (cd "$work/cwd" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$work/home" \
    "$@" VX_INPUT_SCRIPT="$work/script.txt" timeout 90 "$game" -800x600)
  local code=$?
  [ "$code" -eq 0 ] || fail "$name: exit code $code, expected 0"
}

# The files a run left, relative to `folder`, one a line.
listing() { (cd "$1" 2>/dev/null && find . -mindepth 1 | sort); }

check_run() {
  local name=$1 config=$2 data=$3
  local log="$data/Vocalumen.log"
  if [ ! -f "$log" ]; then
    fail "$name: no log at $log"
    return
  fi
  grep -qF 'TPath: installed, data from "/' "$log" || fail "$name: the game did not say it runs installed"
  grep -qF "$root/usr/share/vocalumen/" "$log" || fail "$name: the data folder is not the installed one"
  grep -qF 'TScreen.ShowFinish (Name = "ScreenMain")' "$log" || fail "$name: the main menu never settled"
  # The five demo songs come from the share folder although the player has none yet.
  grep -qE 'TScreenLoading.LoadSongs took [0-9.]+ s, 5 songs' "$log" ||
    fail "$name: the bundled songs were not found"
  if grep -q "| ERROR |" "$log"; then fail "$name: the log holds errors"; fi
  [ -f "$config/config.ini" ] || fail "$name: no config.ini in $config"
  for entry in Songs Screenshots/screenshot0001.jpg covers.cache songs.index; do
    [ -e "$data/$entry" ] || fail "$name: no $entry in $data"
  done
  [ $status -eq 0 ] || cat "$log"
}

# First start: the XDG folders given.
play "XDG set" XDG_CONFIG_HOME="$work/xdg/config" XDG_DATA_HOME="$work/xdg/data" \
  XDG_CACHE_HOME="$work/xdg/cache"
check_run "XDG set" "$work/xdg/config/vocalumen" "$work/xdg/data/vocalumen"
[ -z "$(listing "$work/cwd")" ] || fail "XDG set: files in the current folder: $(listing "$work/cwd")"
[ -z "$(listing "$work/home")" ] || fail "XDG set: files in HOME: $(listing "$work/home")"
[ "$(listing "$work/xdg/config")" = "$(printf './vocalumen\n./vocalumen/config.ini')" ] ||
  fail "XDG set: unexpected files with the settings: $(listing "$work/xdg/config")"

# Second start: relative XDG paths are ignored, so the usual folders under HOME
# are used; the cache variable stays set so only the game can write into HOME.
play "XDG relative" XDG_CONFIG_HOME=relative/config XDG_DATA_HOME=relative/data \
  XDG_CACHE_HOME="$work/xdg/cache"
check_run "XDG relative" "$work/home/.config/vocalumen" "$work/home/.local/share/vocalumen"
[ -z "$(listing "$work/cwd")" ] || fail "XDG relative: files in the current folder: $(listing "$work/cwd")"
others=$(listing "$work/home" | grep -vE '^\./(\.config|\.local|\.local/share)(/vocalumen(/.*)?)?$')
[ -z "$others" ] || fail "XDG relative: other files in HOME: $others"

snapshot >"$work/prefix.after"
diff "$work/prefix.before" "$work/prefix.after" >"$work/prefix.diff" ||
  fail "the installed game changed its prefix: $(head -20 "$work/prefix.diff")"
exit $status
