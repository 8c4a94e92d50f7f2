"""The tiger: a chubby cub standing upright, facing us, about 235 points tall.

Idle: slow breathing with a small head bob and a lazy tail. Idle_EB: a blink, a big tail swish
and a wave of the right paw."""
import math

from paint import (INK, WHITE, blob, blush, circle, closed_eye, ellipse, eye, limb, line, shade,
                   shadow, soft_fill)
from rig import Rig

ORANGE = (1.00, 0.58, 0.16)
STRIPE = (0.33, 0.19, 0.13)
CREAM = (1.00, 0.96, 0.88)
NOSE = (0.95, 0.42, 0.52)
HEAD_TOP, HEAD_BOTTOM = 232, 118   # the head's gradient, shared with the eyelids


def _stripe(ctx, pts):
    blob(ctx, pts)
    ctx.set_source_rgb(*STRIPE)
    ctx.fill()


def _head(ctx):
    # ears behind the head
    for s in (-1, 1):
        circle(ctx, s * 45, 216, 18)
        soft_fill(ctx, ORANGE)
        circle(ctx, s * 45, 215, 10)
        soft_fill(ctx, CREAM, outline=0)
    # fluffy cheeks: a wide head with a tuft on each side
    pts = [(0, 230), (38, 224), (60, 204), (68, 178), (76, 160), (62, 150), (52, 133), (26, 121),
           (0, 118), (-26, 121), (-52, 133), (-62, 150), (-76, 160), (-68, 178), (-60, 204), (-38, 224)]
    blob(ctx, pts, 0.9)
    soft_fill(ctx, ORANGE, top=HEAD_TOP, bottom=HEAD_BOTTOM)
    ctx.save()
    blob(ctx, pts, 0.9)
    ctx.clip()
    # forehead stripes
    _stripe(ctx, [(0, 231), (5, 218), (0, 206), (-5, 218)])
    _stripe(ctx, [(-17, 229), (-12, 218), (-19, 210), (-22, 220)])
    _stripe(ctx, [(17, 229), (12, 218), (19, 210), (22, 220)])
    # side stripes pointing in from the cheeks
    for s in (-1, 1):
        _stripe(ctx, [(s * 80, 184), (s * 56, 178), (s * 80, 172)])
        _stripe(ctx, [(s * 82, 166), (s * 60, 160), (s * 80, 154)])
    ctx.restore()
    # muzzle and chin
    circle(ctx, 0, 139, 14)
    soft_fill(ctx, CREAM, outline=0.85, width=2)
    for s in (-1, 1):
        ellipse(ctx, s * 13, 150, 19, 14)
        soft_fill(ctx, CREAM, outline=0)
    blush(ctx, -42, 157, 11)
    blush(ctx, 42, 157, 11)
    # eyes
    for s in (-1, 1):
        eye(ctx, s * 24, 181, 11.5, 13, look=(0.1 * s, 0.0), pupil=0.72)
    # nose and smile
    blob(ctx, [(-9, 166), (9, 166), (0, 156)], 0.6)
    ctx.set_source_rgb(*NOSE)
    ctx.fill_preserve()
    ctx.set_source_rgb(*shade(NOSE, 0.6))
    ctx.set_line_width(1.6)
    ctx.stroke()
    line(ctx, [(0, 157), (0, 150)], INK, 2.2, smooth=False)
    line(ctx, [(0, 150), (-5, 146), (-11, 149)], INK, 2.2)
    line(ctx, [(0, 150), (5, 146), (11, 149)], INK, 2.2)
    # whiskers
    for s in (-1, 1):
        line(ctx, [(s * 31, 153), (s * 50, 156)], shade(INK, 1.5), 1.4, smooth=False)
        line(ctx, [(s * 31, 148), (s * 49, 145)], shade(INK, 1.5), 1.4, smooth=False)


def _eyelids(ctx):
    for s in (-1, 1):
        ellipse(ctx, s * 24, 181, 14, 15.5)
        soft_fill(ctx, ORANGE, outline=0, top=HEAD_TOP, bottom=HEAD_BOTTOM)
        closed_eye(ctx, s * 24, 183, 21, width=2.8, lashes=True)


def _body(ctx):
    pts = [(0, 128), (30, 124), (44, 104), (52, 74), (50, 46), (30, 32), (0, 28), (-30, 32),
           (-50, 46), (-52, 74), (-44, 104), (-30, 124)]
    blob(ctx, pts)
    soft_fill(ctx, ORANGE)
    ctx.save()
    blob(ctx, pts)
    ctx.clip()
    for s in (-1, 1):
        for y in (60, 82, 104):
            _stripe(ctx, [(s * 58, y + 7), (s * 34, y), (s * 58, y - 7)])
    ctx.restore()
    ellipse(ctx, 0, 70, 29, 36)
    soft_fill(ctx, CREAM, outline=0.9, width=2)


def _leg(s):
    def draw(ctx):
        x = s * 25
        limb(ctx, [(x, 52), (x + s * 1, 20)], ORANGE, 28)
        line(ctx, [(x + s * 11, 38), (x + s * 4, 36)], STRIPE, 4, smooth=False)
        ellipse(ctx, x + s * 3, 11, 22, 12)
        soft_fill(ctx, ORANGE)
        for dx in (-7, 0, 7):
            line(ctx, [(x + s * 3 + dx, 4), (x + s * 3 + dx, 9)], shade(ORANGE, 0.6), 1.8, smooth=False)
    return draw


def _arm(s):
    def draw(ctx):
        sx, sy = s * 38, 116
        limb(ctx, [(sx, sy), (sx + s * 6, sy - 26), (sx + s * 9, sy - 46)], ORANGE, 20)
        line(ctx, [(sx + s * 5, sy - 23), (sx + s * 12, sy - 24)], STRIPE, 3.5, smooth=False)
        circle(ctx, sx + s * 10, sy - 52, 12.5)
        soft_fill(ctx, ORANGE)
        circle(ctx, sx + s * 10, sy - 54, 6)
        soft_fill(ctx, CREAM, outline=0)
    return draw


def _tail1(ctx):
    pts = [(34, 52), (58, 60), (78, 80)]
    limb(ctx, pts, ORANGE, 15)
    for t in (0.35, 0.75):
        x = 34 + (78 - 34) * t
        y = 52 + (80 - 52) * t + (6 if t < 0.5 else 2)
        line(ctx, [(x - 2, y + 5), (x + 2, y - 5)], STRIPE, 3.5, smooth=False)


def _tail2(ctx):
    pts = [(78, 80), (92, 100), (94, 122)]
    limb(ctx, pts, ORANGE, 14)
    line(ctx, [(86, 99), (94, 96)], STRIPE, 3.5, smooth=False)
    line(ctx, [(93, 116), (94, 124)], STRIPE, 13)


def build():
    r = Rig("Tiger")
    r.bone("root", None, 0, 0)
    r.bone("leg_l", "root", -25, 52, 40)
    r.bone("leg_r", "root", 25, 52, 40)
    r.bone("body", "root", 0, 40, 80)
    r.bone("tail1", "body", 34, 52, 40)
    r.bone("tail2", "tail1", 78, 80, 40)
    r.bone("arm_l", "body", -38, 116, 50)
    r.bone("arm_r", "body", 38, 116, 50)
    r.bone("head", "body", 0, 126, 100)

    r.part("shadow", "root", lambda c: shadow(c, 64, 12))
    r.part("tail2", "tail2", _tail2)
    r.part("tail1", "tail1", _tail1)
    r.part("leg_l", "leg_l", _leg(-1))
    r.part("leg_r", "leg_r", _leg(1))
    r.part("body", "body", _body)
    r.part("arm_l", "arm_l", _arm(-1))
    r.part("arm_r", "arm_r", _arm(1))
    r.part("head", "head", _head)
    r.part("eyes_closed", "head", _eyelids, alpha=0.0)

    idle = r.anim("Idle")  # 2 s of calm
    idle.scale("body", [(0, 1, 1), (1.0, 1.015, 1.035), (2.0, 1, 1)])
    idle.rotate("head", [(0, 0), (0.5, 3), (1.0, 0), (1.5, -3), (2.0, 0)])
    idle.rotate("tail1", [(0, 0), (0.7, 6), (1.4, -4), (2.0, 0)])
    idle.rotate("tail2", [(0, 0), (0.9, 8), (1.6, -5), (2.0, 0)])
    idle.rotate("arm_l", [(0, 0), (1.0, -2.5), (2.0, 0)])
    idle.rotate("arm_r", [(0, 0), (1.0, 2.5), (2.0, 0)])

    eb = r.anim("Idle_EB")  # 1.8 s: blink, swish, wave
    eb.alpha("eyes_closed", [(0, 0), (0.15, 0), (0.22, 1), (0.34, 1), (0.42, 0), (1.8, 0)])
    eb.rotate("tail1", [(0, 0), (0.35, 22), (0.8, -14), (1.25, 12), (1.8, 0)])
    eb.rotate("tail2", [(0, 0), (0.5, 26), (0.95, -18), (1.4, 14), (1.8, 0)])
    eb.rotate("arm_r", [(0, 0), (0.4, 135), (0.65, 112), (0.9, 138), (1.15, 112), (1.55, 0), (1.8, 0)])
    eb.rotate("head", [(0, 0), (0.45, 7), (1.2, 5), (1.65, 0), (1.8, 0)])
    eb.scale("body", [(0, 1, 1), (0.3, 1.02, 1.045), (0.8, 1, 1.0), (1.8, 1, 1)])
    r.check(pairs=[("Idle", "Idle_EB")])
    return r
