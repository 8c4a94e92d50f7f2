"""The cow: side-on body with black patches, facing right with her round head turned to us,
about 205 points tall and 250 long.

Idle: slow breathing, a gentle head bob and a lazy tail. Idle_EB: a blink, a happy nod and a big
swish of the tail."""
from paint import (INK, WHITE, blob, blush, circle, closed_eye, ellipse, eye, limb, line, shade,
                   shadow, soft_fill)
from rig import Rig

HIDE = (0.99, 0.98, 0.96)
PATCH = (0.24, 0.21, 0.27)
MUZZLE = (1.00, 0.74, 0.77)
HORN = (1.00, 0.91, 0.66)
HOOF = (0.42, 0.34, 0.36)
BELL = (1.00, 0.78, 0.10)
HEAD_TOP, HEAD_BOTTOM = 186, 100   # the head's gradient, shared with the eyelids
HEAD_X = 104
# The head hangs a little low so that the horns stay clear of the menu's title above the cow.
HEAD_DROP = 12
BODY_PTS = [(-88, 116), (-82, 138), (-50, 146), (0, 144), (50, 146), (84, 136), (92, 110), (84, 72),
            (50, 60), (0, 62), (-50, 60), (-84, 72)]


def _leg(x, far):
    def draw(ctx):
        colour = shade(HIDE, 0.86) if far else HIDE
        limb(ctx, [(x, 80), (x, 16)], colour, 22, outline=0.62)
        blob(ctx, [(x - 12, 18), (x + 12, 18), (x + 12, 5), (x, 0), (x - 12, 5)], 0.6)
        soft_fill(ctx, shade(HOOF, 0.85) if far else HOOF, outline=0.7, width=2.5)
        line(ctx, [(x, 2), (x, 14)], shade(HOOF, 0.6), 1.6, smooth=False)
    return draw


def _body(ctx):
    blob(ctx, BODY_PTS, 0.95)
    soft_fill(ctx, HIDE, outline=0.62)
    ctx.save()
    blob(ctx, BODY_PTS, 0.95)
    ctx.clip()
    for pts in ([(-70, 150), (-30, 150), (-24, 126), (-44, 108), (-66, 118)],
                [(14, 120), (38, 126), (52, 108), (40, 86), (16, 92), (8, 106)],
                [(-40, 60), (-36, 80), (-16, 84), (-6, 66)],
                [(74, 150), (100, 140), (100, 112), (80, 122)]):
        blob(ctx, pts, 0.9)
        ctx.set_source_rgb(*PATCH)
        ctx.fill()
    ctx.restore()
    blob(ctx, BODY_PTS, 0.95)
    ctx.set_source_rgb(*shade(HIDE, 0.62))
    ctx.set_line_width(3)
    ctx.stroke()
    # udder
    blob(ctx, [(-36, 66), (-14, 66), (-16, 54), (-25, 50), (-34, 54)], 0.9)
    soft_fill(ctx, MUZZLE, outline=0.75, width=2.5)


def _tail(ctx):
    limb(ctx, [(-86, 128), (-100, 112), (-104, 90)], HIDE, 7, outline=0.62, edge=2.5)
    blob(ctx, [(-104, 96), (-96, 84), (-100, 70), (-110, 72), (-112, 86)], 0.9)
    soft_fill(ctx, PATCH, outline=0.8, width=2)


def _head(ctx):
    cx = HEAD_X
    ctx.translate(0, -HEAD_DROP)
    # neck joining the body
    blob(ctx, [(62, 140), (84, 152), (100, 132), (90, 104), (70, 110)], 0.9)
    soft_fill(ctx, HIDE, outline=0.62)
    # horns and ears behind the head
    for s in (-1, 1):
        blob(ctx, [(cx + s * 10, 174), (cx + s * 28, 178), (cx + s * 42, 190), (cx + s * 40, 198),
                   (cx + s * 26, 190), (cx + s * 8, 186)], 0.9)
        soft_fill(ctx, HORN, outline=0.7, width=2.5)
        ellipse(ctx, cx + s * 44, 164, 18, 9, angle=-s * 18)
        soft_fill(ctx, HIDE, outline=0.62)
        ellipse(ctx, cx + s * 45, 164, 10, 4.5, angle=-s * 18)
        soft_fill(ctx, MUZZLE, outline=0)
    pts = [(cx, 186), (cx + 28, 182), (cx + 38, 160), (cx + 36, 130), (cx + 26, 110), (cx, 104),
           (cx - 26, 110), (cx - 36, 130), (cx - 38, 160), (cx - 28, 182)]
    blob(ctx, pts, 0.95)
    soft_fill(ctx, HIDE, outline=0.62, top=HEAD_TOP, bottom=HEAD_BOTTOM)
    # a patch over one eye, and a tuft
    ctx.save()
    blob(ctx, pts, 0.95)
    ctx.clip()
    blob(ctx, [(cx + 6, 190), (cx + 40, 186), (cx + 42, 150), (cx + 22, 140), (cx + 8, 158)], 0.9)
    ctx.set_source_rgb(*PATCH)
    ctx.fill()
    ctx.restore()
    blob(ctx, [(cx - 10, 182), (cx - 4, 192), (cx + 2, 184), (cx + 8, 192), (cx + 12, 181)], 0.8)
    soft_fill(ctx, PATCH, outline=0.8, width=2)
    # muzzle
    ellipse(ctx, cx, 122, 34, 21)
    soft_fill(ctx, MUZZLE, outline=0.72, width=2.5)
    for s in (-1, 1):
        ellipse(ctx, cx + s * 13, 125, 5, 6.5)
        ctx.set_source_rgb(*shade(MUZZLE, 0.55))
        ctx.fill()
    line(ctx, [(cx - 12, 112), (cx, 108), (cx + 12, 112)], shade(MUZZLE, 0.45), 2.2)
    # eyes and cheeks
    for s in (-1, 1):
        eye(ctx, cx + s * 15, 156, 9.5, 11, look=(0.25, 0), pupil=0.72)
    blush(ctx, cx - 30, 140, 8)
    blush(ctx, cx + 30, 140, 8)
    # a bell on a collar
    line(ctx, [(70, 108), (84, 100), (98, 102)], (0.90, 0.25, 0.30), 6)
    circle(ctx, 86, 92, 8)
    soft_fill(ctx, BELL, outline=0.7, width=2)
    circle(ctx, 86, 88, 2)
    ctx.set_source_rgb(*shade(BELL, 0.45))
    ctx.fill()


def _eyelids(ctx):
    cx = HEAD_X
    ctx.translate(0, -HEAD_DROP)
    ellipse(ctx, cx - 15, 156, 12, 13.5)
    soft_fill(ctx, HIDE, outline=0, top=HEAD_TOP, bottom=HEAD_BOTTOM)
    ellipse(ctx, cx + 15, 156, 12, 13.5)
    ctx.set_source_rgb(*PATCH)
    ctx.fill()
    closed_eye(ctx, cx - 15, 158, 18, width=2.6, lashes=True)
    closed_eye(ctx, cx + 15, 158, 18, colour=WHITE, width=2.6, lashes=True)


def build():
    r = Rig("Cow")
    r.bone("root", None, 0, 0)
    for name, x in (("leg_bl", -44), ("leg_fl", 62), ("leg_br", -60), ("leg_fr", 46)):
        r.bone(name, "root", x, 80, 70)
    r.bone("body", "root", 0, 96, 80)
    r.bone("tail", "body", -86, 128, 40)
    r.bone("head", "body", 78, 124 - HEAD_DROP, 60)

    r.part("shadow", "root", lambda c: shadow(c, 100, 12))
    r.part("tail", "tail", _tail)
    r.part("leg_bl", "leg_bl", _leg(-44, True))
    r.part("leg_fl", "leg_fl", _leg(62, True))
    r.part("leg_br", "leg_br", _leg(-60, False))
    r.part("leg_fr", "leg_fr", _leg(46, False))
    r.part("body", "body", _body)
    r.part("head", "head", _head)
    r.part("eyes_closed", "head", _eyelids, alpha=0.0)

    idle = r.anim("Idle")
    idle.scale("body", [(0, 1, 1), (1.0, 1.01, 1.03), (2.0, 1, 1)])
    idle.rotate("head", [(0, 0), (0.6, 3), (1.2, -1.5), (2.0, 0)])
    idle.rotate("tail", [(0, 0), (0.7, 9), (1.4, -6), (2.0, 0)])

    eb = r.anim("Idle_EB")
    eb.alpha("eyes_closed", [(0, 0), (0.12, 0), (0.2, 1), (0.32, 1), (0.4, 0), (1.8, 0)])
    eb.rotate("head", [(0, 0), (0.45, -9), (0.85, 5), (1.25, -4), (1.6, 0), (1.8, 0)])
    eb.rotate("tail", [(0, 0), (0.3, 30), (0.7, -22), (1.1, 24), (1.5, -8), (1.8, 0)])
    eb.scale("body", [(0, 1, 1), (0.45, 1.01, 0.985), (0.9, 1.015, 1.035), (1.8, 1, 1)])
    r.check(pairs=[("Idle", "Idle_EB")])
    return r
