#!/usr/bin/env bash
# Regenerates the Lumen theme and its skins under data/ (pictures, theme and
# skin files). The results are committed, so building the game does not need
# Python; run this after changing a generator.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
data="$here/../../data"
/usr/bin/python3 "$here/make_textures.py" "$data/Skins/Lumen"
/usr/bin/python3 "$here/make_textures.py" "$data/Skins/LumenAurora" --aurora
/usr/bin/python3 "$here/make_textures.py" "$data/Skins/Lumen" --scale 2
/usr/bin/python3 "$here/make_textures.py" "$data/Skins/LumenAurora" --aurora --scale 2
/usr/bin/python3 "$here/make_theme.py" "$data/Themes" "$data/Skins"
