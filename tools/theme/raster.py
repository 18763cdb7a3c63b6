"""Small raster toolkit for drawing the skin's pictures: signed distance
shapes, soft glows, stroked glyphs and a PNG writer. Everything works on
float arrays in 0..1 and is written out as 8-bit RGB or RGBA PNG."""

import math
import struct
import zlib

import numpy as np


# Output pixels per design pixel. Every drawing works in design pixels, so at
# 2 the same picture comes out with twice the pixels in each direction (the
# "@2x" files for tall windows).
SCALE = 1


def grid(w, h):
    """Pixel-centre coordinates (x, y) in design pixels, as float arrays of
    shape (h * SCALE, w * SCALE)."""
    y, x = np.mgrid[0:h * SCALE, 0:w * SCALE].astype(np.float64)
    return (x + 0.5) / SCALE, (y + 0.5) / SCALE


def coverage(dist, soft=None):
    """Anti-aliased inside-ness of a signed distance (negative inside). The
    default edge is one output pixel wide; a given `soft` is in design
    pixels."""
    soft = 1.0 / SCALE if soft is None else soft
    return np.clip(0.5 - dist / soft, 0.0, 1.0)


def glow(dist, radius):
    """Soft falloff outside a shape: 1 on the edge, fading with distance."""
    d = np.maximum(dist, 0.0)
    return np.exp(-(d / radius) ** 2)


def smoothstep(e0, e1, v):
    t = np.clip((v - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def sd_round_rect(x, y, cx, cy, hw, hh, r):
    qx = np.abs(x - cx) - (hw - r)
    qy = np.abs(y - cy) - (hh - r)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def sd_circle(x, y, cx, cy, r):
    return np.hypot(x - cx, y - cy) - r


def sd_segment(x, y, ax, ay, bx, by):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    if length2 == 0:
        return np.hypot(px, py)
    t = np.clip((px * dx + py * dy) / length2, 0.0, 1.0)
    return np.hypot(px - t * dx, py - t * dy)


def sd_polyline(x, y, points):
    d = np.full(x.shape, 1e9)
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        d = np.minimum(d, sd_segment(x, y, ax, ay, bx, by))
    return d


def sd_triangle(x, y, a, b, c):
    """Signed distance to a triangle (negative inside)."""
    edges = sd_polyline(x, y, [a, b, c, a])

    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    s1, s2, s3 = side(a, b), side(b, c), side(c, a)
    inside = ((s1 >= 0) & (s2 >= 0) & (s3 >= 0)) | ((s1 <= 0) & (s2 <= 0) & (s3 <= 0))
    return np.where(inside, -edges, edges)


def arc(cx, cy, r, a0, a1, steps=24, ry=None):
    """Points along an arc (elliptical with `ry`), angles in degrees (0 =
    right, 90 = down)."""
    ry = r if ry is None else ry
    pts = []
    for i in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * i / steps)
        pts.append((cx + r * math.cos(a), cy + ry * math.sin(a)))
    return pts


# Stroke glyphs in a unit box (x 0..0.6, y 0..1, y downwards); each glyph is a
# list of polylines. Only the characters our pictures use.
GLYPHS = {
    "A": [[(0.0, 1.0), (0.3, 0.0), (0.6, 1.0)], [(0.1, 0.66), (0.5, 0.66)]],
    "B": [[(0.05, 0.5), (0.05, 0.0), (0.33, 0.0)] + arc(0.33, 0.25, 0.23, 270, 450, 12, 0.25)[1:]
          + [(0.05, 0.5), (0.35, 0.5)] + arc(0.35, 0.75, 0.23, 270, 450, 12, 0.25)[1:]
          + [(0.05, 1.0), (0.05, 0.5)]],
    "C": [arc(0.32, 0.5, 0.3, 40, 320, 32, 0.5)],
    "E": [[(0.55, 0.0), (0.05, 0.0), (0.05, 1.0), (0.55, 1.0)], [(0.05, 0.5), (0.45, 0.5)]],
    "F": [[(0.55, 0.0), (0.05, 0.0), (0.05, 1.0)], [(0.05, 0.5), (0.45, 0.5)]],
    "G": [arc(0.32, 0.5, 0.3, 320, 20, 32, 0.5) + [(0.6, 0.55), (0.36, 0.55)]],
    "L": [[(0.05, 0.0), (0.05, 1.0), (0.55, 1.0)]],
    "M": [[(0.0, 1.0), (0.0, 0.0), (0.3, 0.6), (0.6, 0.0), (0.6, 1.0)]],
    "N": [[(0.05, 1.0), (0.05, 0.0), (0.55, 1.0), (0.55, 0.0)]],
    "O": [arc(0.3, 0.5, 0.3, 0, 360, 40, 0.5)],
    "P": [[(0.05, 1.0), (0.05, 0.0), (0.33, 0.0)] + arc(0.33, 0.27, 0.24, 270, 450, 12, 0.27)[1:]
          + [(0.05, 0.54)]],
    "R": [[(0.05, 1.0), (0.05, 0.0), (0.33, 0.0)] + arc(0.33, 0.26, 0.24, 270, 450, 12, 0.26)[1:]
          + [(0.05, 0.52)], [(0.3, 0.52), (0.58, 1.0)]],
    "S": [arc(0.3, 0.26, 0.26, 340, 90, 16, 0.25) + arc(0.3, 0.75, 0.27, 270, 520, 20, 0.25)[1:]],
    "U": [[(0.05, 0.0), (0.05, 0.7)] + arc(0.3, 0.7, 0.25, 180, 0, 16)[1:] + [(0.55, 0.0)]],
    "V": [[(0.0, 0.0), (0.3, 1.0), (0.6, 0.0)]],
    "Z": [[(0.05, 0.0), (0.55, 0.0), (0.05, 1.0), (0.55, 1.0)]],
    "2": [arc(0.3, 0.28, 0.25, 190, 360, 16) + arc(0.3, 0.28, 0.25, 0, 50, 6)[1:]
          + [(0.05, 1.0), (0.58, 1.0)]],
    "3": [arc(0.3, 0.27, 0.24, 200, 450, 20), arc(0.3, 0.73, 0.26, 270, 520, 20)],
    "?": [arc(0.3, 0.28, 0.26, 190, 420, 20) + [(0.3, 0.68)], [(0.3, 0.92), (0.3, 0.93)]],
    "!": [[(0.3, 0.0), (0.3, 0.66)], [(0.3, 0.92), (0.3, 0.93)]],
    "i": [[(0.3, 0.06), (0.3, 0.07)], [(0.3, 0.35), (0.3, 1.0)]],
}


def sd_text(x, y, text, left, top, height, spacing=0.25):
    """Distance to the stroked centre lines of `text` (strokes not widened)."""
    d = np.full(x.shape, 1e9)
    pen = left
    for ch in text:
        if ch == " ":
            pen += height * 0.5
            continue
        for line in GLYPHS[ch]:
            pts = [(pen + px * height, top + py * height) for px, py in line]
            d = np.minimum(d, sd_polyline(x, y, pts))
        pen += height * (0.6 + spacing)
    return d


def text_width(text, height, spacing=0.25):
    w = 0.0
    for ch in text:
        w += height * 0.5 if ch == " " else height * (0.6 + spacing)
    return w - height * spacing


def rgba(gray, alpha):
    return np.dstack([gray, gray, gray, alpha])


def over(dst, src):
    """Composites RGBA `src` over RGBA `dst` (straight alpha)."""
    sa = src[..., 3:4]
    da = dst[..., 3:4]
    out_a = sa + da * (1 - sa)
    safe = np.where(out_a > 0, out_a, 1)
    out_rgb = (src[..., :3] * sa + dst[..., :3] * da * (1 - sa)) / safe
    return np.concatenate([out_rgb, out_a], axis=2)


def to_bytes(image):
    return np.clip(np.rint(image * 255.0), 0, 255).astype(np.uint8)


def _filter_rows(raw, bpp):
    """PNG scanline filtering: per row the cheapest of none, sub and up."""
    h = raw.shape[0]
    rows = raw.reshape(h, -1).astype(np.int16)
    sub = rows.copy()
    sub[:, bpp:] = rows[:, bpp:] - rows[:, :-bpp]
    up = rows.copy()
    up[1:] = rows[1:] - rows[:-1]
    candidates = [rows, sub, up]
    cost = [np.abs(((c + 128) % 256) - 128).sum(axis=1) for c in candidates]
    choice = np.argmin(np.stack(cost), axis=0)
    out = bytearray()
    for i in range(h):
        out.append(int(choice[i]))
        out += (candidates[choice[i]][i] % 256).astype(np.uint8).tobytes()
    return bytes(out)


def write_png(path, image):
    """Writes a float image (h, w, 3 or 4) in 0..1 as an 8-bit PNG."""
    data = to_bytes(image)
    h, w, channels = data.shape
    color_type = {3: 2, 4: 6}[channels]

    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, color_type, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(_filter_rows(data, channels), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
