"""The bird: a round blue songbird with a feather tuft, facing us, about 200 points tall.

Idle: a gentle bob with small wing flaps. Idle_EB: a happy hop with quick flaps and a blink."""
from paint import (INK, blob, blush, circle, closed_eye, ellipse, eye, line, shade, shadow,
                   soft_fill)
from rig import Rig

BLUE = (0.24, 0.62, 0.98)
BELLY = (0.86, 0.95, 1.00)
BEAK = (1.00, 0.64, 0.14)
TUFT = (0.98, 0.42, 0.55)
BODY_TOP, BODY_BOTTOM = 170, 14   # the body's gradient, shared with the eyelids


def _feet(ctx):
    for s in (-1, 1):
        x = s * 20
        line(ctx, [(x, 22), (x, 8)], shade(BEAK, 0.75), 5, smooth=False)
        for dx in (-8, 0, 8):
            line(ctx, [(x, 8), (x + dx, 2)], shade(BEAK, 0.75), 5, smooth=False)
            line(ctx, [(x, 8), (x + dx, 2)], BEAK, 2.6, smooth=False)
        line(ctx, [(x, 22), (x, 8)], BEAK, 2.6, smooth=False)


def _body(ctx):
    circle(ctx, 0, 92, 77)
    soft_fill(ctx, BLUE, top=BODY_TOP, bottom=BODY_BOTTOM)
    ctx.save()
    circle(ctx, 0, 92, 77)
    ctx.clip()
    ellipse(ctx, 0, 62, 54, 48)
    soft_fill(ctx, BELLY, outline=0.85, width=2)
    ctx.restore()
    for s in (-1, 1):
        eye(ctx, s * 25, 112, 15, 17, look=(0, -0.1), pupil=0.7)
    blush(ctx, -50, 88, 11)
    blush(ctx, 50, 88, 11)
    blob(ctx, [(-13, 96), (13, 96), (0, 78)], 0.5)
    soft_fill(ctx, BEAK, outline=0.7, width=2.2)
    line(ctx, [(-11, 93), (0, 91), (11, 93)], shade(BEAK, 0.65), 1.6)


def _eyelids(ctx):
    for s in (-1, 1):
        ellipse(ctx, s * 25, 112, 17, 19)
        soft_fill(ctx, BLUE, outline=0, top=BODY_TOP, bottom=BODY_BOTTOM)
        closed_eye(ctx, s * 25, 114, 24, width=3, lashes=True)


def _wing(s):
    def draw(ctx):
        pts = [(s * 60, 120), (s * 76, 116), (s * 88, 94), (s * 92, 66), (s * 80, 58), (s * 64, 76),
               (s * 56, 100)]
        blob(ctx, pts, 0.9)
        soft_fill(ctx, shade(BLUE, 0.86))
        for k in (0, 1):
            line(ctx, [(s * (72 + 6 * k), 100 - 4 * k), (s * (80 + 5 * k), 80 - 6 * k)],
                 shade(BLUE, 0.65), 2, alpha=0.8)
    return draw


def _tuft(ctx):
    for angle, length, colour in ((-24, 30, TUFT), (24, 30, TUFT), (0, 38, shade(TUFT, 1.15))):
        ctx.save()
        ctx.translate(0, 162)
        ctx.rotate(-angle * 3.14159 / 180)
        blob(ctx, [(0, 0), (7, length * 0.6), (0, length), (-7, length * 0.6)], 0.9)
        soft_fill(ctx, colour, width=2.5)
        ctx.restore()


def build():
    r = Rig("Bird")
    r.bone("root", None, 0, 0)
    r.bone("shadow", "root", 0, 0)
    r.bone("body", "root", 0, 20, 80)
    r.bone("tuft", "body", 0, 162, 30)
    r.bone("wing_l", "body", -64, 114, 50)
    r.bone("wing_r", "body", 64, 114, 50)

    r.part("shadow", "shadow", lambda c: shadow(c, 60, 11))
    r.part("feet", "body", _feet)
    r.part("tuft", "tuft", _tuft)
    r.part("body", "body", _body)
    r.part("wing_l", "wing_l", _wing(-1))
    r.part("wing_r", "wing_r", _wing(1))
    r.part("eyes_closed", "body", _eyelids, alpha=0.0)

    idle = r.anim("Idle")
    idle.translate("body", [(0, 0, 0), (0.8, 0, 4), (1.6, 0, 0)])
    idle.rotate("wing_l", [(0, 0), (0.4, -12), (0.8, 0), (1.2, -8), (1.6, 0)])
    idle.rotate("wing_r", [(0, 0), (0.4, 12), (0.8, 0), (1.2, 8), (1.6, 0)])
    idle.rotate("tuft", [(0, 0), (0.5, 6), (1.1, -6), (1.6, 0)])

    eb = r.anim("Idle_EB")
    eb.scale("body", [(0, 1, 1), (0.15, 1.07, 0.92), (0.45, 0.96, 1.05), (0.75, 1.07, 0.92), (0.95, 1, 1),
                      (1.6, 1, 1)])
    eb.translate("body", [(0, 0, 0), (0.15, 0, 0), (0.45, 0, 22), (0.75, 0, 0), (1.6, 0, 0)])
    eb.scale("shadow", [(0, 1, 1), (0.15, 1, 1), (0.45, 0.78, 0.78), (0.75, 1, 1), (1.6, 1, 1)])
    flaps = [(0, 0), (0.15, -40), (0.3, -5), (0.45, -40), (0.6, -5), (0.75, -30), (0.95, 0), (1.6, 0)]
    eb.rotate("wing_l", flaps)
    eb.rotate("wing_r", [(t, -a) for t, a in flaps])
    eb.rotate("tuft", [(0, 0), (0.45, -10), (0.8, 12), (1.1, -5), (1.4, 0), (1.6, 0)])
    eb.alpha("eyes_closed", [(0, 0), (1.1, 0), (1.17, 1), (1.27, 1), (1.35, 0), (1.6, 0)])
    r.check(pairs=[("Idle", "Idle_EB")])
    return r
