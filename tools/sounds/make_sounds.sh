#!/usr/bin/env bash
# Makes the five menu sound effects of data/Sounds and the menu music of
# every skin in data/Skins. Every sound is synthesised here with sox (the
# music with numpy) and encoded with ffmpeg (all Debian packages); nothing is
# sampled. Run it again only to change the sounds, the results are committed.
# Usage: make_sounds.sh [SOUNDS_FOLDER [SKINS_FOLDER]]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../../data/Sounds}"
skins="${2:-$here/../../data/Skins}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
synth() { sox -n -r 44100 -c 2 -b 16 "$@"; }
encode() { ffmpeg -v error -y -i "$1" -c:a libmp3lame -b:a 128k -map_metadata -1 "$out/$2"; }

# Start: a bright rising fifth, two bell-like notes.
synth "$tmp/s1.wav" synth 0.12 sine 523.25 sine 1046.5 remix 1,2 1,2 fade q 0.004 0.12 0.08 gain -9
synth "$tmp/s2.wav" synth 0.30 sine 783.99 sine 1567.98 remix 1,2 1,2 fade q 0.004 0.30 0.26 gain -9
sox "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/start.wav"
encode "$tmp/start.wav" "Common Start.mp3"

# Back: the same notes falling, softer.
synth "$tmp/b1.wav" synth 0.10 sine 783.99 fade q 0.004 0.10 0.06 gain -10
synth "$tmp/b2.wav" synth 0.24 sine 523.25 fade q 0.004 0.24 0.20 gain -10
sox "$tmp/b1.wav" "$tmp/b2.wav" "$tmp/back.wav"
encode "$tmp/back.wav" "Common Back.mp3"

# Changing the selected song: a short plucked string.
synth "$tmp/change.wav" synth 0.18 pluck A4 fade q 0.002 0.18 0.15 gain -4
encode "$tmp/change.wav" "select music change music.mp3"

# Changing an option: a dry tick.
synth "$tmp/option.wav" synth 0.05 square 1800 fade q 0.001 0.05 0.045 gain -16 lowpass 3000
encode "$tmp/option.wav" "option change col.mp3"

# Beat click: a rim shot made of a noise burst over a damped high tone.
synth "$tmp/rim_noise.wav" synth 0.09 whitenoise fade q 0.001 0.09 0.085 gain -14 highpass 1500
synth "$tmp/rim_tone.wav" synth 0.09 sine 1750 sine 420 remix 1,2 1,2 fade q 0.001 0.09 0.08 gain -10
sox -m "$tmp/rim_noise.wav" "$tmp/rim_tone.wav" "$tmp/rim.wav"
encode "$tmp/rim.wav" "rimshot022b.mp3"

# The main menu's music: 48 seconds of pads, bells and a slow melody that loop
# without a seam, one variant per skin.
/usr/bin/python3 "$here/make_menu_music.py" "$skins"
