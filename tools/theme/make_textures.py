#!/usr/bin/python3
"""Draws every picture of the Lumen skin.

Backgrounds and widgets are drawn in grey scale: the theme tints them with
its colour family (ColorLight, ColorDark, ...) when they are drawn, so one
set of pictures serves every colour the player picks. The note pieces, the
star strip and the key-colour ball use the channel encodings their texture
types expect (see the per-picture comments).

With --scale 2 it draws the pictures that are shown large and have sharp
edges (buttons, panels, icons, keys, the logo) once more at twice the
pixels, as "<name>@2x.png"; the game takes them for windows taller than 720
pixels. Backgrounds and soft glows are left at 1x: magnified they look the
same, and at 2x they would weigh four times as much.

Usage: make_textures.py OUTPUT_FOLDER [--aurora] [--scale 2] [TEXTURE_NAME...]
"""

import math
import os
import random
import sys

import numpy as np

import raster
from raster import (arc, coverage, glow, grid, over, rgba, sd_circle, sd_polyline,
                    sd_round_rect, sd_segment, sd_text, sd_triangle, smoothstep,
                    text_width, write_png)

# ----------------------------------------------------------------- backgrounds

BG_W, BG_H = 800, 600


def dither(img, seed):
    # Half a grey step of noise keeps dark gradients free of bands.
    rng = np.random.default_rng(seed)
    return img + (rng.random(img.shape) - 0.5) / 255.0


def base_gradient(y, top, bottom):
    return top + (bottom - top) * (y / BG_H)


def ribbon(x, y, centre, amplitude, wavelength, phase, width, strength):
    """A soft band of light that waves across the picture."""
    line = centre + amplitude * np.sin(2 * math.pi * x / wavelength + phase) \
        + 0.35 * amplitude * np.sin(2 * math.pi * x / (wavelength * 0.43) + 2 * phase)
    return strength * np.exp(-((y - line) / width) ** 2)


def bokeh(x, y, rng, count, rmin, rmax, strength, area=(0, BG_W, 0, BG_H)):
    out = np.zeros_like(x)
    for _ in range(count):
        cx = rng.uniform(area[0], area[1])
        cy = rng.uniform(area[2], area[3])
        r = rng.uniform(rmin, rmax)
        d = sd_circle(x, y, cx, cy, r)
        disc = coverage(d, 2.5) * 0.55 + glow(d, r * 0.35) * 0.25
        ring = np.exp(-(d / 1.6) ** 2) * 0.35
        out += strength * rng.uniform(0.4, 1.0) * (disc + ring)
    return out


def vignette(x, y, amount):
    nx = (x / BG_W - 0.5) * 2
    ny = (y / BG_H - 0.5) * 2
    return 1.0 - amount * smoothstep(0.35, 1.6, nx * nx * 0.8 + ny * ny)


def radial(x, y, cx, cy, radius, strength):
    return strength * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (radius * radius))


def bg_main():
    x, y = grid(BG_W, BG_H)
    rng = random.Random(11)
    g = base_gradient(y, 0.16, 0.05)
    g += radial(x, y, 150, 80, 330, 0.22) + radial(x, y, 690, 560, 300, 0.16)
    for i, (c, a, wl, ph, w, s) in enumerate([(330, 40, 900, 0.3, 26, 0.20),
                                             (350, 55, 700, 1.7, 14, 0.16),
                                             (372, 35, 1100, 2.9, 40, 0.10)]):
        g += ribbon(x, y, c, a, wl, ph, w, s)
    g += bokeh(x, y, rng, 18, 10, 46, 0.07)
    g *= vignette(x, y, 0.55)
    return g


def bg_song():
    x, y = grid(BG_W, BG_H)
    rng = random.Random(23)
    g = base_gradient(y, 0.11, 0.04)
    # A lit stage where the covers roll, and its mirror on the floor.
    g += 0.18 * np.exp(-((y - 300) / 120) ** 2) * np.exp(-((x - 400) / 420) ** 2)
    g += 0.08 * np.exp(-((y - 470) / 30) ** 2)
    g += ribbon(x, y, 470, 8, 1400, 0.8, 6, 0.10)
    g += bokeh(x, y, rng, 14, 6, 30, 0.05, (0, BG_W, 0, 260))
    g *= vignette(x, y, 0.6)
    return g


def bg_sing():
    x, y = grid(BG_W, BG_H)
    rng = random.Random(31)
    g = base_gradient(y, 0.13, 0.03)
    g += radial(x, y, 400, -60, 380, 0.18)
    g += ribbon(x, y, 250, 30, 1200, 0.4, 60, 0.06)
    g += bokeh(x, y, rng, 10, 8, 36, 0.04)
    g *= vignette(x, y, 0.5)
    return g


def bg_score():
    x, y = grid(BG_W, BG_H)
    rng = random.Random(43)
    g = base_gradient(y, 0.10, 0.05)
    angle = np.arctan2(y + 120, x - 400)
    rays = 0.5 + 0.5 * np.cos(angle * 22)
    fade = np.exp(-((x - 400) ** 2 + (y + 120) ** 2) / (620.0 ** 2))
    g += 0.13 * rays ** 3 * fade + radial(x, y, 400, 0, 260, 0.2)
    g += bokeh(x, y, rng, 16, 6, 28, 0.05)
    g *= vignette(x, y, 0.5)
    return g


def bg_options():
    x, y = grid(BG_W, BG_H)
    rng = random.Random(53)
    g = base_gradient(y, 0.12, 0.05)
    diag = (x + y * 0.8) / 90.0
    g += 0.035 * (0.5 + 0.5 * np.sin(diag * math.pi)) ** 6
    g += radial(x, y, 760, 60, 320, 0.2) + radial(x, y, 40, 600, 260, 0.12)
    g += ribbon(x, y, 520, 25, 1000, 2.2, 18, 0.10)
    g += bokeh(x, y, rng, 8, 10, 40, 0.05)
    g *= vignette(x, y, 0.55)
    return g


def bg_loading():
    x, y = grid(BG_W, BG_H)
    rng = random.Random(61)
    g = base_gradient(y, 0.10, 0.04)
    r = np.hypot(x - 400, y - 270)
    g += 0.25 * np.exp(-(r / 230) ** 2)
    for ring in (150, 205, 265):
        g += 0.06 * np.exp(-((r - ring) / 3.0) ** 2)
    g += bokeh(x, y, rng, 12, 6, 26, 0.05)
    g *= vignette(x, y, 0.6)
    return g


def bg_top5():
    x, y = grid(BG_W, BG_H)
    rng = random.Random(71)
    g = base_gradient(y, 0.10, 0.04)
    for cx, tilt in ((220, 0.35), (580, -0.35), (400, 0.0)):
        # Spotlight cones from the ceiling.
        across = (x - cx - tilt * y) / (75 + y * 0.45)
        g += 0.12 * np.exp(-across ** 2) * (1 - y / BG_H * 0.6)
    g += bokeh(x, y, rng, 12, 6, 28, 0.05)
    g *= vignette(x, y, 0.55)
    return g


def aurora(seed, height, sway, top, bottom):
    """Curtains of light hanging from a wavy line, for the Aurora skin."""
    x, y = grid(BG_W, BG_H)
    rng = random.Random(seed)
    g = base_gradient(y, top, bottom)
    for k in range(3):
        phase = rng.uniform(0, 2 * math.pi)
        base = height + 40 * k + sway * np.sin(x / rng.uniform(90, 160) + phase)
        below = np.clip((y - base) / 85.0, 0, None)
        curtain = np.exp(-below * below * 0.6 - below * 0.4) * smoothstep(base - 30, base + 8, y)
        streaks = 0.55 + 0.45 * np.sin(x / rng.uniform(5, 9) + 3 * np.sin(x / 70 + phase)) ** 2
        g += (0.20 - 0.05 * k) * curtain * streaks
    g += bokeh(x, y, rng, 40, 1, 2.5, 0.35, (0, BG_W, 0, height))  # stars
    g *= vignette(x, y, 0.5)
    return g


AURORA = {
    "bg_main": lambda: aurora(101, 170, 60, 0.05, 0.10),
    "bg_song": lambda: aurora(102, 120, 40, 0.04, 0.08),
    "bg_sing": lambda: aurora(103, 90, 30, 0.03, 0.06),
    "bg_score": lambda: aurora(104, 140, 70, 0.05, 0.09),
    "bg_options": lambda: aurora(105, 200, 50, 0.05, 0.09),
    "bg_loading": lambda: aurora(106, 230, 80, 0.04, 0.08),
    "bg_top5": lambda: aurora(107, 150, 55, 0.05, 0.09),
}


def background(fn, seed):
    if STYLE.get("aurora"):
        fn = AURORA[fn.__name__]
    g = np.clip(dither(fn() * 1.25, seed), 0, 1)
    return np.dstack([g, g, g])


# --------------------------------------------------------------------- widgets


# Corner rounding of panels and buttons: 1 for the Lumen skin; the Aurora
# skin draws crisper corners.
STYLE = {"corner": 1.0}


def panel(w, h, radius, fill_top, fill_bottom, fill_alpha, border, border_alpha, glow_alpha=0.0,
          margin=6):
    x, y = grid(w, h)
    radius = max(3.0, radius * STYLE["corner"])
    d = sd_round_rect(x, y, w / 2, h / 2, w / 2 - margin, h / 2 - margin, radius)
    inside = coverage(d)
    t = np.clip((y - margin) / max(h - 2 * margin, 1), 0, 1)
    fill = fill_top + (fill_bottom - fill_top) * t
    edge = np.exp(-((d + 1.0) / 1.1) ** 2) * border_alpha
    sheen = 0.10 * np.exp(-((y - margin - h * 0.12) / (h * 0.08)) ** 2) * inside
    gray = np.clip(fill + sheen + edge * (border - fill), 0, 1)
    alpha = np.maximum(inside * fill_alpha, np.maximum(edge * inside, glow(d, margin * 0.5)
                                                       * glow_alpha * (d > 0)))
    gray = np.where(d > 0, border, gray)
    return rgba(gray, np.clip(alpha, 0, 1))


def button():
    return panel(256, 64, 22, 1.0, 0.78, 0.92, 1.0, 0.9, glow_alpha=0.45, margin=6)


def button_round():
    x, y = grid(128, 128)
    d = sd_circle(x, y, 64, 64, 54)
    inside = coverage(d)
    t = np.clip((y - 10) / 108, 0, 1)
    gray = 1.0 - 0.22 * t
    edge = np.exp(-((d + 1) / 1.2) ** 2)
    alpha = np.maximum(inside * 0.9, np.maximum(edge, glow(d, 5) * 0.45 * (d > 0)))
    return rgba(np.where(d > 0, 1.0, gray), alpha)


def font_black(alpha):
    """Encoding of the "font black" texture type: white, alpha = 255 - blue."""
    v = 1.0 - np.clip(alpha, 0, 1)
    return np.dstack([v, v, v])


def select_bar():
    x, y = grid(512, 64)
    d = sd_round_rect(x, y, 256, 32, 250, 28, 14)
    alpha = coverage(d) * 0.38 + np.exp(-((d + 1) / 1.2) ** 2) * 0.95
    alpha += 0.18 * np.exp(-((y - 8) / 4) ** 2) * coverage(d)
    return font_black(alpha)


def select_options_bg():
    x, y = grid(512, 64)
    d = sd_round_rect(x, y, 256, 32, 250, 26, 12)
    alpha = coverage(d) * 0.22 + np.exp(-((d + 1) / 1.0) ** 2) * 0.5
    return font_black(alpha)


def arrow(direction):
    x, y = grid(64, 64)
    if direction < 0:
        x = 64 - x
    pts = [(22, 14), (44, 32), (22, 50)]
    d = sd_polyline(x, y, pts) - 5.0
    alpha = np.maximum(coverage(d), glow(d, 4) * 0.5)
    return rgba(np.ones_like(x), alpha)


def vignette_picture():
    x, y = grid(512, 512)
    nx = (x / 512 - 0.5) * 2
    ny = (y / 512 - 0.5) * 2
    alpha = smoothstep(0.25, 1.9, nx * nx + ny * ny) * 0.95
    return font_black(alpha)


def bar(w, h, top_light=True):
    x, y = grid(w, h)
    d = sd_round_rect(x, y, w / 2, h / 2, w / 2 - 2, h / 2 - 2, min(w, h) / 2 - 2)
    t = y / h
    gray = 1.0 - 0.35 * t if top_light else 0.8 + 0.2 * t
    return rgba(gray, coverage(d))


def lyrics_band():
    x, y = grid(1024, 128)
    across = np.abs(y - 64) / 64
    along = np.minimum(x, 1024 - x) / 1024
    alpha = 0.72 * smoothstep(1.0, 0.55, across) * smoothstep(0.0, 0.12, along)
    return rgba(np.full_like(x, 0.06), alpha)


def time_bar():
    x, y = grid(512, 16)
    d = sd_round_rect(x, y, 256, 8, 254, 6, 6)
    gray = 1.0 - 0.3 * (y / 16)
    alpha = coverage(d) * (0.65 + 0.35 * smoothstep(0, 512, x))
    return rgba(gray, alpha)


def shade():
    # Plain white, tinted and made see-through by the element that uses it.
    x, _ = grid(16, 16)
    return rgba(np.ones_like(x), np.ones_like(x))


def glow_line():
    x, y = grid(512, 32)
    across = np.exp(-((y - 16) / 3.5) ** 2) + 0.35 * np.exp(-((y - 16) / 9) ** 2)
    along = smoothstep(0, 80, x) * smoothstep(512, 432, x)
    return rgba(np.ones_like(x), np.clip(across * along, 0, 1))


# ----------------------------------------------------------------------- icons


def icon_canvas(size=64):
    return grid(size, size)


def stroke_icon(d, width=3.2):
    d = d - width
    alpha = np.maximum(coverage(d), glow(d, 3) * 0.35)
    return rgba(np.ones_like(d), alpha)


def fill_icon(d):
    alpha = np.maximum(coverage(d), glow(d, 3) * 0.35)
    return rgba(np.ones_like(d), alpha)


def icon_disk():
    x, y = icon_canvas()
    body = sd_round_rect(x, y, 32, 34, 24, 18, 5)
    slot = sd_segment(x, y, 16, 40, 40, 40) - 2
    led = sd_circle(x, y, 48, 40, 3)
    shape = np.maximum(body, -np.minimum(slot, led) - 0.0)
    return fill_icon(np.maximum(body, -(np.minimum(slot, led))))


def icon_lyrics():
    x, y = icon_canvas()
    d = np.full(x.shape, 1e9)
    for i, length in enumerate((40, 30, 36, 22)):
        yy = 16 + i * 11
        d = np.minimum(d, sd_segment(x, y, 12, yy, 12 + length, yy))
    return stroke_icon(d, 2.6)


def note_shape(x, y, hx, hy, stem=26):
    head = np.hypot((x - hx) / 1.25, (y - hy)) - 6.0
    line = sd_segment(x, y, hx + 6.5, hy - 1, hx + 6.5, hy - stem) - 1.8
    return np.minimum(head, line)


def icon_notes():
    x, y = icon_canvas()
    d = np.minimum(note_shape(x, y, 20, 46), note_shape(x, y, 42, 40))
    beam = sd_segment(x, y, 26.5, 20, 48.5, 14) - 3.0
    return fill_icon(np.minimum(d, beam))


def icon_video():
    x, y = icon_canvas()
    frame = np.abs(sd_round_rect(x, y, 32, 32, 24, 18, 4)) - 2.2
    play = sd_triangle(x, y, (26, 22), (42, 32), (26, 42))
    return fill_icon(np.minimum(frame, play))


def icon_circle_glyph(ch):
    x, y = icon_canvas()
    ring = np.abs(sd_circle(x, y, 32, 32, 25)) - 2.4
    glyph = sd_text(x, y, ch, 32 - 0.3 * 30, 17, 30) - 3.0
    return fill_icon(np.minimum(ring, glyph))


def icon_error():
    x, y = icon_canvas()
    tri = np.abs(sd_triangle(x, y, (32, 8), (58, 54), (6, 54))) - 2.4
    glyph = sd_text(x, y, "!", 32 - 0.3 * 24, 22, 24) - 3.0
    return fill_icon(np.minimum(tri, glyph))


def icon_restart():
    x, y = icon_canvas()
    d = sd_polyline(x, y, arc(32, 32, 18, -60, 230, 40)) - 3.2
    head = sd_triangle(x, y, (38, 6), (52, 20), (33, 24))
    return fill_icon(np.minimum(d, head))


def icon_gear():
    x, y = icon_canvas()
    angle = np.arctan2(y - 32, x - 32)
    teeth = smoothstep(-0.25, 0.25, np.cos(angle * 8))
    outer = np.hypot(x - 32, y - 32) - (18 + 6 * teeth)
    hole = sd_circle(x, y, 32, 32, 8)
    return fill_icon(np.maximum(outer, -hole))


def icon_power():
    x, y = icon_canvas()
    ring = sd_polyline(x, y, arc(32, 35, 19, -50, 230, 40)) - 3.2
    stem = sd_segment(x, y, 32, 8, 32, 32) - 3.2
    return fill_icon(np.minimum(ring, stem))


def microphone_shape(x, y):
    """A hand microphone standing upright, in 64-unit icon space."""
    head = sd_round_rect(x, y, 32, 19, 10, 14, 10)
    grille = np.abs(sd_segment(x, y, 22, 20, 42, 20)) - 1.2
    cradle = sd_polyline(x, y, arc(32, 26, 16, 0, 180, 20)) - 2.4
    stem = sd_segment(x, y, 32, 42, 32, 52) - 2.4
    base = sd_segment(x, y, 22, 54, 42, 54) - 2.4
    body = np.maximum(head, -grille)
    return np.minimum(np.minimum(body, cradle), np.minimum(stem, base))


def icon_microphone():
    x, y = icon_canvas()
    return fill_icon(microphone_shape(x, y))


def icon_duet():
    """Two microphones side by side, leaning together: a song for two voices."""
    x, y = icon_canvas()
    scale = 0.74

    def leaning(cx, tilt):
        # The microphone's own frame: shifted to cx, scaled and turned by tilt.
        c, s = np.cos(tilt), np.sin(tilt)
        u, v = x - cx, y - 34
        return microphone_shape((c * u + s * v) / scale + 32, (-s * u + c * v) / scale + 32) * scale

    return fill_icon(np.minimum(leaning(18, 0.16), leaning(46, -0.16)))


def person_shape(x, y, cx, cy, s):
    head = sd_circle(x, y, cx, cy - 9 * s, 6.5 * s)
    body = np.maximum(np.hypot((x - cx) / 1.3, y - (cy + 14 * s)) - 13 * s, -(y - cy - 1 * s))
    return np.minimum(head, np.maximum(body, y - (cy + 14 * s)))


def icon_players():
    x, y = icon_canvas()
    back = np.minimum(person_shape(x, y, 16, 30, 0.85), person_shape(x, y, 48, 30, 0.85))
    front = person_shape(x, y, 32, 36, 1.0)
    # A gap around the front singer keeps the three apart.
    return fill_icon(np.minimum(np.maximum(back, -(front - 2.5)), front))


def icon_trophy():
    x, y = icon_canvas()
    bowl = np.maximum(np.hypot((x - 32) / 1.0, (y - 14) / 1.35) - 18, y - 40)
    bowl = np.maximum(bowl, 12 - y)
    handles = np.minimum(sd_polyline(x, y, arc(14, 24, 8, 90, 270, 16)),
                         sd_polyline(x, y, arc(50, 24, 8, -90, 90, 16))) - 2.4
    stem = sd_segment(x, y, 32, 38, 32, 50) - 3.0
    base = sd_round_rect(x, y, 32, 54, 13, 3.5, 2)
    return fill_icon(np.minimum(np.minimum(bowl, handles), np.minimum(stem, base)))


def avatar_default():
    x, y = grid(128, 128)
    ring = sd_circle(x, y, 64, 64, 58)
    head = sd_circle(x, y, 64, 50, 21)
    body = np.hypot((x - 64) / 1.35, (y - 118) / 1.0) - 38
    person = np.minimum(head, body)
    inside = coverage(ring)
    gray = np.where(coverage(person) > 0.5, 0.92, 0.35 + 0.15 * (1 - y / 128))
    gray = 0.35 + (0.92 - 0.35) * coverage(person) + 0.1 * (1 - y / 128)
    edge = np.exp(-((ring + 1) / 1.3) ** 2)
    return rgba(np.clip(gray + edge, 0, 1), np.clip(np.maximum(inside * 0.95, edge), 0, 1))


def keycap(symbol_dist, cap=None, inner=None):
    """A key (or, given their shapes, a controller button) with a light
    symbol on it; `inner` is the lighter face inside the rim."""
    x, y = icon_canvas()
    if cap is None:
        cap = sd_round_rect(x, y, 32, 32, 28, 28, 9)
        inner = sd_round_rect(x, y, 32, 30, 23, 22, 7)
    t = y / 64
    gray = 0.30 + 0.22 * (1 - t) + 0.12 * coverage(inner)
    edge = np.exp(-((cap + 1) / 1.2) ** 2) * 0.8
    sym = coverage(symbol_dist)
    gray = np.clip(gray + edge * 0.5, 0, 1) * (1 - sym) + sym
    alpha = np.maximum(coverage(cap), edge)
    return rgba(gray, alpha)


def key_text(text):
    x, y = icon_canvas()
    h = 20 if len(text) > 1 else 24
    left = 32 - text_width(text, h, 0.2) / 2
    return keycap(sd_text(x, y, text, left, 30 - h / 2, h, 0.2) - 2.4)


def key_arrows(directions):
    x, y = icon_canvas()
    d = np.full(x.shape, 1e9)
    tips = {"up": ((32, 14), (24, 23), (40, 23)), "down": ((32, 46), (24, 37), (40, 37)),
            "left": ((14, 30), (23, 22), (23, 38)), "right": ((50, 30), (41, 22), (41, 38))}
    for name in directions:
        d = np.minimum(d, sd_triangle(x, y, *tips[name]))
    return keycap(d)


def key_enter():
    x, y = icon_canvas()
    d = sd_polyline(x, y, [(44, 18), (44, 36), (24, 36)]) - 2.4
    head = sd_triangle(x, y, (16, 36), (26, 28), (26, 44))
    return keycap(np.minimum(d, head))


# The controller's buttons, for the help bar while a controller plays: drawn
# like the keys, in the shapes the buttons have on a controller.

def pad_face(letter):
    """A round face button with its letter (A, B)."""
    x, y = icon_canvas()
    h = 26
    left = 32 - text_width(letter, h, 0.2) / 2
    return keycap(sd_text(x, y, letter, left, 31 - h / 2, h, 0.2) - 2.4,
                  sd_circle(x, y, 32, 32, 28), sd_circle(x, y, 32, 30, 22))


def pad_start():
    """The small Start pill with a "play" triangle."""
    x, y = icon_canvas()
    pill = sd_round_rect(x, y, 32, 32, 28, 17, 17)
    inner = sd_round_rect(x, y, 32, 31, 23, 12, 12)
    return keycap(sd_triangle(x, y, (26, 22), (26, 42), (42, 32)), pill, inner)


def pad_cross(directions):
    """The D-pad: a cross whose arms carry the arrows of `directions`."""
    x, y = icon_canvas()
    cross = np.minimum(sd_round_rect(x, y, 32, 32, 11, 28, 4),
                       sd_round_rect(x, y, 32, 32, 28, 11, 4))
    inner = np.minimum(sd_round_rect(x, y, 32, 31, 7, 23, 3),
                       sd_round_rect(x, y, 32, 31, 23, 7, 3))
    tips = {"up": ((32, 9), (26, 17), (38, 17)), "down": ((32, 55), (26, 47), (38, 47)),
            "left": ((9, 32), (17, 26), (17, 38)), "right": ((55, 32), (47, 26), (47, 38))}
    d = np.full(x.shape, 1e9)
    for name in directions:
        d = np.minimum(d, sd_triangle(x, y, *tips[name]))
    return keycap(d, cross, inner)


def pad_shoulders():
    """The two shoulder buttons side by side, marked L and R."""
    x, y = icon_canvas()
    h = 16
    caps = np.minimum(sd_round_rect(x, y, 17, 32, 14, 12, 7),
                      sd_round_rect(x, y, 47, 32, 14, 12, 7))
    inner = np.minimum(sd_round_rect(x, y, 17, 31, 10, 8, 5),
                       sd_round_rect(x, y, 47, 31, 10, 8, 5))
    letters = np.minimum(
        sd_text(x, y, "L", 17 - text_width("L", h, 0.2) / 2, 32 - h / 2, h, 0.2),
        sd_text(x, y, "R", 47 - text_width("R", h, 0.2) / 2, 32 - h / 2, h, 0.2))
    return keycap(letters - 2.0, caps, inner)


# ------------------------------------------------------------ note pieces etc.

NOTE_W, NOTE_H = 32, 64


def capsule_distance(x, y, part):
    """Distance to a horizontal capsule whose left end, middle or right end
    this piece shows (the three pieces line up side by side)."""
    r = NOTE_H / 2 - 6
    cy = NOTE_H / 2
    if part == "left":
        cx = NOTE_W
        return np.where(x < cx, np.hypot(x - cx, y - cy) - r, np.abs(y - cy) - r)
    if part == "right":
        cx = 0
        return np.where(x > cx, np.hypot(x - cx, y - cy) - r, np.abs(y - cy) - r)
    return np.abs(y - cy) - r


def note_piece(part):
    """"ba colored": red byte 192 is the tint itself, above lightens towards
    white, below darkens; the green byte is the alpha."""
    x, y = grid(NOTE_W, NOTE_H)
    d = capsule_distance(x, y, part)
    t = (y - 6) / (NOTE_H - 12)
    shade = 192 + 48 * np.exp(-((t - 0.22) / 0.12) ** 2) - 40 * smoothstep(0.55, 1.0, t)
    shade -= 30 * np.exp(-((d + 1.2) / 1.4) ** 2)
    red = np.clip(shade, 0, 255) / 255.0
    alpha = coverage(d)
    return np.dstack([red, alpha, np.zeros_like(red)])


def note_bg_piece(part):
    """"ba colored simple": blue byte scales the colour, green byte is alpha."""
    x, y = grid(NOTE_W, NOTE_H)
    d = capsule_distance(x, y, part) + 4
    alpha = np.maximum(coverage(d) * 0.55, glow(d, 7) * 0.6)
    blue = np.clip(0.75 + 0.25 * np.exp(-(np.maximum(d, 0) / 4) ** 2), 0, 1)
    return np.dstack([np.zeros_like(d), alpha, blue])


def star_shape(x, y, cx, cy, r_outer, r_inner, points=4, rot=-90):
    angle = np.degrees(np.arctan2(y - cy, x - cx)) - rot
    k = (np.mod(angle, 360 / points) / (360 / points))
    spike = np.abs(k - 0.5) * 2  # 1 at the tips, 0 between
    radius = r_inner + (r_outer - r_inner) * spike ** 3
    return np.hypot(x - cx, y - cy) - radius


def note_star():
    """16 frames of a sparkle side by side, faint to full, "font black"."""
    w, h = 1024, 64
    x, y = grid(w, h)
    alpha = np.zeros_like(x)
    for k in range(16):
        f = (k + 1) / 16
        cx = k * 64 + 32
        mask = (x >= k * 64) & (x < (k + 1) * 64)
        d = star_shape(x, y, cx, 32, 8 + 22 * f, 3 + 3 * f)
        a = np.maximum(coverage(d), glow(d, 3 + 4 * f) * 0.7) * (0.35 + 0.65 * f)
        alpha = np.where(mask, a, alpha)
    return font_black(alpha)


def line_bonus():
    x, y = grid(256, 64)
    d = sd_round_rect(x, y, 128, 32, 120, 24, 24)
    alpha = np.maximum(coverage(d) * 0.85, glow(d, 5) * 0.6)
    alpha += 0.15 * np.exp(-((y - 16) / 5) ** 2) * coverage(d)
    return font_black(alpha)


def ball():
    """"transparent": magenta (255, 0, 255) is cut out, everything else opaque."""
    x, y = grid(32, 32)
    d = sd_circle(x, y, 16, 16, 13)
    light = np.clip(1 - np.hypot(x - 12, y - 11) / 18, 0, 1)
    gray = 0.55 + 0.45 * light ** 1.5
    inside = d < 0
    r = np.where(inside, gray, 1.0)
    g = np.where(inside, gray, 0.0)
    b = np.where(inside, gray, 1.0)
    return np.dstack([r, g, b])


def song_cover():
    x, y = grid(256, 256)
    r = np.hypot(x - 128, y - 128)
    g = 0.20 + 0.25 * (1 - y / 256) + 0.25 * np.exp(-(r / 110) ** 2)
    grooves = 0.04 * (0.5 + 0.5 * np.sin(r * 0.9)) * (r < 110) * (r > 30)
    g += grooves
    d = np.minimum(note_shape(x / 2.6, y / 2.6, 20, 62, 34) * 2.6,
                   note_shape(x / 2.6, y / 2.6, 46, 54, 34) * 2.6)
    beam = sd_segment(x, y, 70, 40, 138, 20) - 9
    d = np.minimum(d, beam)
    d = d - 0  # noqa
    mask = coverage(d, 1.5)
    halo = glow(d, 10) * 0.35
    g = g * (1 - mask) + 0.95 * mask + halo * (1 - mask)
    # A little warmth so the default cover is not flat grey under white light.
    return np.clip(np.dstack([g * 0.92, g * 0.95, g * 1.08]), 0, 1)


def logo():
    w, h = 1024, 256
    x, y = grid(w, h)
    text = "VOCALUMEN"
    height = 110
    left = (w - text_width(text, height, 0.22)) / 2
    d = sd_text(x, y, text, left, 50, height, 0.22) - 7.0
    core = coverage(d)
    halo = glow(d, 14) * 0.55
    wave_y = 200 + 10 * np.sin(x / 38.0) * np.exp(-((x - 512) / 330) ** 2)
    wave = np.exp(-((y - wave_y) / 2.2) ** 2) * smoothstep(120, 300, x) * smoothstep(904, 724, x)
    alpha = np.clip(np.maximum(core, halo) + wave * 0.9 + glow(np.abs(y - wave_y) - 1, 6) * 0.25
                    * smoothstep(120, 300, x) * smoothstep(904, 724, x), 0, 1)
    gray = np.clip(0.75 + 0.25 * core + 0.2 * wave, 0, 1)
    return rgba(gray, alpha)


def score_box():
    return panel(256, 96, 16, 0.20, 0.10, 0.78, 0.9, 0.75, glow_alpha=0.25, margin=5)


def row_panel():
    return panel(512, 64, 18, 0.22, 0.12, 0.75, 0.85, 0.7, glow_alpha=0.2, margin=5)


def dark_panel():
    return panel(256, 256, 22, 0.14, 0.07, 0.80, 0.85, 0.7, glow_alpha=0.3, margin=6)


def wide_panel():
    return panel(512, 128, 20, 0.14, 0.07, 0.80, 0.85, 0.7, glow_alpha=0.3, margin=6)


def legend_bar():
    x, y = grid(1024, 32)
    alpha = 0.70 * smoothstep(0, 6, y) + 0.25 * np.exp(-((y - 1.5) / 1.2) ** 2)
    gray = 0.07 + 0.8 * np.exp(-((y - 1.5) / 1.2) ** 2)
    return rgba(gray, np.clip(alpha, 0, 1))


def badge():
    x, y = grid(64, 64)
    d = sd_circle(x, y, 32, 32, 26)
    gray = 1.0 - 0.3 * (y / 64)
    edge = np.exp(-((d + 1) / 1.2) ** 2)
    alpha = np.maximum(coverage(d) * 0.9, np.maximum(edge, glow(d, 4) * 0.4))
    return rgba(np.where(d > 0, 1.0, gray), alpha)


def progress_bar():
    x, y = grid(512, 32)
    d = sd_round_rect(x, y, 256, 16, 250, 10, 10)
    gray = 1.0 - 0.35 * (y / 32)
    alpha = np.maximum(coverage(d), glow(d, 4) * 0.45)
    return rgba(gray, alpha)


def red(image, saturation=0.7):
    """Gives a grey picture hue 0 (red): the "colored" texture types turn it
    to any other hue while keeping its saturation and lightness."""
    g = image[..., 0]
    low = g * (1 - saturation)
    return np.dstack([g, low, low, image[..., 3]])


def score_box_red():
    return red(panel(256, 128, 16, 0.36, 0.18, 0.85, 0.95, 0.8, glow_alpha=0.25, margin=5), 0.75)


def score_bar_red(cap):
    return red(bar(32, 32 if cap else 256), 0.65)


# ---------------------------------------------------------------- credits

# The song-loading screen shows one of 25 credits with its picture; the
# pictures live in a folder of their own, "Credits/1.png" ... "25.png", and
# the screen finds them by number. Each is an emblem: a motif in a coloured
# disc of light. Motifs are distance functions in 64-unit icon space.

CREDIT_SIZE = 192


def motif_notes(x, y):
    d = np.minimum(note_shape(x, y, 20, 46), note_shape(x, y, 42, 40))
    return np.minimum(d, sd_segment(x, y, 26.5, 20, 48.5, 14) - 3.0)


def motif_sparkle(x, y):
    return star_shape(x, y, 32, 32, 26, 5)


def motif_record(x, y):
    r = np.hypot(x - 32, y - 32)
    rings = np.minimum(np.abs(r - 24) - 2.5, np.abs(r - 15) - 1.2)
    return np.minimum(rings, r - 5)


def motif_wave(x, y):
    pts = [(8 + i, 32 - 14 * math.sin(i / 48 * 4 * math.pi) * math.exp(-((i - 24) / 30) ** 2))
           for i in range(0, 49)]
    return sd_polyline(x, y, pts) - 2.6


def motif_glyph(ch, height=40):
    def draw(x, y):
        left = 32 - text_width(ch, height, 0.2) / 2
        return sd_text(x, y, ch, left, 32 - height / 2, height, 0.2) - 3.2
    return draw


def motif_arrows(x, y):
    tips = [((32, 8), (24, 18), (40, 18)), ((32, 56), (24, 46), (40, 46)),
            ((8, 32), (18, 24), (18, 40)), ((56, 32), (46, 24), (46, 40))]
    d = np.full(x.shape, 1e9)
    for tip in tips:
        d = np.minimum(d, sd_triangle(x, y, *tip))
    return np.minimum(d, sd_circle(x, y, 32, 32, 6))


def motif_triangle(x, y):
    return np.abs(sd_triangle(x, y, (32, 8), (56, 52), (8, 52))) - 2.6


def motif_squares(x, y):
    d = np.full(x.shape, 1e9)
    for i in range(3):
        for j in range(3):
            if (i + j) % 2 == 0:
                d = np.minimum(d, sd_round_rect(x, y, 16 + i * 16, 16 + j * 16, 6, 6, 1.5))
    return d


def motif_film(x, y):
    frame = np.abs(sd_round_rect(x, y, 32, 32, 24, 18, 4)) - 2.2
    return np.minimum(frame, sd_triangle(x, y, (26, 22), (42, 32), (26, 42)))


def motif_picture(x, y):
    frame = np.abs(sd_round_rect(x, y, 32, 32, 24, 20, 3)) - 2.2
    hills = sd_polyline(x, y, [(10, 46), (24, 30), (34, 40), (42, 32), (54, 46)]) - 2.2
    return np.minimum(np.minimum(frame, hills), sd_circle(x, y, 22, 22, 4))


def motif_sort(x, y):
    # A above Z on the left, an arrow pointing down beside them.
    letters = np.minimum(motif_glyph("A", 18)(x + 10, y + 13), motif_glyph("Z", 18)(x + 10, y - 13))
    shaft = sd_segment(x, y, 44, 12, 44, 44) - 2.4
    head = sd_triangle(x, y, (44, 54), (35, 41), (53, 41))
    return np.minimum(letters, np.minimum(shaft, head))


def motif_signal(x, y):
    d = sd_circle(x, y, 32, 48, 4)
    for r in (12, 22, 32):
        d = np.minimum(d, sd_polyline(x, y, arc(32, 48, r, 225, 315, 16)) - 2.4)
    return d


def motif_braces(x, y):
    d = np.full(x.shape, 1e9)
    for r in (10, 18, 26):
        d = np.minimum(d, sd_polyline(x, y, arc(32, 32, r, 120, 240, 16)) - 1.8)
        d = np.minimum(d, sd_polyline(x, y, arc(32, 32, r, -60, 60, 16)) - 1.8)
    return d


def motif_lock(x, y):
    body = sd_round_rect(x, y, 32, 40, 16, 13, 3)
    shackle = sd_polyline(x, y, arc(32, 27, 10, 180, 360, 16)) - 2.6
    hole = sd_circle(x, y, 32, 39, 3.5)
    return np.minimum(np.maximum(body, -hole), shackle)


def motif_check(x, y):
    return sd_polyline(x, y, [(14, 34), (27, 46), (50, 18)]) - 4.0


def motif_gear(x, y):
    angle = np.arctan2(y - 32, x - 32)
    teeth = smoothstep(-0.25, 0.25, np.cos(angle * 8))
    outer = np.hypot(x - 32, y - 32) - (18 + 6 * teeth)
    return np.maximum(outer, -sd_circle(x, y, 32, 32, 8))


def motif_screen(x, y):
    frame = np.abs(sd_round_rect(x, y, 32, 28, 24, 17, 3)) - 2.2
    stand = np.minimum(sd_segment(x, y, 32, 46, 32, 52) - 2.2, sd_segment(x, y, 22, 54, 42, 54)
                       - 2.2)
    return np.minimum(np.minimum(frame, stand), motif_glyph("?", 18)(x, y + 4))


def motif_dots(x, y):
    d = np.full(x.shape, 1e9)
    for i in range(4):
        for j in range(4):
            d = np.minimum(d, sd_circle(x, y, 14 + i * 12, 14 + j * 12, 2 + (i + j) * 0.7))
    return d


def motif_spiral(x, y):
    pts = [(32 + (2 + t * 0.9) * math.cos(t * 0.35), 32 + (2 + t * 0.9) * math.sin(t * 0.35))
           for t in range(0, 30)]
    return sd_polyline(x, y, pts) - 2.4


def motif_star(x, y):
    return star_shape(x, y, 32, 33, 26, 11, points=5)


def motif_heart(x, y):
    lobes = np.minimum(sd_circle(x, y, 23, 25, 11), sd_circle(x, y, 41, 25, 11))
    return np.minimum(lobes, sd_triangle(x, y, (13.5, 30), (50.5, 30), (32, 52)))


def motif_person(x, y):
    return person_shape(x, y, 32, 30, 1.25)


CREDIT_MOTIFS = [motif_notes, motif_sparkle, motif_record, motif_wave, motif_glyph("A"),
                 motif_arrows, motif_triangle, motif_squares, motif_film, motif_glyph("F"),
                 motif_picture, motif_glyph("Z"), motif_sort, motif_signal, motif_braces,
                 motif_lock, motif_check, motif_gear, motif_screen, motif_dots, motif_spiral,
                 microphone_shape, motif_star, motif_heart, motif_person]


def hue_rgb(hue, lightness):
    """A soft colour of `hue` (0..1) at `lightness`, as three channels."""
    k = np.array([0.0, 2.0 / 3.0, 1.0 / 3.0])
    wave = 0.5 + 0.5 * np.cos(2 * math.pi * (hue + k))
    return lightness * (0.45 + 0.55 * wave)


def credit_picture(number):
    """Credit `number` (1 ... 25): its motif glowing on a disc of its colour."""
    size = CREDIT_SIZE
    x, y = grid(size, size)
    scale = size / 64.0
    ix, iy = x / scale, y / scale
    hue = ((number - 1) * 0.382) % 1.0
    r = np.hypot(ix - 32, iy - 32)
    light = 0.22 + 0.55 * np.exp(-(r / 30) ** 2) + 0.06 * np.cos(r * 0.9) * np.exp(-(r / 40) ** 2)
    rng = random.Random(number)
    light = light + bokeh(x, y, rng, 6, 4, 14, 0.08, (0, size, 0, size)) * 0.5
    base = light[..., None] * hue_rgb(hue, 1.0)[None, None, :]
    d = CREDIT_MOTIFS[number - 1](ix, iy) * scale
    shape = coverage(d, 1.2)
    halo = glow(d, 5 * scale) * 0.45
    lit = base + (1 - base) * np.maximum(shape, halo)[..., None] * np.array([1.0, 0.97, 0.9])
    return np.clip(lit, 0, 1)


# Texture name -> (file name, drawing function). The skin lists exactly these.
TEXTURES = {
    "BGMain": ("bg_main.png", lambda: background(bg_main, 1)),
    "BGSong": ("bg_song.png", lambda: background(bg_song, 2)),
    "BGSing": ("bg_sing.png", lambda: background(bg_sing, 3)),
    "BGScore": ("bg_score.png", lambda: background(bg_score, 4)),
    "BGOptions": ("bg_options.png", lambda: background(bg_options, 5)),
    "BGLoading": ("bg_loading.png", lambda: background(bg_loading, 6)),
    "BGTop5": ("bg_top5.png", lambda: background(bg_top5, 7)),
    "Button": ("button.png", button),
    "ButtonRound": ("button_round.png", button_round),
    "SelectBar": ("select_bar.png", select_bar),
    "SelectOptions": ("select_options.png", select_options_bg),
    "ArrowLeft": ("arrow_left.png", lambda: arrow(-1)),
    "ArrowRight": ("arrow_right.png", lambda: arrow(1)),
    "Vignette": ("vignette.png", vignette_picture),
    "Logo": ("logo.png", logo),
    "Panel": ("panel.png", dark_panel),
    "PanelWide": ("panel_wide.png", wide_panel),
    "ScoreBox": ("score_box.png", score_box),
    "RowPanel": ("row_panel.png", row_panel),
    "LegendBar": ("legend_bar.png", legend_bar),
    "Badge": ("badge.png", badge),
    "ProgressBar": ("progress_bar.png", progress_bar),
    "BarV": ("bar_v.png", lambda: bar(32, 256)),
    "BarCap": ("bar_cap.png", lambda: bar(32, 32)),
    "LyricsBand": ("lyrics_band.png", lyrics_band),
    "TimeBar": ("time_bar.png", time_bar),
    "GlowLine": ("glow_line.png", glow_line),
    "Shade": ("shade.png", shade),
    "IconDisk": ("icon_disk.png", icon_disk),
    "IconLyrics": ("icon_lyrics.png", icon_lyrics),
    "IconNotes": ("icon_notes.png", icon_notes),
    "IconVideo": ("icon_video.png", icon_video),
    "IconInfo": ("icon_info.png", lambda: icon_circle_glyph("i")),
    "IconQuestion": ("icon_question.png", lambda: icon_circle_glyph("?")),
    "IconError": ("icon_error.png", icon_error),
    "IconRestart": ("icon_restart.png", icon_restart),
    "IconOptions": ("icon_options.png", icon_gear),
    "IconExit": ("icon_exit.png", icon_power),
    "AvatarDefault": ("avatar_default.png", avatar_default),
    "IconMicrophone": ("icon_microphone.png", icon_microphone),
    "IconPlayers": ("icon_players.png", icon_players),
    "IconDuet": ("icon_duet.png", icon_duet),
    "IconTrophy": ("icon_trophy.png", icon_trophy),
    "ButtonUD": ("key_updown.png", lambda: key_arrows(["up", "down"])),
    "ButtonNavi": ("key_navigate.png", lambda: key_arrows(["up", "down", "left", "right"])),
    "ButtonEnter": ("key_enter.png", key_enter),
    "ButtonAZ": ("key_az.png", lambda: key_text("AZ")),
    "ButtonF2": ("key_f2.png", lambda: key_text("F2")),
    "ButtonF3": ("key_f3.png", lambda: key_text("F3")),
    "ButtonEscape": ("key_escape.png", lambda: key_text("ESC")),
    "ButtonPause": ("key_pause.png", lambda: key_text("P")),
    "ButtonPage": ("key_page.png", lambda: key_text("PG")),
    "PadA": ("pad_a.png", lambda: pad_face("A")),
    "PadB": ("pad_b.png", lambda: pad_face("B")),
    "PadStart": ("pad_start.png", pad_start),
    "PadNavi": ("pad_navigate.png", lambda: pad_cross(["up", "down", "left", "right"])),
    "PadUD": ("pad_updown.png", lambda: pad_cross(["up", "down"])),
    "PadShoulders": ("pad_shoulders.png", pad_shoulders),
    "GrayLeft": ("note_left.png", lambda: note_piece("left")),
    "GrayMid": ("note_mid.png", lambda: note_piece("mid")),
    "GrayRight": ("note_right.png", lambda: note_piece("right")),
    "NoteBGLeft": ("note_bg_left.png", lambda: note_bg_piece("left")),
    "NoteBGMid": ("note_bg_mid.png", lambda: note_bg_piece("mid")),
    "NoteBGRight": ("note_bg_right.png", lambda: note_bg_piece("right")),
    "NoteStar": ("note_star.png", note_star),
    "LineBonus": ("line_bonus.png", line_bonus),
    "Ball": ("ball.png", ball),
    "SongCover": ("song_cover.png", song_cover),
}

# The score screen appends the player number to the names of its box and bar
# pictures and gives each its player's hue; the texture manager keeps one
# texture per file, so every player has files of their own.
for _n in range(1, 7):
    TEXTURES["ScoreCard%d" % _n] = ("score_card%d.png" % _n, score_box_red)
    TEXTURES["ScoreBarBack%d" % _n] = ("score_bar_back%d.png" % _n,
                                       lambda: score_bar_red(False))
    TEXTURES["ScoreBarBackCap%d" % _n] = ("score_bar_back_cap%d.png" % _n,
                                          lambda: score_bar_red(True))
    TEXTURES["ScoreBarFill%d" % _n] = ("score_bar_fill%d.png" % _n, lambda: score_bar_red(False))
    TEXTURES["ScoreBarFillCap%d" % _n] = ("score_bar_fill_cap%d.png" % _n,
                                          lambda: score_bar_red(True))

# The names without a number stand for player 1's pictures.
for _base, _file in (("ScoreCard", "score_card1.png"), ("ScoreBarBack", "score_bar_back1.png"),
                     ("ScoreBarBackCap", "score_bar_back_cap1.png"),
                     ("ScoreBarFill", "score_bar_fill1.png"),
                     ("ScoreBarFillCap", "score_bar_fill_cap1.png")):
    TEXTURES[_base] = (_file, TEXTURES[_base + "1"][1])

# The pictures drawn at 2x as well (see the module's comment).
SHARP_AND_LARGE = [
    "Button", "ButtonRound", "SelectBar", "SelectOptions", "ArrowLeft", "ArrowRight", "Logo",
    "Panel", "PanelWide", "ScoreBox", "RowPanel", "LegendBar", "Badge", "ProgressBar",
    "IconDisk", "IconLyrics", "IconNotes", "IconVideo", "IconInfo", "IconQuestion", "IconError",
    "IconRestart", "IconOptions", "IconExit", "AvatarDefault", "IconMicrophone", "IconPlayers",
    "IconDuet", "IconTrophy", "ButtonUD", "ButtonNavi", "ButtonEnter", "ButtonAZ", "ButtonF2",
    "ButtonF3", "SongCover",
] + ["ScoreCard%d" % _n for _n in range(1, 7)]


def scaled_file_name(file_name, scale):
    stem, extension = os.path.splitext(file_name)
    return file_name if scale == 1 else "%s@%dx%s" % (stem, scale, extension)


# Names the game's own texture generator draws; the skin passes them on.
GENERATED = ["SingLine", "PopupForm", "PopupForm2", "PopupSongMenuBG", "SongSelectionInfo",
             "SongSelectionBG"]


def main():
    args = sys.argv[2:]
    scale = 1
    if "--scale" in args:
        at = args.index("--scale")
        scale = int(args[at + 1])
        del args[at:at + 2]
        if scale not in (1, 2):
            sys.exit("make_textures.py: --scale takes 1 or 2")
    out = sys.argv[1]
    only = set(a for a in args if not a.startswith("--"))
    if "--aurora" in args:
        STYLE["corner"] = 0.4
        STYLE["aurora"] = True
    raster.SCALE = scale
    os.makedirs(out, exist_ok=True)
    for name, (file_name, draw) in TEXTURES.items():
        if only and name not in only:
            continue
        if scale > 1 and name not in SHARP_AND_LARGE:
            continue
        write_png(os.path.join(out, scaled_file_name(file_name, scale)), draw())
    if not only and scale == 1:
        credits = os.path.join(out, "Credits")
        os.makedirs(credits, exist_ok=True)
        for number in range(1, len(CREDIT_MOTIFS) + 1):
            write_png(os.path.join(credits, "%d.png" % number), credit_picture(number))


if __name__ == "__main__":
    main()
