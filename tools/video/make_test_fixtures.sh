#!/usr/bin/env bash
# Makes the small video files the video tests decode, with ffmpeg (a Debian
# package); run it again only to change the fixtures, the results are
# committed.
#
# Every frame is 128 x 96 at 25 frames a second and shows two things a test
# can read back after decoding: its own frame number as eight black or white
# blocks of 16 x 16 across the top (bit 0 on the
# left; one block per macroblock, so no codec blurs one bit into the next), and below them a colour that
# changes each second: red, then green, then blue.
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")/../.." && pwd)/tests/render/fixtures/video}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ff() { ffmpeg -v error -y -nostdin "$@"; }

bit='255*mod(floor(N/pow(2,floor(X/16))),2)'
second='floor(N/25)'
frames="color=black:s=128x96:r=25:d=3,format=rgb24,geq=r='if(lt(Y,16),$bit,255*eq($second,0))':g='if(lt(Y,16),$bit,255*eq($second,1))':b='if(lt(Y,16),$bit,255*eq($second,2))'"

# MPEG-4 part 2 in AVI with B-frames and a key frame every 12 frames: decode
# order differs from display order, and a seek lands on a key frame.
ff -f lavfi -i "$frames" -c:v mpeg4 -q:v 2 -bf 2 -g 12 -pix_fmt yuv420p "$out/colours.avi"
# MPEG-1 in a program stream, which starts its clock later than zero. Small
# packets give nearly every picture its own time stamps, as the large
# pictures of a real video have; with many tiny pictures to a packet, FFmpeg
# can only guess their times after a seek.
ff -f lavfi -i "$frames" -c:v mpeg1video -q:v 2 -bf 2 -g 12 -output_ts_offset 1.5 -packetsize 64 \
  -f mpeg "$out/colours.mpg"
# H.264 in MP4 and in Matroska, VP9 in WebM: what people have today.
ff -f lavfi -i "$frames" -c:v libx264 -preset veryfast -crf 12 -bf 2 -g 12 -pix_fmt yuv420p "$out/colours.mp4"
ff -f lavfi -i "$frames" -c:v libx264 -preset veryfast -crf 12 -bf 2 -g 12 -pix_fmt yuv420p "$out/colours.mkv"
ff -f lavfi -i "$frames" -c:v libvpx-vp9 -crf 10 -b:v 0 -g 12 -pix_fmt yuv420p "$out/colours.webm"

# Wider than the video texture: must be scaled down, not cut or refused.
ff -f lavfi -i "color=red:s=2560x48:r=25:d=1" -c:v libx264 -preset veryfast -crf 20 -pix_fmt yuv420p "$out/wide2560.mp4"

# Damaged files: cut in the middle, bytes overwritten in the middle, not a
# video at all, sound without pictures, and a playlist that names another
# file (FFmpeg must not follow it).
head -c "$(( $(stat -c %s "$out/colours.avi") / 2 ))" "$out/colours.avi" > "$out/truncated.avi"
cp "$out/colours.avi" "$out/damaged.avi"
size=$(stat -c %s "$out/damaged.avi")
printf '%*s' 600 '' | tr ' ' '\377' | dd of="$out/damaged.avi" bs=1 seek=$(( size / 3 )) conv=notrunc status=none
printf 'This is not a video file.\n' > "$out/not_video.avi"
ff -f lavfi -i "sine=frequency=440:duration=1" -c:a libvorbis -q:a 0 "$out/sound_only.mkv"
printf '#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXTINF:3,\ncolours.avi\n#EXT-X-ENDLIST\n' > "$out/playlist.mpg"
