"""Drawing kit shared by every picture: surfaces, soft shadows, emoji stickers,
candy buttons, icons and the house palette.

Everything here is deterministic: no clocks, no unseeded randomness, and the
only fonts are Debian packages (Noto Color Emoji, Comfortaa, DejaVu).
"""
import math
import os

import cairo
import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
# The round, bold face of the title and of the few grown-up words.
TITLE_FAMILY = "Comfortaa"
TITLE_FONT_FILE = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"


def check_fonts():
    """Cairo quietly falls back to another face when one is missing, which
    would change every title; refuse to draw instead."""
    for path, package in ((EMOJI_FONT, "fonts-noto-color-emoji"),
                          (TITLE_FONT_FILE, "fonts-comfortaa")):
        if not os.path.exists(path):
            raise PictureError("%s not found: install the Debian package %s" % (path, package))

class PictureError(Exception):
    """Bad content: reported as one line and a failing exit status."""


# House palette: bright, friendly, clearly apart from each other.
RED = (0.93, 0.20, 0.20)
ORANGE = (1.00, 0.56, 0.12)
YELLOW = (1.00, 0.80, 0.08)
GREEN = (0.30, 0.72, 0.20)
TEAL = (0.08, 0.70, 0.70)
BLUE = (0.18, 0.55, 0.95)
PURPLE = (0.58, 0.36, 0.86)
PINK = (0.97, 0.40, 0.66)
BROWN = (0.62, 0.40, 0.22)
WHITE = (1.0, 1.0, 1.0)
INK = (0.20, 0.16, 0.32)  # dark plum used for outlines instead of black

NAMED_COLOURS = {
    "red": RED, "orange": ORANGE, "yellow": YELLOW, "green": GREEN,
    "teal": TEAL, "blue": BLUE, "purple": PURPLE, "pink": PINK,
    "brown": BROWN, "white": WHITE,
}


def shade(c, k):
    """Darker (k < 1) or lighter (k > 1, mixed towards white) version of c."""
    if k <= 1:
        return tuple(v * k for v in c)
    t = min(k - 1, 1)
    return tuple(v + (1 - v) * t for v in c)


# ----------------------------------------------------------------- surfaces
# Every size and place in the drawing code is in points of the 1136-point design frame.
# SCALE is how many pixels a point gets: 1 for the everyday set, 2 for the sharp set that big
# screens load. Cairo draws in points on a scaled context; PIL pictures hold pixels, so the
# helpers below turn the point sizes they are given into pixels.
SCALE = 1


def set_scale(s):
    global SCALE
    SCALE = int(s)
    _EMOJI_CACHE.clear()


def px(v):
    """A length in points as pixels of the set being drawn."""
    return v * SCALE


def size_pt(img):
    """A PIL picture's size in points."""
    return img.size[0] / SCALE, img.size[1] / SCALE


def new(w, h):
    # the twin of a w x h picture is exactly SCALE times its size
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(w) * SCALE, int(h) * SCALE)
    ctx = cairo.Context(surf)
    if SCALE != 1:
        ctx.scale(SCALE, SCALE)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    return surf, ctx


def to_pil(surf):
    """Cairo's premultiplied BGRA to a straight RGBA picture."""
    surf.flush()
    w, h = surf.get_width(), surf.get_height()
    stride = surf.get_stride()
    buf = np.frombuffer(surf.get_data(), np.uint8).reshape(h, stride)[:, : w * 4]
    bgra = buf.reshape(h, w, 4).astype(np.float32)
    a = bgra[:, :, 3:4]
    with np.errstate(divide="ignore", invalid="ignore"):
        rgb = np.where(a > 0, bgra[:, :, :3] * 255.0 / np.maximum(a, 1), 0)
    out = np.empty((h, w, 4), np.uint8)
    out[:, :, 0] = np.clip(rgb[:, :, 2] + 0.5, 0, 255)
    out[:, :, 1] = np.clip(rgb[:, :, 1] + 0.5, 0, 255)
    out[:, :, 2] = np.clip(rgb[:, :, 0] + 0.5, 0, 255)
    out[:, :, 3] = bgra[:, :, 3]
    return Image.fromarray(out, "RGBA")


def to_surf(img):
    """Straight RGBA picture to a cairo surface (premultiplied BGRA)."""
    img = img.convert("RGBA")
    w, h = img.size
    a = np.asarray(img, np.float32)
    al = a[:, :, 3:4] / 255.0
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    buf = np.zeros((h, stride), np.uint8)
    px = buf[:, : w * 4].reshape(h, w, 4)
    px[:, :, 0] = np.clip(a[:, :, 2:3] * al + 0.5, 0, 255)[:, :, 0]
    px[:, :, 1] = np.clip(a[:, :, 1:2] * al + 0.5, 0, 255)[:, :, 0]
    px[:, :, 2] = np.clip(a[:, :, 0:1] * al + 0.5, 0, 255)[:, :, 0]
    px[:, :, 3] = a[:, :, 3]
    surf = cairo.ImageSurface.create_for_data(
        bytearray(buf.tobytes()), cairo.FORMAT_ARGB32, w, h, stride)
    return surf


def paint_image(ctx, img, x, y, w=None, h=None, alpha=1.0):
    """Draws a PIL picture with its top-left at (x, y), optionally scaled to w x h points."""
    surf = to_surf(img)
    iw, ih = img.size
    ctx.save()
    ctx.translate(x, y)
    if w is not None:
        ctx.scale(w / iw, (h if h is not None else w * ih / iw) / ih)
    elif SCALE != 1:
        ctx.scale(1 / SCALE, 1 / SCALE)
    ctx.set_source_surface(surf, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_BEST)
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def paint_centred(ctx, img, cx, cy, alpha=1.0):
    w, h = size_pt(img)
    paint_image(ctx, img, round(cx - w / 2), round(cy - h / 2), alpha=alpha)


def shadow_of(img, blur=4, offset=(0, 4), opacity=0.35, colour=(30, 20, 60)):
    """A soft coloured shadow of a picture's alpha, same size as the picture (blur and
    offset in points)."""
    a = img.getchannel("A")
    if offset != (0, 0):
        moved = Image.new("L", img.size, 0)
        moved.paste(a, tuple(int(v) * SCALE for v in offset))
        a = moved
    if blur > 0:
        a = a.filter(ImageFilter.GaussianBlur(blur * SCALE))
    a = a.point(lambda v: int(v * opacity + 0.5))
    sh = Image.new("RGBA", img.size, colour + (0,))
    sh.putalpha(a)
    return sh


def with_shadow(img, blur=4, offset=(0, 4), opacity=0.35, colour=(30, 20, 60)):
    out = shadow_of(img, blur, offset, opacity, colour)
    out.alpha_composite(img)
    return out


def surf_with_shadow(surf, **kw):
    return with_shadow(to_pil(surf), **kw)


def outline(img, width, colour=(255, 255, 255)):
    """A round-cornered outline of a picture's shape (a die-cut sticker edge), width in points."""
    a = img.getchannel("A")
    blurred = np.asarray(a.filter(ImageFilter.GaussianBlur(width * 0.6 * SCALE)), np.float32) / 255.0
    base = np.asarray(a, np.float32) / 255.0
    # Grow by thresholding the blur low, then anti-alias the edge.
    grown = np.clip((blurred - 0.04) / 0.10, 0, 1)
    grown = np.maximum(grown, base)
    grown_img = Image.fromarray((grown * 255 + 0.5).astype(np.uint8), "L")
    grown_img = grown_img.filter(ImageFilter.MaxFilter(2 * SCALE + 1)) if width >= 3 else grown_img
    grown_img = grown_img.filter(ImageFilter.GaussianBlur(0.6 * SCALE))
    out = Image.new("RGBA", img.size, colour + (0,))
    out.putalpha(grown_img)
    out.alpha_composite(img)
    return out


def pad(img, w, h):
    """The picture centred on a w x h point canvas."""
    w, h = int(w) * SCALE, int(h) * SCALE
    out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    out.alpha_composite(img, ((w - img.size[0]) // 2, (h - img.size[1]) // 2))
    return out


def trim(img):
    box = img.getchannel("A").getbbox()
    return img.crop(box) if box else img


def fit(img, w, h):
    """Scales a picture to fit inside w x h points, keeping its shape."""
    iw, ih = img.size
    k = min(w * SCALE / iw, h * SCALE / ih)
    nw, nh = max(1, round(iw * k)), max(1, round(ih * k))
    return img.resize((nw, nh), Image.LANCZOS)


# -------------------------------------------------------------------- emoji

_EMOJI_CACHE = {}
_EMOJI_FONT = None


def emoji(ch):
    """The Noto Color Emoji bitmap of `ch` (109 px strike), trimmed, as a picture of that
    many points: the sharp set enlarges the font's one bitmap (it has no bigger one)."""
    global _EMOJI_FONT
    if ch in _EMOJI_CACHE:
        return _EMOJI_CACHE[ch].copy()
    if _EMOJI_FONT is None:
        _EMOJI_FONT = ImageFont.truetype(EMOJI_FONT, 109)
    img = Image.new("RGBA", (160, 160), (0, 0, 0, 0))
    ImageDraw.Draw(img).text((10, 10), ch, font=_EMOJI_FONT, embedded_color=True)
    if img.getchannel("A").getbbox() is None:
        raise PictureError("Noto Color Emoji has no picture for %r" % ch)
    img = trim(img)
    if SCALE != 1:
        img = img.resize((img.size[0] * SCALE, img.size[1] * SCALE), Image.LANCZOS)
    _EMOJI_CACHE[ch] = img
    return img.copy()


def nudge_greens(img, shift=22.0):
    """Turns Noto's lime yellow-greens into a clearer green, so a green
    picture never reads as yellow; hues away from lime are left alone."""
    a = img.getchannel("A")
    hsv = np.asarray(img.convert("RGB").convert("HSV"), np.float32)
    h = hsv[:, :, 0] * 360.0 / 255.0
    w = np.clip(np.minimum((h - 25) / 30, (115 - h) / 30), 0, 1)
    w *= np.clip((hsv[:, :, 1] - 40) / 40, 0, 1)
    hsv[:, :, 0] = np.clip((h + shift * w) * 255.0 / 360.0, 0, 255)
    out = Image.fromarray(hsv.round().astype(np.uint8), "HSV").convert("RGB").convert("RGBA")
    out.putalpha(a)
    return out


def sticker(img, size, border=4, shadow=True, canvas=None):
    """An object picture in the house style: fitted to `size`, white die-cut
    edge, soft shadow, centred on a canvas of `canvas` (default size x size)."""
    cw, ch = canvas or (size, size)
    inner = size - 2 * border - (4 if shadow else 0)
    art = fit(img, inner, inner)
    art = pad(art, cw, ch)
    art = outline(art, border)
    if shadow:
        art = with_shadow(art, blur=2.5, offset=(0, 3), opacity=0.30)
    return art


# ------------------------------------------------------------------- shapes

def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    ctx.new_sub_path()
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        if i == 0:
            ctx.move_to(cx + r * math.cos(a), cy + r * math.sin(a))
        else:
            ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def vgrad(y0, y1, stops):
    g = cairo.LinearGradient(0, y0, 0, y1)
    for t, c in stops:
        if len(c) == 4:
            g.add_color_stop_rgba(t, *c)
        else:
            g.add_color_stop_rgb(t, *c)
    return g


def framed_card(ctx, x, y, w, h, radius, rim, inner_radius, stops):
    """A popup panel: a white rounded card, and inside its rim a vertical gradient.
    Returns the inner rectangle (x, y, w, h, radius) for clipping decorations to it."""
    rounded_rect(ctx, x, y, w, h, radius)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    inner = (x + rim, y + rim, w - 2 * rim, h - 2 * rim, inner_radius)
    rounded_rect(ctx, *inner)
    ctx.set_source(vgrad(y, y + h, stops))
    ctx.fill()
    return inner


def fill_stroke(ctx, fill, stroke=None, width=0):
    if isinstance(fill, cairo.Pattern):
        ctx.set_source(fill)
    else:
        ctx.set_source_rgba(*fill) if len(fill) == 4 else ctx.set_source_rgb(*fill)
    if stroke is not None and width > 0:
        ctx.fill_preserve()
        ctx.set_source_rgba(*stroke) if len(stroke) == 4 else ctx.set_source_rgb(*stroke)
        ctx.set_line_width(width)
        ctx.stroke()
    else:
        ctx.fill()


def gloss(ctx, cx, cy, rx, ry, alpha=0.35):
    """The soft white highlight on the top of a candy surface."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    g = cairo.LinearGradient(0, cy - ry, 0, cy + ry)
    g.add_color_stop_rgba(0, 1, 1, 1, alpha)
    g.add_color_stop_rgba(1, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.fill()


def cloud(ctx, cx, cy, s, alpha=1.0):
    """A puffy cloud made of circles, with a soft blue-grey belly."""
    puffs = [(-0.55, 0.10, 0.42), (-0.15, -0.15, 0.55), (0.35, -0.05, 0.48),
             (0.70, 0.15, 0.35), (0.05, 0.20, 0.45)]
    for dy, col in ((0.08, (0.78, 0.86, 0.97, alpha)), (0.0, (1, 1, 1, alpha))):
        ctx.new_path()
        for px, py, pr in puffs:
            ctx.new_sub_path()
            ctx.arc(cx + px * s, cy + (py + dy) * s, pr * s, 0, 2 * math.pi)
        ctx.set_source_rgba(*col)
        ctx.fill()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)


# ---------------------------------------------------------------- text

def text_path(ctx, text, size, cx, baseline, family=TITLE_FAMILY, bold=True):
    ctx.select_font_face(family, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    ctx.move_to(cx - ext.x_advance / 2, baseline)
    ctx.text_path(text)
    return ext


def label(ctx, text, size, cx, cy, fill=WHITE, edge=INK, edge_w=None, family=TITLE_FAMILY):
    """Bold rounded words with a dark edge, centred on (cx, cy)."""
    ctx.select_font_face(family, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    ext = ctx.text_extents(text)
    baseline = cy - (ext.y_bearing + ext.height / 2)
    edge_w = edge_w if edge_w is not None else size * 0.16
    ctx.new_path()
    text_path(ctx, text, size, cx, baseline, family)
    ctx.set_line_width(edge_w)
    ctx.set_source_rgb(*edge)
    ctx.stroke_preserve()
    ctx.set_line_width(size * 0.05)  # a touch heavier than the face itself
    ctx.set_source_rgb(*fill)
    ctx.stroke_preserve()
    ctx.fill()


# ----------------------------------------------------------- candy buttons

def candy_disc(ctx, cx, cy, r, colour, ring=True):
    """Round button face: white ring, darker rim below, gradient top, gloss."""
    if ring:
        circle(ctx, cx, cy + r * 0.04, r)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        r = r * 0.88
    circle(ctx, cx, cy + r * 0.07, r)
    ctx.set_source_rgb(*shade(colour, 0.68))
    ctx.fill()
    circle(ctx, cx, cy - r * 0.02, r * 0.95)
    ctx.set_source(vgrad(cy - r, cy + r, [(0, shade(colour, 1.35)), (0.55, colour),
                                           (1, shade(colour, 0.85))]))
    ctx.fill()
    gloss(ctx, cx, cy - r * 0.45, r * 0.62, r * 0.36, 0.45)
    return r


def candy_pill(ctx, x, y, w, h, colour):
    """A pill-shaped button face in the same style as the discs."""
    rounded_rect(ctx, x, y, w, h, h / 2)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    b = h * 0.09
    x, y, w, h = x + b, y + b, w - 2 * b, h - 2 * b
    rounded_rect(ctx, x, y + h * 0.08, w, h * 0.92, h / 2)
    ctx.set_source_rgb(*shade(colour, 0.68))
    ctx.fill()
    rounded_rect(ctx, x, y, w, h * 0.9, h * 0.45)
    ctx.set_source(vgrad(y, y + h, [(0, shade(colour, 1.35)), (0.6, colour),
                                    (1, shade(colour, 0.85))]))
    ctx.fill()
    rounded_rect(ctx, x + h * 0.3, y + h * 0.08, w - h * 0.6, h * 0.32, h * 0.16)
    ctx.set_source(vgrad(y, y + h * 0.4, [(0, (1, 1, 1, 0.5)), (1, (1, 1, 1, 0.05))]))
    ctx.fill()
    return x, y, w, h * 0.9


def icon_ink(ctx, draw, colour):
    """Draws an icon in white with a soft darker drop below it."""
    ctx.save()
    ctx.translate(0, 3)
    ctx.push_group()
    ctx.set_source_rgb(1, 1, 1)
    draw(ctx)
    pat = ctx.pop_group()
    ctx.set_source_rgba(*shade(colour, 0.55), 0.55)
    ctx.mask(pat)
    ctx.restore()
    ctx.push_group()
    ctx.set_source_rgb(1, 1, 1)
    draw(ctx)
    pat = ctx.pop_group()
    ctx.set_source_rgb(1, 1, 1)
    ctx.mask(pat)


def round_button(size, colour, icon, pad_px=None):
    """A complete round candy button picture of `size` px with its shadow."""
    pad_px = pad_px if pad_px is not None else max(4, size // 14)
    surf, ctx = new(size, size)
    r = size / 2 - pad_px
    cx, cy = size / 2, size / 2 - pad_px * 0.4
    face = candy_disc(ctx, cx, cy, r, colour)
    icon_ink(ctx, lambda c: icon(c, cx, cy - face * 0.02, face * 0.62), colour)
    return surf_with_shadow(surf, blur=pad_px * 0.6, offset=(0, int(pad_px * 0.6)),
                            opacity=0.35)


# -------------------------------------------------------------------- icons
# Each icon fills the area of a circle of radius s around (cx, cy) with
# filled white shapes (the caller sets the source).

def icon_play(ctx, cx, cy, s):
    ctx.new_path()
    ctx.move_to(cx - s * 0.45, cy - s * 0.62)
    ctx.line_to(cx + s * 0.70, cy)
    ctx.line_to(cx - s * 0.45, cy + s * 0.62)
    ctx.close_path()
    ctx.set_line_width(s * 0.28)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke_preserve()
    ctx.fill()


def _speaker(ctx, cx, cy, s):
    ctx.new_path()
    x0 = cx - s * 0.72
    ctx.move_to(x0, cy - s * 0.24)
    ctx.line_to(x0 + s * 0.30, cy - s * 0.24)
    ctx.line_to(x0 + s * 0.70, cy - s * 0.60)
    ctx.line_to(x0 + s * 0.70, cy + s * 0.60)
    ctx.line_to(x0 + s * 0.30, cy + s * 0.24)
    ctx.line_to(x0, cy + s * 0.24)
    ctx.close_path()
    ctx.set_line_width(s * 0.16)
    ctx.stroke_preserve()
    ctx.fill()


def icon_sound_on(ctx, cx, cy, s):
    _speaker(ctx, cx - s * 0.1, cy, s)
    ctx.set_line_width(s * 0.15)
    for k, rr in enumerate((0.38, 0.68)):
        ctx.new_path()
        ctx.arc(cx + s * 0.02, cy, s * rr, -0.8, 0.8)
        ctx.stroke()


def icon_sound_off(ctx, cx, cy, s):
    _speaker(ctx, cx - s * 0.18, cy, s)
    ctx.set_line_width(s * 0.17)
    d = s * 0.26
    x0 = cx + s * 0.45
    ctx.new_path()
    ctx.move_to(x0 - d, cy - d)
    ctx.line_to(x0 + d, cy + d)
    ctx.move_to(x0 + d, cy - d)
    ctx.line_to(x0 - d, cy + d)
    ctx.stroke()


def icon_home(ctx, cx, cy, s):
    ctx.new_path()
    ctx.move_to(cx, cy - s * 0.72)
    ctx.line_to(cx + s * 0.72, cy - s * 0.05)
    ctx.line_to(cx + s * 0.52, cy - s * 0.05)
    ctx.line_to(cx + s * 0.52, cy + s * 0.62)
    ctx.line_to(cx - s * 0.52, cy + s * 0.62)
    ctx.line_to(cx - s * 0.52, cy - s * 0.05)
    ctx.line_to(cx - s * 0.72, cy - s * 0.05)
    ctx.close_path()
    ctx.set_line_width(s * 0.14)
    ctx.stroke_preserve()
    ctx.fill()
    # the door is cut out of the house
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    rounded_rect(ctx, cx - s * 0.17, cy + s * 0.18, s * 0.34, s * 0.50, s * 0.12)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)


def icon_grid(ctx, cx, cy, s):
    q = s * 0.52
    g = s * 0.12
    for ix in (-1, 1):
        for iy in (-1, 1):
            x = cx + (g / 2 if ix > 0 else -g / 2 - q)
            y = cy + (g / 2 if iy > 0 else -g / 2 - q)
            rounded_rect(ctx, x, y, q, q, q * 0.28)
            ctx.fill()


def icon_replay(ctx, cx, cy, s):
    ctx.new_path()
    ctx.set_line_width(s * 0.26)
    ctx.arc(cx, cy + s * 0.05, s * 0.55, -math.pi * 0.35, math.pi * 1.35)
    ctx.stroke()
    # arrow head at the start of the arc
    a = -math.pi * 0.35
    hx, hy = cx + s * 0.55 * math.cos(a), cy + s * 0.05 + s * 0.55 * math.sin(a)
    ctx.new_path()
    ctx.move_to(hx + s * 0.38, hy - s * 0.10)
    ctx.line_to(hx - s * 0.18, hy - s * 0.42)
    ctx.line_to(hx - s * 0.10, hy + s * 0.25)
    ctx.close_path()
    ctx.set_line_width(s * 0.10)
    ctx.stroke_preserve()
    ctx.fill()


def icon_camera(ctx, cx, cy, s):
    rounded_rect(ctx, cx - s * 0.72, cy - s * 0.36, s * 1.44, s * 0.98, s * 0.2)
    ctx.fill()
    rounded_rect(ctx, cx - s * 0.30, cy - s * 0.56, s * 0.60, s * 0.30, s * 0.1)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    circle(ctx, cx, cy + s * 0.13, s * 0.34)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    circle(ctx, cx, cy + s * 0.13, s * 0.21)
    ctx.fill()


def icon_close(ctx, cx, cy, s):
    d = s * 0.5
    ctx.new_path()
    ctx.set_line_width(s * 0.32)
    ctx.move_to(cx - d, cy - d)
    ctx.line_to(cx + d, cy + d)
    ctx.move_to(cx + d, cy - d)
    ctx.line_to(cx - d, cy + d)
    ctx.stroke()


def icon_arrow(ctx, cx, cy, s, direction=1):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(direction, 1)
    ctx.new_path()
    ctx.move_to(-s * 0.60, -s * 0.20)
    ctx.line_to(0, -s * 0.20)
    ctx.line_to(0, -s * 0.58)
    ctx.line_to(s * 0.70, 0)
    ctx.line_to(0, s * 0.58)
    ctx.line_to(0, s * 0.20)
    ctx.line_to(-s * 0.60, s * 0.20)
    ctx.close_path()
    ctx.restore()
    ctx.set_line_width(s * 0.14)
    ctx.stroke_preserve()
    ctx.fill()


def icon_star(ctx, cx, cy, s):
    star_path(ctx, cx, cy + s * 0.06, s * 0.78, s * 0.36)
    ctx.set_line_width(s * 0.12)
    ctx.stroke_preserve()
    ctx.fill()


def icon_mail(ctx, cx, cy, s):
    w, h = s * 1.4, s * 0.98
    rounded_rect(ctx, cx - w / 2, cy - h / 2, w, h, s * 0.14)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.set_line_width(s * 0.12)
    ctx.move_to(cx - w / 2 + s * 0.12, cy - h / 2 + s * 0.14)
    ctx.line_to(cx, cy + s * 0.05)
    ctx.line_to(cx + w / 2 - s * 0.12, cy - h / 2 + s * 0.14)
    ctx.stroke()
    ctx.set_operator(cairo.OPERATOR_OVER)


def padlock(ctx, cx, cy, s):
    """A friendly golden padlock of height about 2 s centred on (cx, cy)."""
    ctx.new_path()
    ctx.set_line_width(s * 0.26)
    ctx.arc(cx, cy - s * 0.28, s * 0.46, math.pi, 0)
    ctx.line_to(cx + s * 0.46, cy + 0.0)
    ctx.move_to(cx - s * 0.46, cy + 0.0)
    ctx.line_to(cx - s * 0.46, cy - s * 0.28)
    ctx.set_source_rgb(*shade((0.75, 0.78, 0.86), 0.8))
    ctx.stroke_preserve()
    ctx.set_line_width(s * 0.13)
    ctx.set_source_rgb(0.92, 0.94, 0.98)
    ctx.stroke()
    bw, bh = s * 1.5, s * 1.15
    x, y = cx - bw / 2, cy - s * 0.12
    rounded_rect(ctx, x, y + s * 0.06, bw, bh, s * 0.26)
    ctx.set_source_rgb(*shade(ORANGE, 0.8))
    ctx.fill()
    rounded_rect(ctx, x, y, bw, bh, s * 0.26)
    ctx.set_source(vgrad(y, y + bh, [(0, (1.0, 0.88, 0.35)), (1, (1.0, 0.66, 0.10))]))
    ctx.fill()
    gloss(ctx, cx, y + bh * 0.25, bw * 0.38, bh * 0.16, 0.5)
    circle(ctx, cx, y + bh * 0.42, s * 0.16)
    ctx.set_source_rgb(*shade(BROWN, 0.7))
    ctx.fill()
    rounded_rect(ctx, cx - s * 0.06, y + bh * 0.42, s * 0.12, s * 0.34, s * 0.06)
    ctx.fill()


def sparkle_path(ctx, cx, cy, r, thin=0.18):
    """Four-pointed twinkle star."""
    ctx.new_sub_path()
    ctx.move_to(cx, cy - r)
    ctx.curve_to(cx + r * thin, cy - r * thin, cx + r * thin, cy - r * thin, cx + r, cy)
    ctx.curve_to(cx + r * thin, cy + r * thin, cx + r * thin, cy + r * thin, cx, cy + r)
    ctx.curve_to(cx - r * thin, cy + r * thin, cx - r * thin, cy + r * thin, cx - r, cy)
    ctx.curve_to(cx - r * thin, cy - r * thin, cx - r * thin, cy - r * thin, cx, cy - r)
    ctx.close_path()


def save(img, path):
    """Straight RGBA PNG, no metadata, so the bytes depend on the pixels only."""
    if not isinstance(img, Image.Image):
        img = to_pil(img)
    img = img.convert("RGBA")
    img.save(path, "PNG", compress_level=6)


def rng(name):
    """A deterministic random source per picture (seeded by its name)."""
    import random
    import zlib
    return random.Random(zlib.crc32(name.encode("utf-8")))


