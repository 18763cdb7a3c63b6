#!/usr/bin/env bash
# Makes the Debian package from the built game (CPack copies, it does not
# build) and checks what dpkg-deb shows of it: the declared dependencies and
# every file in its place.
set -u
build_dir=${1:?usage: package.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "cpack failed"
  exit 1
fi
shopt -s nullglob
debs=("$work"/vocalumen_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one vocalumen_*.deb, found: ${debs[*]}"; exit 1; }
deb=${debs[0]}
echo "== $(basename "$deb")"
dpkg-deb --info "$deb"
status=0
fail() { echo "$1"; status=1; }

[ "$(dpkg-deb --field "$deb" Package)" = vocalumen ] || fail "wrong package name"
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "not in the games section"
depends=$(dpkg-deb --field "$deb" Depends)
# One group of alternatives a line, each name without its version.
groups=$(tr ',' '\n' <<<"$depends" | sed -E 's/\([^)]*\)//g; s/^ +//; s/ +$//; s/ +\| +/|/g')
# What the game links and what it opens at run time.
for package in libc6 'libstdc++6' libsdl2-2.0-0 libepoxy0 libavcodec59 libavformat59 libswscale6 \
    libjpeg62-turbo libpng16-16 libicu72 libcurl4 libsodium23 libgl1 libgl1-mesa-dri; do
  tr '|' '\n' <<<"$groups" | grep -qxF "$package" || fail "Depends lacks $package"
done
# Every group names a real package (this is the Debian release it is built
# for): one of its alternatives is installed here.
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
while IFS= read -r group; do
  found=
  IFS='|' read -r -a names <<<"$group"
  for name in "${names[@]}"; do installed "$name" && found=1; done
  [ -n "$found" ] || fail "Depends names $group, none of it installed here"
done <<<"$groups"

# Permissions, owner, size, date, time, then the name (which may hold spaces).
dpkg-deb --contents "$deb" | sed -E 's/^([^ ]+ +){5}//; s|^\./|/|' >"$work/contents"
for file in /usr/bin/vocalumen /usr/share/vocalumen/Themes/Lumen.ini \
    /usr/share/vocalumen/Skins/Lumen/ /usr/share/vocalumen/Languages/Polish.ini \
    /usr/share/vocalumen/Sounds/ /usr/share/vocalumen/Covers/ /usr/share/vocalumen/Songs/ \
    /usr/share/vocalumen/Resources/Vocalumen.png /usr/share/vocalumen/Resources/FontLicense-DejaVu.txt \
    /usr/share/applications/net.vocalumen.Vocalumen.desktop \
    /usr/share/metainfo/net.vocalumen.Vocalumen.metainfo.xml \
    /usr/share/icons/hicolor/16x16/apps/net.vocalumen.Vocalumen.png \
    /usr/share/icons/hicolor/256x256/apps/net.vocalumen.Vocalumen.png \
    /usr/share/man/man6/vocalumen.6.gz; do
  grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
# Every demo song the source ships, no more and no fewer.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
demo=$(find "$source_dir/data/Songs" -name '*.txt' | wc -l)
songs=$(grep -c '^/usr/share/vocalumen/Songs/.*\.txt$' "$work/contents")
[ "$songs" -eq "$demo" ] || fail "expected the $demo demo songs, found $songs song files"
# Nothing a run of the game writes, nothing outside /usr.
if grep -E '/(config\.ini|Vocalumen\.log|covers\.cache|songs\.index)$|/(Profiles|Screenshots)/' \
    "$work/contents"; then
  fail "the package holds files a game run writes"
fi
if grep '/\.keep$' "$work/contents"; then fail "the package holds git's placeholder files"; fi
outside=$(grep -v '^/usr/' "$work/contents" | grep -vx '/')
[ -z "$outside" ] || fail "files outside /usr: $outside"
# Stripped: the debug information stays in the build.
dpkg-deb -x "$deb" "$work/root"
if readelf -S "$work/root/usr/bin/vocalumen" | grep -q '\.debug_info'; then
  fail "the executable is not stripped"
fi
[ $status -eq 0 ] && echo "package OK: $(dpkg-deb --contents "$deb" | wc -l) entries"
exit $status
