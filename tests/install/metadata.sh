#!/usr/bin/env bash
# Installs the game into a temporary prefix and validates what the desktop
# sees of it: the desktop entry, the AppStream metadata, and both together
# with the icons. Without a validator this skips (exit code 77), except
# under CI, where a missing tool is a failure of the set-up.
set -u
build_dir=${1:?usage: metadata.sh BUILD_DIR}
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    if [ -n "${CI:-}" ]; then
      echo "$tool is missing: scripts/setup installs it"
      exit 1
    fi
    echo "SKIPPED: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" cmake --install "$build_dir" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; echo "cmake --install failed"; exit 1; }
share="$work/root/usr/share"
id=net.vocalumen.Vocalumen
status=0
desktop-file-validate "$share/applications/$id.desktop" || { echo "the desktop entry is invalid"; status=1; }
appstreamcli validate --no-net --explain "$share/metainfo/$id.metainfo.xml" ||
  { echo "the AppStream metadata is invalid"; status=1; }
# The metadata, the desktop entry and the icons as a software centre reads them.
appstreamcli validate-tree --no-net --explain "$work/root" ||
  { echo "the installed tree is invalid"; status=1; }
for size in 16 24 32 48 64 128 256; do
  icon="$share/icons/hicolor/${size}x${size}/apps/$id.png"
  # A PNG's signature, then the header chunk with the width and height (big-endian).
  read -r -a bytes <<<"$(od -An -tu1 -N24 "$icon" 2>/dev/null | tr '\n' ' ')"
  if [ "${bytes[1]:-}" != 80 ] || [ $(((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19])) -ne "$size" ] ||
    [ $(((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23])) -ne "$size" ]; then
    echo "no $size x $size PNG icon at $icon"
    status=1
  fi
done
exit $status
