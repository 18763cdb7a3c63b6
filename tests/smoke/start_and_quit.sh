#!/usr/bin/env bash
# Starts the game from a temporary copy of the game folder (run from another
# current folder), lets it run frames, asks it to quit with SIGTERM and checks
# that it ends with exit code 0 and logs its start-up and shut-down.
set -u
game_dir=${1:?usage: start_and_quit.sh GAME_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$game_dir" "$work/game"
mkdir -p "$work/cwd"
cd "$work/cwd"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export VX_NO_MESSAGE_BOXES=1
"$work/game/vocalumen" -800x600 &
pid=$!

log="$work/game/Vocalumen.log"
for _ in $(seq 1 600); do
  grep -q "TMain.MainLoop" "$log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "TMain.MainLoop" "$log" 2>/dev/null; then
  echo "the game did not reach its main loop"; cat "$log" 2>/dev/null
  kill -KILL "$pid" 2>/dev/null; exit 1
fi
sleep 1 # a second of frames
kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "the game did not end within 30 s of SIGTERM"; kill -KILL "$pid"; exit 1
fi
wait "$pid"; code=$?
cat "$log"
status=0
[ "$code" -eq 0 ] || { echo "exit code $code, expected 0"; status=1; }
for line in "| INFO  | TMain.Run" "| INFO  | TMain.MainLoop" "| INFO  | TMain.FreeObj"; do
  grep -qF "$line" "$log" || { echo "missing log line: $line"; status=1; }
done
if grep -q "| ERROR |" "$log"; then echo "the log holds errors"; status=1; fi
exit $status
