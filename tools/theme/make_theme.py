#!/usr/bin/python3
"""Writes the Lumen theme files (one a layout) and the Lumen skin files.

The layouts are computed here rather than typed: every screen is described
by a few helper calls (a header, a stack of buttons, a column of option
selectors, a legend) and the helpers turn them into sections with their
numbered sub-sections, navigation targets and colours.

The same description is laid out on three canvases, all 600 units high and
as wide as the screen shapes they serve: 800 (4:3, Lumen.ini), 960 (16:10)
and 1067 (16:9). Each element's horizontal place is written against an
anchor of the canvas, so it lands where a designer would put it on a wider
screen: a plain number counts from the left edge, mid(dx) is an offset from
the middle, right(dx) a distance from the right edge, and W is the whole
width (full-width pictures). extra(share) is a share of the width beyond the
4:3 canvas, which wide lists take to grow. Positions inside a button, a
collection or an animated tree are relative to it and need no anchor.

Usage: make_theme.py THEMES_FOLDER SKINS_FOLDER
"""

import os
import sys

from make_textures import GENERATED, TEXTURES

THEME_NAME = "Lumen"
# The main menu's music, in every skin folder; written by
# tools/sounds/make_menu_music.py under the same name.
MENU_MUSIC = "menu_music.ogg"
BASE_W, H = 800, 600
# The layouts: file name and canvas width. The first is the theme itself and
# names the others in its [Theme] section; the game takes the one nearest the
# window's shape.
LAYOUTS = [(THEME_NAME + ".ini", 800), (THEME_NAME + " 16x9.ini", 1067),
           (THEME_NAME + " 16x10.ini", 960)]
W = BASE_W  # the width of the canvas being laid out


def mid(dx=0):
    """x at an offset from the middle of the canvas (on an odd width, the
    whole unit left of the middle)."""
    return W // 2 + dx


def right(dx):
    """x at a distance from the right edge of the canvas."""
    return W - dx


def extra(share):
    """A share of the width beyond the 4:3 canvas, even so that what grows
    by it stays centred."""
    return 2 * int((W - BASE_W) * share / 2)


# Fonts: 0 normal, 1 bold, 2 outlined. A text line is Size x 2.5 units high.
NORMAL, BOLD, OUTLINE = 0, 1, 2


def fmt(value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, float):
        text = ("%.4f" % value).rstrip("0").rstrip(".")
        return text if text not in ("", "-0") else "0"
    return str(value)


class Ini:
    def __init__(self):
        self.sections = {}

    def add(self, name, **keys):
        if name in self.sections:
            raise ValueError("section written twice: " + name)
        self.sections[name] = {k: v for k, v in keys.items() if v is not None}
        return name

    def text(self, header):
        lines = [header]
        for name, keys in self.sections.items():
            lines.append("")
            lines.append("[%s]" % name)
            for key, value in keys.items():
                lines.append("%s=%s" % (key, fmt(value)))
        return "\n".join(lines) + "\n"


T = Ini()

# ------------------------------------------------------------------ building


def static(name, tex, x, y, w, h, z=0.0, typ="rgba", color="White", alpha=None, **extra):
    return T.add(name, Tex=tex, Type=typ, X=x, Y=y, W=w, H=h, Z=z, Color=color, Alpha=alpha,
                 **extra)


def text(name, x, y, caption="", size=8.0, font=NORMAL, color="TextLight", align=0, z=0.0,
         **extra):
    return T.add(name, Text=caption, X=x, Y=y, Z=z, Font=font, Size=size, Color=color,
                 Align=align, **extra)


def button(name, x, y, w, h, caption="", keys=(-1, -1, -1, -1), origin="ButtonMenu", size=9.0,
           icon=None, visible=None, **extra):
    left, right, up, down = keys
    T.add(name, Origin=origin, X=x, Y=y, W=w, H=h, KeyLeft=left, KeyRight=right, KeyUp=up,
          KeyDown=down, Visible=visible, **extra)
    text_x = w / 2 + (12 if icon else 0)
    T.add(name + "Text1", Origin="Text1", X=text_x, Y=(h - size * 2.5) / 2, Text=caption,
          Size=size, SelectSize=size, DeselectSize=size)
    if icon:
        static(name + "Static1", icon, 12, (h - 32) / 2, 32, 32, z=0.2)
    return name


def list_keys(i, count, horizontal=False, wrap=True):
    prev = (i - 1) % count if wrap else (i - 1 if i > 0 else -1)
    nxt = (i + 1) % count if wrap else (i + 1 if i + 1 < count else -1)
    return (prev, nxt, -1, -1) if horizontal else (-1, -1, prev, nxt)


def button_column(prefix_names, x, y0, w, h, gap, captions, icons=None, first_index=0,
                  total=None):
    total = total or len(prefix_names)
    for i, name in enumerate(prefix_names):
        keys = list_keys(first_index + i, total)
        button(name, x, y0 + i * (h + gap), w, h, captions[i], keys,
               icon=icons[i] if icons else None)


SELECT_OPTIONS_W = 460  # the select widget's option area is this wide


def select(name, y, caption, w=240, h=40, skip=10):
    """A labelled option selector centred on the canvas: the caption bar at
    y, then after `skip` units the option area with its arrows (placed
    relative to it). On a wide canvas the caption bar takes half the extra
    width, room for long captions; the option area has a fixed width."""
    w += extra(0.5)
    x = mid(-(w + skip + SELECT_OPTIONS_W) // 2)
    assert x >= 0 and x + w + skip + SELECT_OPTIONS_W <= W, name
    T.add(name, Origin="SelectOption", Text=caption, X=x, Y=y, W=w, H=h, SkipX=skip)
    arrow = 28
    for side, ax, tex in (("ArrowLeft", 6, "ArrowLeft"),
                          ("ArrowRight", SELECT_OPTIONS_W - arrow - 6, "ArrowRight")):
        T.add(name + side, Tex=tex, Type="rgba", X=ax, Y=(h - arrow) // 2, W=arrow, H=arrow,
              Z=0.4, Color="ColorLight", SColor="ColorLightest", DColor="ColorLight", DInt=0.7)
    return name


def collection(name, x, y, z=0, statics=(), texts=(), visible=None):
    T.add(name, X=x, Y=y, Z=z, Visible=visible)
    for i, (tex, sx, sy, sw, sh, extra) in enumerate(statics, 1):
        static(name + "Static" + str(i), tex, sx, sy, sw, sh, **extra)
    for i, (caption, tx, ty, extra) in enumerate(texts, 1):
        text(name + "Text" + str(i), tx, ty, caption, **extra)


def legend(name, hints, visible=None):
    """A bar along the bottom with key pictures and what they do."""
    statics = [("LegendBar", 0, 0, W, 32, dict(color="ColorDarkest", alpha=0.95, z=0.8))]
    texts = []
    x = 24  # the hints start at the left edge
    for icon, caption in hints:
        statics.append((icon, x, 4, 24, 24, dict(z=0.85)))
        texts.append((caption, x + 30, 7, dict(size=6.5, color="TextDim", z=0.85)))
        x += 220  # fixed columns keep the hints tidy
    collection(name, 0, H - 32, z=1, statics=statics, texts=texts, visible=visible)


def basic(s, bg, title=None, subtitle=None, hints=(("ButtonNavi", "SING_HELP_NAVIGATE"),
                                                   ("ButtonEnter", "SING_HELP_SELECT")),
          music=None, effect=None, header=True, vignette=("Vignette", 0.9, "Font Black")):
    """The sections every screen has: background, vignette, legend, header."""
    T.add(s, Music=music)
    T.add(s + "Background", Tex=bg, Type="rgb" if bg else None, Color="ColorDark" if bg else None,
          Effect=effect)
    static(s + "StaticVignette", vignette[0], 0, 0, W, H, z=0.05, typ=vignette[2],
           color="Black", alpha=vignette[1])
    legend(s + "CollectionLegend", hints)
    # The header stands above the vignette, which would darken it in its corner.
    if header and title:
        text(s + "TextHeading", 40, 22, title, size=14, font=BOLD, z=0.5)
        static(s + "StaticHeaderLine", "GlowLine", 30, 78, 420, 14, z=0.1, color="ColorLight",
               alpha=0.8)
    if header and subtitle:
        text(s + "TextHeadingSub", 42, 58, subtitle, size=6.5, color="TextDim", z=0.5)


def hidden_text(name):
    text(name, 0, 0, "", size=6, Visible=0, A=0)


def hidden_static(name, tex="Panel"):
    static(name, tex, 0, 0, 1, 1, Visible=0, alpha=0)


# ----------------------------------------------------------------- templates


def templates(theme_keys):
    T.add("Theme", Name=THEME_NAME, Creator="Vocalumen", Version="1.0.0", Hue=219,
          Canvas="%dx%d" % (W, H), **theme_keys)
    T.add("Colors", TextLight="242 244 250", TextDim="168 176 196", TextDark="30 32 40",
          Gold="255 214 102", Silver="206 214 228", Bronze="214 150 96", Black="0 0 0",
          White="255 255 255", Panel="22 24 34", Glass="200 210 230", Warning="255 128 112")
    T.add("Effect1", Enabled="Yes", Chance=18, X=mid(), XRandom=W, dX=0, dXRandom=12, Y=612,
          YRandom=20, dY=-26, dYRandom=-30, A=0.75, dA=-0.12, Color="ColorLightest",
          ColorRandom="Black", W=6, WS=6, H=6)
    T.add("Effect2", Enabled="Yes", Chance=6, X=mid(), XRandom=W - 40, dX=0, dXRandom=6, Y=300,
          YRandom=560, dY=-4, dYRandom=-6, A=0.5, dA=-0.2, Color="White", ColorRandom="Black",
          W=4, WS=4, H=4)
    T.add("OriginButtonMenu", Tex="Button", Type="rgba", Color="ColorLight",
          SColor="ColorLight", SInt=1, SAlpha=1, DColor="ColorDark", DInt=0.55, DAlpha=0.8,
          Reflection=0)
    T.add("OriginButtonTile", Tex="Panel", Type="rgba", Color="ColorLight",
          SColor="ColorLight", SInt=1, SAlpha=1, DColor="ColorDark", DInt=0.6, DAlpha=0.85)
    T.add("OriginButtonRound", Tex="ButtonRound", Type="rgba", Color="ColorLight",
          SColor="ColorLightest", SInt=1, SAlpha=1, DColor="ColorDark", DInt=0.6,
          DAlpha=0.85)
    T.add("OriginText1", Font=BOLD, Size=9, Align=1, Color="TextLight", Z=0.5)
    T.add("OriginText2", Font=NORMAL, Size=7, Color="TextDim")
    T.add("OriginStatic1", Tex="Panel", Type="rgba", Color="ColorDarkest", Alpha=0.9)
    T.add("OriginSelectOption", Tex="SelectBar", TexSBG="SelectOptions", SkipX=10,
          Mode="slide", Fields=3, Color="ColorLight", DColor="ColorDark", TColor="TextLight",
          TDColor="TextDim", STColor="White", STDColor="Silver", Int=1, DInt=0.8, TInt=1,
          TDInt=0.9, STInt=1, STDInt=0.8, A=1, DA=0.85, TA=1, TDA=0.8)
    # Element templates for the animated trees.
    T.add("Origin1", Name="PopupText", Type="text", Font=NORMAL, Size=8, Color="TextLight",
          ShowAnimationType="fade 1", ShowAnimationTime=0.2)
    T.add("Origin2", Name="TreeStatic", Type="static", TexType="rgba", Color="White",
          ShowAnimationTime=0.25, HideAnimationTime=0.2)


# -------------------------------------------------------------------- menus


def welcome_loading():
    basic("Welcome", "BGLoading", hints=(("ButtonEnter", "SING_CONTINUE"),), header=False)
    static("WelcomeStaticLogo", "Logo", mid(-256), 200, 512, 128, z=0.3, color="ColorLightest")
    text("WelcomeTextLogo", mid(), 360, "", size=8, align=1, color="TextDim")

    basic("Loading", "BGLoading", hints=(), header=False)
    static("LoadingStaticLogo", "Logo", mid(-192), 170, 384, 96, z=0.3, color="ColorLightest")
    static("LoadingStaticProgress", "ProgressBar", mid(-150), 330, 300, 20, z=0.4,
           color="ColorLight")
    text("LoadingTextProgress", mid(), 362, "SING_LOADING_GAME_ENGINE", size=7, align=1,
         color="TextDim")


def profile_screens():
    basic("Profile", "BGMain", "SING_PLAYER_MODE", "SING_PLAYER_DESC")
    for n in range(1, 7):
        col, row = (n - 1) % 2, (n - 1) // 2
        keys = (n - 2 if col else -1, n if not col else -1, n - 3 if row else -1,
                n + 1 if row < 2 else 6)
        button("ProfileButtonPlayer%d" % n, mid(-250) + col * 260, 130 + row * 70, 240, 56,
               "P%d" % n, keys, icon="AvatarDefault")
    for i, (part, caption) in enumerate((("Create", "+"), ("Remove", "-"),
                                         ("Offline", "SING_CONTINUE"), ("Quit", "SING_EXIT"))):
        index = 6 + i
        button("ProfileButton" + part, mid(-320) + i * 165, 370, 150, 48, caption,
               (index - 1 if i else -1, index + 1 if i < 3 else -1, 4, -1), size=7)
    text("ProfileTextNetwork", mid(), 440, "", size=6.5, align=1, color="TextDim")

    for s, count in (("ProfileMenu", 5), ("ProfileCreate", 5), ("ProfileOnline", 5),
                     ("ProfileLocal", 4), ("ProfileLink", 4), ("ProfilePassword", 3)):
        basic(s, "BGMain", "SING_PLAYER_MODE")
        names = ["%sButton%d" % (s, n) for n in range(1, count + 1)]
        button_column(names, mid(-130), 130, 260, 50, 14, ["" for _ in names])
    text("ProfilePasswordTextLogin", mid(), 340, "", size=8, align=1)


def main_menu():
    basic("Main", "BGMain", hints=(("ButtonNavi", "SING_HELP_NAVIGATE"),
                                   ("ButtonEnter", "SING_HELP_SELECT")), header=False,
          effect=1, music=MENU_MUSIC)
    static("MainStaticLogo", "Logo", mid(-224), 40, 448, 112, z=0.3, color="ColorLightest")
    text("MainTextDescription", mid(), 482, "", size=10, font=BOLD, align=1, z=0.5)
    text("MainTextDescriptionLong", mid(), 512, "", size=6.5, align=1, color="TextDim", z=0.5,
         W=560, WStyle="MultiLine")
    text("MainTextNet", right(20), 10, "", size=6, align=2, color="Gold", z=0.5)
    names = ["MainButtonSolo", "MainButtonJukebox", "MainButtonOptions", "MainButtonExit"]
    captions = ["SING_SING", "SING_MAIN_JUKEBOX", "SING_GAME_OPTIONS", "SING_EXIT"]
    icons = ["IconNotes", "IconVideo", "IconOptions", "IconExit"]
    x, y0, w, h, gap = mid(-130), 196, 260, 54, 14
    for i, name in enumerate(names):
        button(name, x, y0 + i * (h + gap), w, h, captions[i], list_keys(i, 4), icon=icons[i],
               SelectX=x - 10, SelectW=w + 20, SelectY=y0 + i * (h + gap) - 2,
               SelectH=h + 4)
    # Read by the theme but never shown: the main menu has no login button.
    button("MainButtonLogin", x, 0, w, h, "SING_MAIN_LOGIN", visible=0)
    # The animated tree over the menu: a slow shimmer of particles and a glow
    # line under the logo.
    T.add("2", Name="2", Type="", W=0, H=0, ShowAnimationTime=0.3)
    T.add("21", Name="Sparkles", Type="particles", Effect=2, Alpha=1)
    T.add("22", Origin="TreeStatic", Name="LogoGlow", Tex="GlowLine", X=mid(-200), Y=150, W=400,
          H=16, Color="ColorLight", Alpha=0.9)


def game_setup():
    basic("Mode", "BGMain", "SING_CHOOSE_MODE", "SING_MODE_DESC")
    icons = ["IconNotes", "IconPlayers", "IconTrophy"]
    for i, part in enumerate(("Normal", "Party", "Tournament")):
        name = "ModeButton" + part
        x = mid(-330) + i * 230
        # Buttons of the set-up screens stand above the vignette (depth 0.05).
        T.add(name, Origin="ButtonTile", X=x, Y=190, W=200, H=220, Z=0.2, SelectY=178,
              SelectH=244, SelectX=x - 8, SelectW=216, KeyLeft=(i - 1) % 3,
              KeyRight=(i + 1) % 3, KeyUp=-1, KeyDown=-1)
        static(name + "Static1", icons[i], 60, 34, 80, 80, z=0.5, color="ColorLightest")
        key = "SING_MODE_" + part.upper()
        T.add(name + "Text1", Origin="Text1", X=100, Y=130, Text=key, Size=10)
        T.add(name + "Text2", Origin="Text2", X=100, Y=166, Text=key + "_DESC", Size=6,
              Align=1, W=176, WStyle="MultiLine", Z=0.5)

    # The count and name screens copy one template per button and give each
    # copy its place (XS from the centre line, Y, and for one line WS), so
    # the templates stand on the centre line and are centred on it.
    for s, title, icon in (("MicrophoneCount", "SING_MICROPHONES", "IconMicrophone"),
                           ("PlayerCount", "SING_PLAYERS", "IconPlayers")):
        basic(s, "BGMain", title, title + "_DESC")
        T.add(s + "ButtonCount", Origin="ButtonMenu", X=mid(), Y=400, W=0, WS=160, H=64, Z=0.2,
              Align=1, SelectSize=1.08, KeyLeft=-1, KeyRight=-1, KeyUp=-1, KeyDown=-1)
        T.add(s + "ButtonCountText1", Origin="Text1", X=0, Y=(64 - 14 * 2.5) / 2, Text="",
              Size=14, SelectSize=14, DeselectSize=14)
        static(s + "StaticMicrophone", icon, mid(-64), 170, 128, 128, z=0.3,
               color="ColorLightest", alpha=0.9)

    basic("Name", "BGMain", "SING_ENTER_PLAYER_NAME", "SING_PLAYER_NAME_DESC")
    for n in range(1, 7):
        col, row = (n - 1) % 2, (n - 1) // 2
        name = "NameButtonPlayer%d" % n
        T.add(name, Origin="ButtonMenu", X=mid(), Y=400 + row * 70, XS=(col - 0.5) * 220, W=0,
              WS=200, H=56, Align=1, KeyLeft="PREVIOUS_PLAYER", KeyRight="NEXT_PLAYER",
              # The old key words: 103 steps back through the profiles, 102 on.
              KeyUp="NEXT_PROFILE", KeyDown="PREVIOUS_PROFILE")
        static(name + "Static1", "AvatarDefault", -94, 8, 40, 40, z=0.5)
        T.add(name + "Text1", Origin="Text1", X=14, Y=(56 - 9 * 2.5) / 2, Text="", Size=9)
    static("NameStaticAvatar", "AvatarDefault", mid(-48), 150, 96, 96, z=0.3, alpha=0.9)
    text("NameTextConsole", mid(), 330, "", size=7, align=1, color="Gold")

    basic("Level", "BGMain", "SING_DIFFICULTY", "SING_DIFFICULTY_SELECT")
    for i, part in enumerate(("Easy", "Medium", "Hard", "Dynamic")):
        name = "LevelButton" + part
        x = mid(-340) + i * 175
        T.add(name, Origin="ButtonTile", X=x, Y=220, W=160, H=160, Z=0.2, SelectX=x - 6,
              SelectY=212, SelectW=172, SelectH=176, KeyLeft=(i - 1) % 4, KeyRight=(i + 1) % 4,
              KeyUp=-1, KeyDown=-1)
        for star in range(i + 1 if i < 3 else 3):
            static("%sStatic%d" % (name, star + 1), "Badge", 80 - (min(i, 2) + 1) * 14 + star * 28,
                   40, 24, 24, z=0.5, color="Gold" if i == 3 else "ColorLightest")
        T.add(name + "Text1", Origin="Text1", X=80, Y=100, Text="SING_" + part.upper())

    basic("NowPlaying", "BGMain", "SING_NOW_PLAYING", "SING_NOW_PLAYING_DESC",
          hints=(("ButtonEnter", "SING_CONTINUE"),))
    text("NowPlayingTextRound", mid(), 150, "", size=16, font=BOLD, align=1, color="Gold", z=0.5)
    static("NowPlayingStaticMicrophone", "IconMicrophone", mid(-40), 230, 80, 80, z=0.3,
           color="ColorLightest", alpha=0.9)
    # One singer's card; the screen puts the collection's origin at the top
    # centre of each card: three to a row, a lone singer in the middle.
    collection("NowPlayingCollectionPlayer", 0, 0, z=1,
               statics=[("RowPanel", -115, 0, 230, 64, dict(color="ColorDark")),
                        ("AvatarDefault", -105, 8, 48, 48, dict(z=0.1))],
               texts=[("", 22, 20, dict(size=9, align=1, font=BOLD, SelectSize=10))])


def song_info(prefix):
    """Artist, title and the other song texts under the covers.

    The chessboard moves these to a column on the left: texts keep their Y
    and go to x = XS + 110, so each is placed by X (centre under the roulette)
    plus an XS offset that holds in both layouts."""
    text(prefix + "TextArtist", mid(), 418, "", size=9, align=1, color="TextDim", z=0.6)
    text(prefix + "TextTitle", mid(), 436, "", size=12, font=BOLD, align=1, z=0.6)
    text(prefix + "TextYear", mid(), 468, "", size=6.5, align=1, color="TextDim", z=0.6)
    text(prefix + "TextNumber", mid(), 512, "", size=6, align=1, color="TextDim", z=0.6)
    text(prefix + "TextSorting", right(30), 44, "", size=6, align=2, color="TextDim", z=0.6)
    text(prefix + "TextFilter", mid(), 96, "", size=8, align=1, color="Gold", z=0.6)
    text(prefix + "TextConsole", mid(), 540, "", size=6.5, align=1, color="TextDim", z=0.6)
    # The selected song's cover beside the chessboard (the roulette hides it).
    T.add(prefix + "ButtonCover", Origin="ButtonMenu", Tex="SongCover", Type="plain", X=15,
          Y=118, W=190, H=190, Z=0.3, SelectW=190, SelectH=190, DColor="White", SColor="White",
          DInt=1, SInt=1, DAlpha=1, Reflection=0.3, ReflectionSpacing=2)
    for icon, tex, xs in (("HardDiskIcon", "IconDisk", -49), ("LyricsIcon", "IconLyrics", -23),
                          ("NotesIcon", "IconNotes", 3), ("VideoIcon", "IconVideo", 29)):
        static(prefix + icon, tex, mid(), 488, 20, 20, z=0.6, color="ColorLightest", XS=xs)
    # Above every cover of the roulette, so they stay visible and clickable.
    for side, tex, x in (("Left", "ArrowLeft", 40), ("Right", "ArrowRight", right(80))):
        T.add(prefix + "Button" + side, Tex=tex, Type="rgba", X=x, Y=230, W=40, H=40, Z=1,
              Color="ColorLight", SColor="ColorLightest", DColor="ColorLight", DInt=0.7,
              KeyLeft=-1, KeyRight=-1, KeyUp=-1, KeyDown=-1)


def song_screens():
    basic("Song", "BGSong", "SING_SONG_SELECTION",
          hints=(("ButtonNavi", "SING_HELP_SONG_CHOOSE_SONG"), ("ButtonEnter", "SING_HELP_SELECT"),
                 ("ButtonAZ", "SING_HELP_SONG_SELECTION_FILTER")))
    legend("SongCollectionLegendChessboard", (("ButtonNavi", "SING_HELP_SONG_CHOOSE_SONG"),
                                             ("ButtonEnter", "SING_HELP_SELECT")))
    # The info panel sits under the roulette (centred) and, in the chessboard,
    # in the left column (the layout moves the collection to X 0, XS 10).
    collection("SongCollectionInfo", mid(-100), 0, z=0,
               statics=[("PanelWide", -15, 408, 230, 120, dict(color="ColorDarkest",
                                                              alpha=0.85)),
                        ("GlowLine", -130, 402, 460, 12, dict(color="ColorLight", alpha=0.8))])
    # The board: its covers start at the collection's XS and Y; the roulette
    # spreads the panel over the whole width behind the covers. Right of the
    # info column, the board takes all the extra width: more covers a row.
    collection("SongCollectionChessboard", 0, 100, z=0,
               statics=[("PanelWide", 0, 0, 550 + extra(1), 450,
                         dict(color="ColorDarkest", alpha=0.6))])
    T.sections["SongCollectionChessboard"]["XS"] = 240
    song_info("Song")
    text("SongTextNonPartyHint", mid(), 540, "", size=6, align=1, color="TextDim")
    for n in range(1, 7):
        T.add("SongButtonAvatar%d" % n, Origin="ButtonRound", Tex="AvatarDefault",
              X=right(30 + n * 44), Y=64, W=38, H=38, Z=0.7, KeyLeft=-1, KeyRight=-1, KeyUp=-1,
              KeyDown=-1)
        T.add("SongButtonAvatar%dText1" % n, Origin="Text1", X=19, Y=40, Text="",
              Size=5.5)
    # The roulette centres the front cover on X; Y is its top edge.
    T.add("SongCover", X=mid(), Y=140, W=200, H=200, Style=4, Reflections=1)
    T.add("SongEqualizer", Visible=1, Direction=0, Alpha=1, X=mid(-100), Y=392, Z=1, PieceW=10,
          PieceH=4, Space=2, Bands=17, Length=10)

    # Drawn over the song screen: no background of its own, a shade instead.
    basic("SongMenu", None, "SING_MENU", header=False, vignette=("Shade", 0.6, "rgba"))
    # Its hints replace the song screen's: an opaque bar hides those.
    T.sections["SongMenuCollectionLegendStatic1"]["Alpha"] = 1
    static("SongMenuStaticPanel", "Panel", mid(-150), 180, 300, 240, z=0.8,
           color="ColorDarkest", alpha=0.95)
    names = ["SongMenuButton%d" % n for n in (1, 2, 3)]
    button_column(names, mid(-120), 215, 240, 48, 14,
                  ["SING_SONG_MENU_SING", "SING_SONG_MENU_FREEPLAY", "SING_EXIT"])
    for n in (1, 2, 3):
        T.sections["SongMenuButton%d" % n]["Z"] = 0.9
    text("SongMenuDownloadText", mid(), 390, "", size=6, align=1, color="TextDim", z=0.9)
    static("SongMenuDownloadStatic", "ProgressBar", mid(-100), 400, 200, 12, z=0.9,
           color="ColorDark", Visible=0)
    static("SongMenuDownloadStaticProgress", "ProgressBar", mid(-100), 400, 0, 12, z=0.95,
           color="ColorLight", Visible=0)

    # The cover and its texts stay together in the middle; the button keeps
    # to the bottom right corner.
    basic("SongDetails", "BGSong", "SING_SONG_SELECTION")
    static("SongDetailsStaticCover", "SongCover", mid(-320), 130, 240, 240, z=0.4, typ="plain",
           Reflection=0.4, ReflectionSpacing=2)
    for i, part in enumerate(("Artist", "Title", "Album", "Year", "Genre", "Video")):
        text("SongDetailsText" + part, mid(-40), 140 + i * 36, "", size=9 if i < 2 else 7,
             font=BOLD if i == 1 else NORMAL, color="TextLight" if i < 2 else "TextDim")
    button("SongDetailsButtonBack", right(240), 480, 180, 48, "SING_CONTINUE")

    basic("Jukebox", "BGSong", "SING_MAIN_JUKEBOX",
          hints=(("ButtonNavi", "SING_HELP_CHOOSE_SONG"), ("ButtonEnter", "SING_HELP_SELECT")))
    legend("JukeboxCollectionLegendChessboard", (("ButtonNavi", "SING_HELP_CHOOSE_SONG"),
                                                ("ButtonEnter", "SING_HELP_SELECT")))
    song_info("Jukebox")
    T.add("JukeboxCover", X=mid(), Y=140, W=200, H=200, Style=4, Reflections=1)

    # The screen shows the song selection's background and no legend; the
    # picture and text are one of the credits, the picture's name set by it.
    basic("SongLoading", "BGLoading", header=False, hints=())
    text("SongLoadingTextHeading", mid(), 70, "SING_SONG_LOADING", size=12, font=BOLD, align=1,
         z=0.5)
    static("SongLoadingStaticFrame", "Panel", mid(-120), 140, 240, 240, z=0.3,
           color="ColorDarkest", alpha=0.9)
    static("SongLoadingStaticImage", "SongCover", mid(-100), 160, 200, 200, z=0.4, typ="plain")
    text("SongLoadingTextDesc", mid(), 400, "", size=9, align=1, W=600, WStyle="MultiLine", z=0.5)


# --------------------------------------------------------------- sing & score


def sing_box(prefix, x, y, player_color):
    static(prefix + "ScoreStatic", "ScoreBox", x, y, 150, 46, z=0.6, color=player_color,
           alpha=0.9)
    static(prefix + "AvatarStatic", "AvatarDefault", x + 6, y + 5, 36, 36, z=0.7)
    text(prefix + "ScoreText", x + 144, y + 12, "", size=9, font=BOLD, align=2, z=0.8)
    text(prefix + "AvatarText", x + 24, y + 15, "", size=6, align=1, z=0.8)


def sing_collection(name, player):
    """A singer's box on the sing screen: the screen moves the box picture
    (anchored at its right edge, width in WS) and the texts; the avatar sits
    at the collection's left."""
    color = "P%dDark" % player
    collection(name, 0, 0, z=1,
               statics=[("ScoreBox", right(107), 0, 0, 38,
                         dict(color=color, alpha=0.9, Align=2, WS=120)),
                        ("AvatarDefault", 0, 2, 36, 36, dict(z=0.1))],
               texts=[("", right(108), 4, dict(size=11, font=BOLD, align=2)),
                      ("P%d" % player, 0, 10, dict(size=6))])


def sing_screen():
    basic("Sing", "BGSing", header=False, hints=())
    # The lyric lines sit at y 495 (current) and 535 (next), the translation
    # at y 12; the time bar runs along the bottom edge under the lyrics.
    static("SingStaticTime", "TimeBar", 20, 588, W - 40, 8, z=0.5, color="ColorLight", alpha=0.55)
    text("SingTimeText", right(20), 470, "", size=6, align=2, color="TextDim", z=0.6)
    static("SingStaticLyrics", "LyricsBand", 0, 474, W, 112, z=0.3, alpha=0.95)
    static("SingStaticLyricsTranslate", "LyricsBand", 0, 2, W, 52, z=0.3, alpha=0.6)
    static("SingStaticInfo", "PanelWide", mid(-200), 240, 400, 100, z=0.5, color="ColorDarkest",
           alpha=0.85)
    text("SingTextTitle", mid(), 258, "", size=11, font=BOLD, align=1, z=0.6)
    text("SingTextArtist", mid(), 292, "", size=8, align=1, color="TextDim", z=0.6)
    text("SingTextAlbum", mid(), 316, "", size=6, align=1, color="TextDim", z=0.6)
    # The singers' boxes keep to the right edge.
    sing_box("Sing1P1", right(170), 30, "P1Dark")
    for prefix, y, p in (("Sing2P1", 30, 1), ("Sing2P2", 240, 2), ("Sing3P1", 30, 1),
                         ("Sing3P2", 170, 2), ("Sing3P3", 310, 3)):
        sing_box(prefix, right(170), y, "P%dDark" % p)
    T.add("SingSingNotes", Z=0.4)
    for n in range(1, 7):
        collection("SingSingNotesCollection%d" % n, 0, 0, z=0)
    T.add("SingSingData", Z=0.6)
    for n in range(1, 7):
        sing_collection("SingSingDataCollection%d" % n, n)


def score_box_collection(name, w, h):
    """One score box: background, avatar, bar background and its cap, bar
    fill and its cap; texts: name, rating, notes, line bonus, golden notes,
    total, four captions, and the "P" label shown without an avatar. The
    screen appends the player number to the box and bar picture names and
    gives them the player's hue, so those pictures are "rgba colored"."""
    compact = h < 300
    bar_x = w - 44
    bar_top = 70 if not compact else 54
    bar_h = h - bar_top - 16
    hue = dict(typ="rgba colored", alpha=0.95)
    statics = [("ScoreCard", 0, 0, w, h, hue),
               ("AvatarDefault", 12, 12, 48 if compact else 56, 48 if compact else 56,
                dict(z=0.1)),
               ("ScoreBarBack", bar_x, bar_top, 24, bar_h, dict(typ="rgba colored", alpha=0.35)),
               ("ScoreBarBackCap", bar_x, bar_top - 12, 24, 12,
                dict(typ="rgba colored", alpha=0.35)),
               ("ScoreBarFill", bar_x, bar_top, 24, bar_h, hue),
               ("ScoreBarFillCap", bar_x, bar_top - 12, 24, 12, hue)]
    row0 = 84 if not compact else 66
    step = 34 if not compact else 26
    row = lambda i: row0 + i * step  # noqa: E731
    size = 8 if not compact else 7
    texts = [("", 70 if compact else 78, 16, dict(size=8.5, font=BOLD)),
             ("", 70 if compact else 78, 40 if compact else 44, dict(size=6, color="Gold")),
             ("", bar_x - 12, row(0), dict(size=size, align=2)),
             ("", bar_x - 12, row(1), dict(size=size, align=2)),
             ("", bar_x - 12, row(2), dict(size=size, align=2)),
             ("", bar_x - 12, row(3) + 6, dict(size=size + 3, font=BOLD, align=2))]
    for i, caption in enumerate(("SING_SCORE_NOTES", "SING_SCORE_LINE_BONUS",
                                 "SING_SCORE_GOLDEN_NOTES")):
        texts.append((caption, 14, row(i), dict(size=6, color="TextDim")))
    texts.append(("SING_SCORE_TOTAL", 14, row(3) + 10, dict(size=6, color="TextLight")))
    texts.append(("P", 36 if compact else 40, 24, dict(size=8, align=1, font=BOLD)))
    collection(name, 0, 0, z=1, statics=statics, texts=texts)


def score_screen():
    basic("Score", "BGScore", "SING_SCORE",
          hints=(("ButtonEnter", "SING_CONTINUE"),))
    T.add("ScoreScore", Z=0.5)
    # Boxes for one, two, three and four to six singers; the screen places them.
    score_box_collection("ScoreScoreCollection1", 454, 380)
    score_box_collection("ScoreScoreCollection2", 360, 380)
    score_box_collection("ScoreScoreCollection3", 360, 380)
    score_box_collection("ScoreScoreCollection4", 240, 380)
    score_box_collection("ScoreScoreCollection5", 240, 210)
    # Above the vignette, which would darken them in their corner.
    text("ScoreTextArtist", right(20), 24, "", size=7, align=2, color="TextDim", z=0.5)
    text("ScoreTextTitle", right(20), 44, "", size=9, font=BOLD, align=2, z=0.5)
    text("ScoreTextArtistTitle", mid(), 460, "", size=6, align=1, color="TextDim", Visible=0)
    text("ScoreTextDifficultyLevel", right(20), 70, "SING_DIFFICULTY", size=6.5, align=2,
         color="Gold", z=0.5)
    # Shown only when a result could not be written to a singer's profile.
    text("ScoreTextSaveError", mid(), 534, "", size=7, align=1, color="Warning", z=0.9)
    # The per-player records of the older score layout: read, not shown.
    for n in range(1, 7):
        hidden_static("ScorePlayer%dStaticBox" % n)
        for part in ("Name", "Score", "Notes", "NotesScore", "LineBonus", "LineBonusScore",
                     "GoldenNotes", "GoldenNotesScore", "Total", "TotalScore"):
            hidden_text("ScoreText%s%d" % (part, n))
        for part in ("BoxDark", "BackLevel", "BackLevelRound", "Level", "LevelRound"):
            hidden_static("ScoreStatic%s%d" % (part, n))

    basic("Top5", "BGTop5", "SING_TOP_5_CHARTS", hints=(("ButtonEnter", "SING_CONTINUE"),))
    hidden_text("Top5TextLevel")
    hidden_text("Top5TextDifficultyLevel")
    hidden_text("Top5TextArtistTitle")
    for n in range(1, 6):
        hidden_static("Top5StaticNumber%d" % n)
        hidden_text("Top5TextNumber%d" % n)
        hidden_text("Top5TextName%d" % n)
        hidden_text("Top5TextScore%d" % n)
    # The screen's animated tree: song line, difficulty and the rows.
    T.add("6", Name="TopFive", Type="", W=0, H=0)
    T.add("TopFive1", Origin="PopupText", Name="TextArtistTitle", X=mid(), Y=110, Size=9,
          AlignH=1, Font=BOLD)
    T.add("TopFive2", Origin="PopupText", Name="TextDifficulty", X=mid(), Y=140, Size=6.5,
          AlignH=1, Color="Gold")
    # The rows stay centred; on a wide canvas they grow by half the extra
    # width, room for long names.
    grow = extra(0.5)
    T.add("TopFive3", Name="TopFiveList", Type="top5", X=mid(-250 - grow // 2), Y=190, W=0, H=0,
          ShowAnimationTime=0.2)
    T.add("TopFiveTopFiveList1", Name="Row", Type="topfiveplayer", X=0, Y=0, W=0, H=0)
    T.add("TopFiveTopFiveListRow1", Origin="TreeStatic", Name="StaticRow", Tex="RowPanel",
          X=46, Y=0, W=454 + grow, H=44, Color="ColorDarkest", Alpha=0.85)
    T.add("TopFiveTopFiveListRow2", Origin="TreeStatic", Name="StaticPlayerBox", Tex="Badge",
          X=0, Y=2, W=40, H=40, Color="ColorLight")
    T.add("TopFiveTopFiveListRow3", Origin="PopupText", Name="TextNumber", X=20, Y=10,
          Size=8, AlignH=1, Font=BOLD, Color="TextDark")
    T.add("TopFiveTopFiveListRow4", Origin="PopupText", Name="TextName", X=62, Y=10, Size=8)
    T.add("TopFiveTopFiveListRow5", Origin="PopupText", Name="TextScore", X=484 + grow, Y=10,
          Size=8, AlignH=2, Font=BOLD)


# ------------------------------------------------------------------ options


OPTION_SCREENS = [
    ("OptionsGame", "SING_OPTIONS_GAME", [
        ("Players", "SING_PLAYER_MODE"), ("SongDisplay", "SING_OPTIONS_GAME_SONG_DISPLAY"),
        ("Language", "SING_OPTIONS_GAME_LANGUAGE"), ("Tabs", "SING_OPTIONS_GAME_TABS"),
        ("Sorting", "SING_OPTIONS_GAME_SORTING"), ("Debug", "SING_OPTIONS_GAME_DEBUG")], "7"),
    ("OptionsGraphics", "SING_OPTIONS_GRAPHICS", [
        ("Fullscreen", "SING_OPTIONS_GRAPHICS_FULLSCREEN"),
        ("Resolution", "SING_OPTIONS_GRAPHICS_RESOLUTION"),
        ("Quality", "SING_OPTIONS_GRAPHICS_QUALITY"),
        ("Oscilloscope", "SING_OPTIONS_GRAPHICS_OSCILLOSCOPE"),
        ("MovieSize", "SING_OPTIONS_GRAPHICS_MOVIE_SIZE")], "8"),
    ("OptionsSound", "SING_OPTIONS_SOUND", [
        ("MicBoost", "SING_OPTIONS_SOUND_MIC_BOOST"),
        ("ClickAssist", "SING_OPTIONS_SOUND_CLICK_ASSIST"),
        ("BeatClick", "SING_OPTIONS_SOUND_BEAT_CLICK"),
        ("Threshold", "SING_OPTIONS_SOUND_THRESHOLD"), ("Echo", "SING_OPTIONS_SOUND_ECHO"),
        ("PreviewVolume", "SING_OPTIONS_SOUND_PREVIEW_VOLUME"),
        ("Buffer", "SING_OPTIONS_SOUND_BUFFER"),
        ("GuideVoice", "SING_OPTIONS_SOUND_GUIDE_VOICE")], None),
    ("OptionsLyrics", "SING_OPTIONS_LYRICS", [
        ("LyricsFont", "SING_OPTIONS_LYRICS_FONT"), ("LyricsEffect", "SING_OPTIONS_LYRICS_EFFECT"),
        ("Solmization", "SING_OPTIONS_LYRICS_SOLMIZATION")], None),
    ("OptionsThemes", "SING_OPTIONS_THEMES", [
        ("Theme", "SING_OPTIONS_THEMES_THEME"), ("Skin", "SING_OPTIONS_THEMES_SKIN"),
        ("Color", "SING_OPTIONS_THEMES_COLOR")], "9"),
    ("OptionsRecord", "SING_OPTIONS_RECORD", [
        ("Card", "SING_OPTIONS_RECORD_CARD"), ("Input", "SING_OPTIONS_RECORD_INPUT"),
        ("ChannelL", "SING_OPTIONS_RECORD_CHANNEL_L"),
        ("ChannelR", "SING_OPTIONS_RECORD_CHANNEL_R")], None),
    ("OptionsNetwork", "SING_OPTIONS_NETWORK", [
        ("VersionCheck", "SING_OPTIONS_NETWORK_VERSION_CHECK"),
        ("NetworkSongs", "SING_OPTIONS_NETWORK_SONGS"),
        ("AutoSongUpdates", "SING_OPTIONS_NETWORK_AUTO_SONG_UPDATES"),
        ("Phones", "SING_OPTIONS_NETWORK_PHONES")], None),
]


def options_menu():
    basic("Options", "BGOptions", "SING_OPTIONS", "SING_OPTIONS_DESC")
    parts = ["Game", "Graphics", "Sound", "Lyrics", "Themes", "Record", "Network", "Exit"]
    captions = ["SING_OPTIONS_GAME", "SING_OPTIONS_GRAPHICS", "SING_OPTIONS_SOUND",
                "SING_OPTIONS_LYRICS", "SING_OPTIONS_THEMES", "SING_OPTIONS_RECORD",
                "SING_OPTIONS_NETWORK", "SING_OPTIONS_EXIT"]
    # Two columns of four; Left and Right jump between the columns.
    for i, part in enumerate(parts):
        col, row = i // 4, i % 4
        up = i - 1 if row > 0 else (i + 3)
        down = i + 1 if row < 3 else (i - 3)
        other = i + 4 if col == 0 else i - 4
        button("OptionsButton" + part, mid(-250) + col * 260, 140 + row * 72, 240, 56, captions[i],
               (other, other, up, down))
    text("OptionsTextDescription", mid(), 450, "", size=8, align=1, color="TextDim")

    for s, title, selects, tree in OPTION_SCREENS:
        basic(s, "BGOptions", title, title + "_DESC")
        count = len(selects)
        gap = min(52, 360 // count)
        for i, (part, caption) in enumerate(selects):
            section = s + "Select" + part
            if s == "OptionsGraphics" and part == "Resolution":
                section = "OptionsGraphicsSelectResolution"
            select(section, 110 + i * gap, caption)
        # Above the vignette in the corner, so it reads as a button.
        button(s + "ButtonExit", right(240), 500, 200, 48, "SING_OPTIONS_EXIT",
               (-1, -1, count - 1, -1), Z=0.1, SZ=0.1, DZ=0.1)
        if s == "OptionsRecord":
            text("OptionsRecordTextConsole", mid(), 470, "", size=6.5, align=1, color="Gold",
                 z=0.1)
            # The microphone delay under the channels, and its measurement
            # beside the exit.
            select("OptionsRecordSelectMicDelay", 110 + count * gap + 24,
                   "SING_OPTIONS_RECORD_MIC_DELAY")
            button("OptionsRecordButtonCalibrate", right(460), 500, 200, 48,
                   "SING_OPTIONS_RECORD_CALIBRATE", (-1, -1, count, count + 2))
        if s == "OptionsNetwork":
            # The phones screen, beside the exit.
            button("OptionsNetworkButtonPhones", right(460), 500, 200, 48,
                   "SING_OPTIONS_NETWORK_PHONES_SCREEN", (-1, count, count - 1, -1))
        if tree:
            name = "Restart" + s[len("Options"):]
            T.add(tree, Name=name, Type="", W=0, H=0)
            # Both end left of the exit button; the screen places the icon
            # left of the text once the text's width is known. Not displayed
            # until a change needs a restart.
            T.add(name + "1", Origin="TreeStatic", Name="StaticIconRestart", Tex="IconRestart",
                  X=right(300), Y=510, W=28, H=28, AlignH=2, Color="Gold", Display=0, Visible=0)
            T.add(name + "2", Origin="PopupText", Name="TextRestart", X=right(260), Y=514,
                  Text="SING_OPTIONS_RESTART_HINT", Size=7, AlignH=2, Color="Gold",
                  Display=0, Visible=0)


def phones_screen():
    # The QR code, the address, the phones and the queue are drawn by the
    # screen itself on the right of the header.
    basic("Phones", "BGOptions", "SING_PHONES", "SING_PHONES_DESC",
          hints=(("ButtonNavi", "SING_HELP_NAVIGATE"), ("ButtonEnter", "SING_PHONES_PLAY")))


def help_screen():
    basic("Help", "BGOptions", "SING_HELP_NAVIGATE", header=False,
          hints=(("ButtonEnter", "SING_CONTINUE"),))
    # The screen behind is dimmed so the help reads on any screen.
    static("HelpStaticShade", "Shade", 0, 0, W, H, z=0.1, color="Black", alpha=0.6)
    static("HelpStaticPanel", "Panel", mid(-340), 60, 680, 470, z=0.2, color="ColorDarkest",
           alpha=0.9)
    button("HelpButtonOK", mid(160), 480, 160, 44, "SING_POPUP_OK")
    T.sections["HelpButtonOK"]["Z"] = 0.5
    static("HelpStaticIcon", "ButtonNavi", mid(-310), 90, 40, 40, z=0.5)
    text("HelpTextDescription", mid(-310), 100, "", size=7, z=0.5)


def popup():
    # The pop-up: the screen behind dimmed (and blurred where the graphics
    # quality allows), a panel with an icon, a title, a message and its buttons.
    T.add("1", Name="Popup", Type="", X=0, Y=0, W=0, H=0, ShowAnimationTime=0.2,
          HideAnimationTime=0.15)
    T.add("Popup1", Name="Shade", Type="effect", Shader="blurbehind", Alpha=1)
    # The screen behind stays in sight, dimmed: the shade fades in to its own
    # alpha ("fade 1" would end fully black) and out again.
    T.add("Popup2", Origin="TreeStatic", Name="StaticShade", Tex="Shade", X=0, Y=0, W=W,
          H=H, Color="Black", Alpha=0.55, ShowAnimationType="normal",
          HideAnimationType="fade")
    T.add("Popup3", Origin="TreeStatic", Name="StaticPanel", Tex="Panel", X=mid(-220), Y=170,
          W=440, H=260, Color="ColorDarkest", Alpha=0.96)
    T.add("Popup4", Origin="TreeStatic", Name="StaticIcon", Tex="IconQuestion", X=mid(-194),
          Y=196, W=48, H=48, Color="ColorLightest")
    T.add("Popup5", Origin="PopupText", Name="TextTitle", X=mid(-130), Y=204, Size=10, Font=BOLD)
    # The pop-up makes each of its buttons from "Popup6". Above the panel for
    # the mouse; a button's picture shows half lit until it is the chosen one.
    T.add("Popup6", Name="Button", Type="button", X=mid(-60), Y=368, W=120, H=40, Z=1,
          Selectable=1, Color="ColorLight")
    T.add("Popup7", Origin="PopupText", Name="TextMsg", X=mid(-194), Y=262, W=388, Size=7,
          WStyle="MultiLine", Color="TextDim")
    T.add("PopupButton1", Origin="TreeStatic", Name="StaticSelected", Tex="Button", X=0, Y=0,
          W=120, H=40, Color="ColorLight", Selectable=1, ShowAnimationType="fade 0.5",
          SelectAnimationType="fade 1")
    T.add("PopupButton2", Origin="PopupText", Name="Text", X=60, Y=9, Size=8, AlignH=1,
          Font=BOLD)


# --------------------------------------------------------------------- skin


# Skins of the theme: (name, folder, what sets its pictures apart). The
# pictures are drawn by make_textures.py into each folder.
SKINS = [("Lumen", "Lumen", "soft light ribbons and round corners"),
         ("Lumen Aurora", "LumenAurora", "northern lights and crisper corners")]


def write_skin(skins_folder, name, folder, look):
    path = os.path.join(skins_folder, folder)
    os.makedirs(path, exist_ok=True)
    lines = ["; The %s skin: %s, in grey scale so the theme colour tints it." % (name, look),
             "; Written by tools/theme/make_theme.py.", "", "[Skin]", "Version=1.0.0",
             "Theme=" + THEME_NAME, "Name=" + name, "Creator=Vocalumen", "",
             "[Textures]"]
    for texture, (file_name, _) in TEXTURES.items():
        lines.append("%s=%s" % (texture, file_name))
    for texture in GENERATED:
        lines.append("%s=%s" % (texture, texture))
    with open(os.path.join(path, folder + ".ini"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def layout(width, theme_keys):
    """The whole theme laid out on a canvas `width` units wide."""
    global T, W
    T, W = Ini(), width
    templates(theme_keys)
    welcome_loading()
    profile_screens()
    main_menu()
    game_setup()
    song_screens()
    sing_screen()
    score_screen()
    options_menu()
    phones_screen()
    help_screen()
    popup()
    return T


def main():
    themes, skins = sys.argv[1], sys.argv[2]
    os.makedirs(themes, exist_ok=True)
    (own_file, _), wide = LAYOUTS[0], LAYOUTS[1:]
    for file_name, width in LAYOUTS:
        if file_name == own_file:
            keys = dict(Layouts=", ".join(name for name, _ in wide))
            header = "; The Lumen theme. Written by tools/theme/make_theme.py; edit the generator."
        else:
            keys = dict(LayoutOf=THEME_NAME)
            header = ("; The Lumen theme laid out for a canvas %d units wide. Written by "
                      "tools/theme/make_theme.py; edit the generator." % width)
        with open(os.path.join(themes, file_name), "w", newline="\n") as f:
            f.write(layout(width, keys).text(header))
    for name, folder, look in SKINS:
        write_skin(skins, name, folder, look)


if __name__ == "__main__":
    main()
