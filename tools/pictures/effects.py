"""Pictures of the effects kit: the hint hand, the hint sparkle and the two
particle textures (white, so each particle can be tinted)."""
import math

import cairo
import numpy as np
from PIL import Image

import kit

HAND = (120, 132)
TIP = (0.1, 0.1)   # the fingertip, where the hand's (0.1, 0.9) anchor points
EDGE = 4


def hand():
    """The Noto hand turned to point up and to the left, its fingertip at TIP."""
    w, h = HAND
    k = kit.SCALE  # the placing below counts pixels of the set being drawn
    raw = kit.trim(kit.emoji("👆").rotate(38, resample=Image.BICUBIC, expand=True))
    size = (w - 10, h - 10)
    while True:
        art = kit.fit(raw, *size)
        a = np.asarray(art.getchannel("A")) > 128
        ys, xs = np.nonzero(a)
        i = int(np.argmin(xs + ys))          # the most upper-left point is the tip
        ox = int(round(TIP[0] * w * k)) - int(xs[i])
        oy = int(round(TIP[1] * h * k)) - int(ys[i])
        if ox >= (EDGE + 1) * k and oy >= (EDGE + 1) * k and ox + art.size[0] <= (w - EDGE - 9) * k \
                and oy + art.size[1] <= (h - EDGE - 12) * k:
            break
        size = (size[0] - 2, size[1] - 2)
    canvas = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    canvas.alpha_composite(art, (ox, oy))
    canvas = kit.outline(canvas, EDGE)
    return kit.with_shadow(canvas, blur=3, offset=(2, 4), opacity=0.35)


def hint_sparkle():
    s = 84
    surf, ctx = kit.new(s, s)
    c = s / 2
    g = cairo.RadialGradient(c, c, 2, c, c, c)
    g.add_color_stop_rgba(0, 1, 0.97, 0.75, 0.95)
    g.add_color_stop_rgba(0.35, 1, 0.88, 0.35, 0.45)
    g.add_color_stop_rgba(1, 1, 0.85, 0.3, 0)
    ctx.set_source(g)
    ctx.paint()
    kit.sparkle_path(ctx, c, c, c * 0.92, 0.16)
    ctx.set_source_rgb(1.0, 0.82, 0.18)
    ctx.fill()
    kit.sparkle_path(ctx, c, c, c * 0.62, 0.16)
    ctx.set_source_rgb(1.0, 0.97, 0.78)
    ctx.fill()
    for dx, dy, r in ((0.70, 0.28, 0.16), (0.26, 0.74, 0.12)):
        kit.sparkle_path(ctx, s * dx, s * dy, s * r, 0.2)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    return surf


def particle_sparkle():
    s = 32
    surf, ctx = kit.new(s, s)
    c = s / 2
    g = cairo.RadialGradient(c, c, 0, c, c, c)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(0.3, 1, 1, 1, 0.55)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.paint()
    kit.sparkle_path(ctx, c, c, c * 0.96, 0.12)
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.fill()
    return surf


def particle_confetti():
    surf, ctx = kit.new(16, 10)
    kit.rounded_rect(ctx, 0.5, 0.5, 15, 9, 3.2)
    ctx.set_source(kit.vgrad(0, 10, [(0, (1, 1, 1)), (1, (0.86, 0.86, 0.88))]))
    ctx.fill()
    return surf


def pictures(content):
    return {
        "hand_indigation.png": hand,
        "particle_hint.png": hint_sparkle,
        "Particle_Sparkle.png": particle_sparkle,
        "Particle_Confetti.png": particle_confetti,
    }
