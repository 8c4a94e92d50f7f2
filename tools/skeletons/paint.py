"""Drawing helpers for the characters: smooth blobs, soft-shaded fills with outlines in a darker
tint of the fill, friendly eyes. Coordinates are world points with y up (see rig.py)."""
import math

import cairo

INK = (0.20, 0.16, 0.32)       # dark plum of the house style, used instead of black
WHITE = (1.0, 1.0, 1.0)
BLUSH = (1.0, 0.45, 0.55)


def shade(c, k):
    """Darker (k < 1) or lighter (k > 1: mixed towards white) version of colour c."""
    if k <= 1:
        return tuple(v * k for v in c)
    t = min(k - 1, 1)
    return tuple(v + (1 - v) * t for v in c)


def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(angle))
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.close_path()
    ctx.restore()


def circle(ctx, cx, cy, r):
    ellipse(ctx, cx, cy, r, r)


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def blob(ctx, pts, tension=1.0):
    """Closed smooth curve through the points (Catmull-Rom turned into cubic beziers)."""
    n = len(pts)
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    for i in range(n):
        p0, p1, p2, p3 = pts[(i - 1) % n], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    ctx.close_path()


def curve(ctx, pts, tension=1.0):
    """Open smooth curve through the points."""
    ctx.move_to(*pts[0])
    n = len(pts)
    for i in range(n - 1):
        p0, p1, p2 = pts[max(i - 1, 0)], pts[i], pts[i + 1]
        p3 = pts[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 6, p1[1] + (p2[1] - p0[1]) * tension / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 6, p2[1] - (p3[1] - p1[1]) * tension / 6)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])


def soft_fill(ctx, colour, outline=0.68, width=3.0, light=1.14, dark=0.94, top=None, bottom=None):
    """Fills the current path with a gentle top-lit gradient of colour and strokes it with a
    darker tint. top/bottom (world y) pin the gradient, so two parts can share one exactly."""
    x0, y0, x1, y1 = ctx.path_extents()
    lo, hi = min(y0, y1), max(y0, y1)
    if top is not None:
        hi = top
    if bottom is not None:
        lo = bottom
    g = cairo.LinearGradient(0, hi, 0, lo)
    g.add_color_stop_rgb(0, *shade(colour, light))
    g.add_color_stop_rgb(0.55, *colour)
    g.add_color_stop_rgb(1, *shade(colour, dark))
    ctx.set_source(g)
    if outline:
        ctx.fill_preserve()
        ctx.set_source_rgb(*shade(colour, outline))
        ctx.set_line_width(width)
        ctx.stroke()
    else:
        ctx.fill()


def flat(ctx, colour, alpha=1.0):
    ctx.set_source_rgba(colour[0], colour[1], colour[2], alpha)
    ctx.fill()


def line(ctx, pts, colour, width, alpha=1.0, smooth=True):
    ctx.new_path()
    if smooth and len(pts) > 2:
        curve(ctx, pts)
    else:
        ctx.move_to(*pts[0])
        for p in pts[1:]:
            ctx.line_to(*p)
    ctx.set_source_rgba(colour[0], colour[1], colour[2], alpha)
    ctx.set_line_width(width)
    ctx.stroke()


def limb(ctx, pts, colour, width, outline=0.68, edge=3.0):
    """A rounded tube along the points: outline first, then the fill on top."""
    line(ctx, pts, shade(colour, outline), width + 2 * edge)
    line(ctx, pts, colour, width)
    # a thin highlight along the upper side keeps it from looking flat
    hl = [(x - width * 0.18, y + width * 0.12) for x, y in pts]
    line(ctx, hl, shade(colour, 1.25), max(1.0, width * 0.22), alpha=0.55)


def eye(ctx, cx, cy, rx, ry, look=(0.0, 0.0), pupil=0.62, white=True):
    """A big friendly eye: white, a dark pupil with two glints."""
    if white:
        ellipse(ctx, cx, cy, rx, ry)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill_preserve()
        ctx.set_source_rgb(*shade(INK, 1.0))
        ctx.set_line_width(1.8)
        ctx.stroke()
        pr = min(rx, ry) * pupil
    else:
        pr = min(rx, ry)
    px, py = cx + look[0] * rx * 0.35, cy + look[1] * ry * 0.3 - (0 if not white else ry * 0.08)
    ellipse(ctx, px, py, pr, pr * (ry / rx if not white else 1.08))
    ctx.set_source_rgb(*INK)
    ctx.fill()
    circle(ctx, px - pr * 0.32, py + pr * 0.38, pr * 0.36)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    circle(ctx, px + pr * 0.35, py - pr * 0.35, pr * 0.16)
    ctx.fill()


def closed_eye(ctx, cx, cy, w, colour=INK, width=2.6, lashes=False):
    """A relaxed closed eye: a lid line bowing down, with two lashes when asked."""
    line(ctx, [(cx - w / 2, cy), (cx, cy - w * 0.28), (cx + w / 2, cy)], colour, width)
    if lashes:
        for dx in (-0.42, 0.42):
            x = cx + dx * w
            line(ctx, [(x, cy - w * 0.05), (x + dx * w * 0.35, cy - w * 0.25)], colour, width * 0.8, smooth=False)


def blush(ctx, cx, cy, rx, ry=None, alpha=0.45):
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, rx)
    g.add_color_stop_rgba(0, BLUSH[0], BLUSH[1], BLUSH[2], alpha)
    g.add_color_stop_rgba(1, BLUSH[0], BLUSH[1], BLUSH[2], 0)
    ellipse(ctx, cx, cy, rx, ry or rx * 0.75)
    ctx.set_source(g)
    ctx.fill()


def shadow(ctx, rx, ry, alpha=0.20):
    g = cairo.RadialGradient(0, 0, 0, 0, 0, rx)
    g.add_color_stop_rgba(0, 0.10, 0.18, 0.10, alpha)
    g.add_color_stop_rgba(0.7, 0.10, 0.18, 0.10, alpha * 0.8)
    g.add_color_stop_rgba(1, 0.10, 0.18, 0.10, 0)
    ctx.save()
    ctx.scale(1, ry / float(rx))
    ctx.arc(0, 0, rx, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(g)
    # the gradient is round; squash it with the path
    m = cairo.Matrix(1, 0, 0, float(rx) / ry, 0, 0)
    g.set_matrix(m)
    ctx.fill()
