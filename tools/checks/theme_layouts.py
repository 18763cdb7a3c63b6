#!/usr/bin/env python3
"""Fails when the layouts of a bundled theme disagree with each other.

A theme file is laid out for a canvas 600 units high (its [Theme] key
Canvas); its key Layouts names the files that lay the same theme out for
wider canvases (each with LayoutOf pointing back). The game reads whichever
fits the window, so every layout must hold the same sections and keys, keep
each element on its canvas, keep the centred menus centred and let the
full-screen pictures span the whole width. Prints every fault found and
exits 1 when there is one.

Usage: theme_layouts.py THEMES_FOLDER [THEME_FILE]
"""
import os
import re
import sys

# The option area of a select widget, right of its caption bar (the widget
# draws it this wide whatever the theme says).
SELECT_OPTIONS_W = 460

# An odd canvas width puts the middle between two whole units.
HALF_UNIT = 0.5

# Groups of sections centred on the canvas: each keeps in every layout the
# distance from the middle it has in the theme file itself (the level tiles
# stand 2.5 units right of it, the roulette's front cover is placed by its
# left edge though centred on it).
CENTRED = [
    ("MainButtonSolo", "MainButtonJukebox", "MainButtonOptions", "MainButtonExit"),
    ("MainStaticLogo",), ("MainTextDescription",), ("WelcomeStaticLogo",),
    ("LoadingStaticProgress",),
    ("ProfileButtonPlayer1", "ProfileButtonPlayer2", "ProfileButtonPlayer6"),
    ("ProfileMenuButton1", "ProfileMenuButton5"),
    ("ModeButtonNormal", "ModeButtonParty", "ModeButtonTournament"),
    ("LevelButtonEasy", "LevelButtonDynamic"),
    ("NameButtonPlayer1", "NameButtonPlayer2"), ("MicrophoneCountButtonCount",),
    ("OptionsButtonGame", "OptionsButtonThemes"),
    ("OptionsSoundSelectMicBoost", "OptionsSoundSelectGuideVoice"),
    ("OptionsRecordSelectMicDelay",),
    ("SongCover",), ("SongCollectionInfoStatic1",), ("SongTextTitle",),
    ("SongMenuStaticPanel",), ("SongMenuButton1", "SongMenuButton3"),
    ("SongLoadingStaticFrame",), ("SingStaticInfo",), ("SingTextTitle",),
    ("TopFiveTopFiveListRow1", "TopFiveTopFiveListRow2"),
    ("HelpStaticPanel",), ("Popup3",), ("Popup6",),
]

# Sections that keep their distance from the left or the right edge.
LEFT = ["SongTextHeading", "OptionsStaticHeaderLine", "MainCollectionLegendStatic2",
        "SongButtonCover", "SongButtonLeft"]
RIGHT = ["MainTextNet", "ScoreTextTitle", "OptionsGameButtonExit", "SongButtonAvatar1",
         "SongButtonRight", "Sing1P1ScoreStatic", "SongTextSorting"]

# Sections that span the canvas, besides every vignette and legend bar.
FULL_WIDTH = ["SingStaticLyrics", "SingStaticLyricsTranslate", "HelpStaticShade", "Popup2",
              "Effect1"]
FULL_WIDTH_SUFFIXES = ("StaticVignette", "CollectionLegendStatic1")

# Collections whose origin the screen sets (the cards of the singers):
# their pictures stand left of the origin.
PLACED_BY_SCREEN = ("NowPlayingCollectionPlayer",)

CHILD = re.compile(r"^(.+?)((?:Static|Text)\d+|ArrowLeft|ArrowRight)$")


def read_ini(path):
    sections, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1], {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key.strip()] = value.strip()
    return sections


def number(keys, key, default=0.0):
    try:
        return float(keys.get(key, default))
    except ValueError:
        return default


def canvas_of(sections):
    match = re.fullmatch(r"(\d+)x(\d+)", sections.get("Theme", {}).get("Canvas", ""))
    return (int(match.group(1)), int(match.group(2))) if match else None


class Layout:
    """One theme file with every element's horizontal extent on its canvas."""

    def __init__(self, path):
        self.name = os.path.basename(path)
        self.sections = read_ini(path)
        self.canvas = canvas_of(self.sections)
        self.parents = self._parents()
        self._origin = {}

    def _parents(self):
        """Each element placed relative to another: a button's or a
        collection's pictures and texts, a select's arrows, and the members
        of an animated tree (named by their tree's names and a number)."""
        parents = {}
        for name in self.sections:
            match = CHILD.match(name)
            if match and match.group(1) in self.sections:
                parents[name] = match.group(1)
        prefixes = {}
        pending = [(name, keys["Name"]) for name, keys in self.sections.items()
                   if name.isdigit() and "Name" in keys]
        while pending:
            root, prefix = pending.pop()
            prefixes[prefix] = root
            for name, keys in self.sections.items():
                tail = name[len(prefix):]
                if name.startswith(prefix) and tail.isdigit() and name not in parents:
                    parents[name] = root
                    if "Name" in keys:
                        pending.append((name, prefix + keys["Name"]))
        return parents

    def origin(self, name):
        """Where the element's own X counts from."""
        if name not in self._origin:
            parent = self.parents.get(name)
            x = 0.0
            if parent:
                keys = self.sections[parent]
                x = self.origin(parent) + number(keys, "X") + number(keys, "XS")
                if keys.get("Origin") == "SelectOption":
                    x += number(keys, "W") + number(keys, "SkipX")
            self._origin[name] = x
        return self._origin[name]

    def extent(self, name):
        """Left and right edge of an element on the canvas, or None for one
        that has no place of its own."""
        keys = self.sections.get(name)
        if keys is None or ("X" not in keys and "XRandom" not in keys):
            return None
        x = self.origin(name) + number(keys, "X")
        if "XRandom" in keys:
            spread = number(keys, "XRandom") / 2
            return x - spread, x + spread
        w = number(keys, "W") + number(keys, "WS")
        if keys.get("Origin") == "SelectOption":
            w += number(keys, "SkipX") + SELECT_OPTIONS_W
        left = x + number(keys, "XS") - number(keys, "Align", number(keys, "AlignH")) / 2 * w
        return left, left + w

    def group_extent(self, names):
        spans = [self.extent(n) for n in names]
        if any(s is None for s in spans):
            return None
        return min(s[0] for s in spans), max(s[1] for s in spans)


def is_template(name):
    return name.startswith("Origin")


def check_header(base, layout, faults):
    theme, own = base.sections.get("Theme", {}), layout.sections.get("Theme", {})
    for key in ("Name", "Creator", "Version", "Hue"):
        if theme.get(key) != own.get(key):
            faults.append("%s: [Theme] %s differs from %s" % (layout.name, key, base.name))
    if own.get("LayoutOf") != theme.get("Name"):
        faults.append("%s: [Theme] LayoutOf is not %s" % (layout.name, theme.get("Name")))
    if not layout.canvas or layout.canvas[1] != base.canvas[1]:
        faults.append("%s: [Theme] Canvas is not %d units high" % (layout.name, base.canvas[1]))


def check_same_keys(base, layout, faults):
    if list(base.sections) != list(layout.sections):
        missing = set(base.sections) ^ set(layout.sections)
        faults.append("%s: sections differ from %s: %s"
                      % (layout.name, base.name, ", ".join(sorted(missing)) or "order"))
    for name, keys in base.sections.items():
        other = layout.sections.get(name)
        if other is None or name == "Theme":
            continue
        if list(keys) != list(other):
            faults.append("%s: [%s] has other keys than in %s" % (layout.name, name, base.name))


def check_on_canvas(layout, faults):
    width = layout.canvas[0]
    for name in layout.sections:
        if is_template(name) or name.startswith(PLACED_BY_SCREEN):
            continue
        span = layout.extent(name)
        if span and (span[0] < -HALF_UNIT or span[1] > width + HALF_UNIT):
            faults.append("%s: [%s] runs from %g to %g, off the canvas 0..%d"
                          % (layout.name, name, span[0], span[1], width))


def check_anchors(base, layout, faults):
    width = layout.canvas[0]
    for group in CENTRED:
        span, base_span = layout.group_extent(group), base.group_extent(group)
        if span is None or base_span is None:
            faults.append("%s: [%s] has no place" % (layout.name, group[0]))
            continue
        off = (span[0] + span[1]) / 2 - width / 2
        base_off = (base_span[0] + base_span[1]) / 2 - base.canvas[0] / 2
        if abs(off - base_off) > HALF_UNIT:
            faults.append("%s: [%s] stands %g from the middle, in %s %g"
                          % (layout.name, ", ".join(group), off, base.name, base_off))
    for names, edge in ((LEFT, lambda s, w: s[0]), (RIGHT, lambda s, w: w - s[1])):
        for name in names:
            span, base_span = layout.extent(name), base.extent(name)
            if span is None or base_span is None:
                faults.append("%s: [%s] has no place" % (layout.name, name))
            elif edge(span, width) != edge(base_span, base.canvas[0]):
                faults.append("%s: [%s] is %g from its edge, in %s %g" % (
                    layout.name, name, edge(span, width), base.name,
                    edge(base_span, base.canvas[0])))
    full = FULL_WIDTH + [n for n in layout.sections if n.endswith(FULL_WIDTH_SUFFIXES)]
    for name in full:
        span = layout.extent(name)
        if span is None or abs(span[0]) > HALF_UNIT or abs(span[1] - width) > HALF_UNIT:
            faults.append("%s: [%s] does not span the canvas 0..%d: %s"
                          % (layout.name, name, width, span))


def check(folder, theme_file):
    base = Layout(os.path.join(folder, theme_file))
    faults = []
    if not base.canvas:
        return ["%s: [Theme] has no Canvas=WxH" % base.name]
    files = [f.strip() for f in base.sections["Theme"].get("Layouts", "").split(",") if f.strip()]
    if not files:
        faults.append("%s: [Theme] names no Layouts" % base.name)
    check_on_canvas(base, faults)
    for file_name in files:
        path = os.path.join(folder, file_name)
        if os.path.basename(file_name) != file_name or not os.path.isfile(path):
            faults.append("%s: the layout %r is not a file beside it" % (base.name, file_name))
            continue
        layout = Layout(path)
        check_header(base, layout, faults)
        if not layout.canvas:
            continue
        check_same_keys(base, layout, faults)
        check_on_canvas(layout, faults)
        check_anchors(base, layout, faults)
    return faults


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1])
        return 2
    faults = check(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else "Lumen.ini")
    for fault in faults:
        print(fault)
    print("%d fault(s) in the layouts" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
