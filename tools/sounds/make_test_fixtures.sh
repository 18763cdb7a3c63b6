#!/usr/bin/env bash
# Makes the small audio files the audio tests decode. Everything is
# synthesised here with sox and encoded with ffmpeg (both Debian packages);
# run it again only to change the fixtures, the results are committed.
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")/../.." && pwd)/tests/audio/fixtures}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Three seconds of a rising sweep on the left and a falling one on the right,
# so every position and a swapped channel order look different.
sox -n -r 44100 -c 2 -b 16 "$tmp/sweep.wav" synth 3 sine 220-1760 sine 1760-220 gain -6
ffmpeg -v error -y -i "$tmp/sweep.wav" -c:a libmp3lame -b:a 128k "$out/sweep_cbr.mp3"
ffmpeg -v error -y -i "$tmp/sweep.wav" -c:a libmp3lame -q:a 4 "$out/sweep_vbr.mp3"
ffmpeg -v error -y -i "$tmp/sweep.wav" -c:a libvorbis -q:a 3 "$out/sweep.ogg"
ffmpeg -v error -y -i "$tmp/sweep.wav" -c:a flac "$out/sweep.flac"
ffmpeg -v error -y -i "$tmp/sweep.wav" -c:a aac -b:a 96k "$out/sweep.m4a"
cp "$tmp/sweep.wav" "$out/sweep.wav"
ffmpeg -v error -y -i "$tmp/sweep.wav" -ar 48000 -c:a libvorbis -q:a 3 "$out/sweep_48k.ogg"
# Half a second of a 440 Hz tone in mono at 22050 Hz: converted on the way in.
sox -n -r 22050 -c 1 -b 16 "$tmp/tone.wav" synth 0.5 sine 440 gain -6
ffmpeg -v error -y -i "$tmp/tone.wav" -c:a libmp3lame -b:a 64k "$out/tone440_mono22k.mp3"
# A playlist that names a local file: must never be followed.
printf '#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\nsweep.flac\n#EXT-X-ENDLIST\n' > "$out/playlist.m3u8"
# Not audio at all.
printf 'This is not a sound file.\n' > "$out/not_audio.mp3"
