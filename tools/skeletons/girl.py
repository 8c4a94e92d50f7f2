"""The girl: pigtails with yellow ties, a pink polka-dot dress, facing us, about 242 points tall.

Move: a cheerful march on the spot, two steps a second, with swinging arms and bouncing
pigtails, and one blink every loop of 2 s."""
from paint import (INK, WHITE, blob, blush, circle, closed_eye, ellipse, eye, limb, line, shade,
                   shadow, soft_fill)
from rig import Rig

SKIN = (1.00, 0.84, 0.72)
HAIR = (0.52, 0.29, 0.16)
DRESS = (0.97, 0.36, 0.56)
SHOES = (0.34, 0.46, 0.96)
BOW = (1.00, 0.80, 0.12)
MOUTH = (0.78, 0.22, 0.32)
FACE_TOP, FACE_BOTTOM = 224, 148   # the face's gradient, shared with the eyelids

DRESS_PTS = [(0, 152), (20, 150), (27, 140), (23, 121), (33, 96), (48, 72), (53, 62), (30, 57),
             (0, 55), (-30, 57), (-53, 62), (-48, 72), (-33, 96), (-23, 121), (-27, 140), (-20, 150)]


def _leg(s):
    def draw(ctx):
        x = s * 13
        limb(ctx, [(x, 100), (x, 22)], SKIN, 13, edge=2.5)
        ctx.new_path()
        ellipse(ctx, x, 24, 8.5, 9)
        soft_fill(ctx, WHITE, outline=0.8, width=2)
        ellipse(ctx, x + s * 3, 9, 15, 9)
        soft_fill(ctx, SHOES)
        line(ctx, [(x - 6, 15), (x + 6, 15)], shade(SHOES, 0.6), 2.5, smooth=False)
        ellipse(ctx, x + s * 1, 12, 5, 2.2)
        ctx.set_source_rgba(1, 1, 1, 0.55)
        ctx.fill()
    return draw


def _dress(ctx):
    blob(ctx, DRESS_PTS, 0.9)
    soft_fill(ctx, DRESS)
    ctx.save()
    blob(ctx, DRESS_PTS, 0.9)
    ctx.clip()
    # a paler frill at the hem and a yellow sash at the waist
    ctx.rectangle(-60, 50, 120, 16)
    ctx.set_source_rgb(*shade(DRESS, 1.35))
    ctx.fill()
    line(ctx, [(-60, 66), (60, 66)], shade(DRESS, 0.75), 2, smooth=False)
    for row, y in enumerate((78, 96, 138)):
        for k in range(-4, 5):
            x = k * 13 + (6.5 if row % 2 else 0)
            circle(ctx, x, y, 3.6)
            ctx.set_source_rgba(1, 1, 1, 0.9)
            ctx.fill()
    ctx.rectangle(-40, 113, 80, 10)
    ctx.set_source_rgb(*BOW)
    ctx.fill()
    ctx.restore()
    blob(ctx, DRESS_PTS, 0.9)
    ctx.set_source_rgb(*shade(DRESS, 0.68))
    ctx.set_line_width(3)
    ctx.stroke()
    # sash bow and a round white collar
    for s in (-1, 1):
        blob(ctx, [(0, 118), (s * 10, 125), (s * 12, 113)], 0.8)
        soft_fill(ctx, BOW, width=2)
    circle(ctx, 0, 118, 3.5)
    soft_fill(ctx, BOW, width=1.6)
    for s in (-1, 1):
        blob(ctx, [(0, 151), (s * 14, 152), (s * 13, 143), (s * 4, 141)], 0.9)
        soft_fill(ctx, WHITE, outline=0.78, width=2)


def _arm(s):
    def draw(ctx):
        sx, sy = s * 25, 140
        limb(ctx, [(sx, sy), (sx + s * 8, sy - 22), (sx + s * 12, sy - 42)], SKIN, 11, edge=2.5)
        circle(ctx, sx + s * 13, sy - 47, 7.5)
        soft_fill(ctx, SKIN, width=2.5)
        circle(ctx, sx + s * 3, sy - 4, 12)
        soft_fill(ctx, DRESS)
        line(ctx, [(sx - 7, sy - 12), (sx + s * 4, sy - 16), (sx + s * 13, sy - 9)], WHITE, 3)
    return draw


def _pigtail(s):
    def draw(ctx):
        pts = [(s * 36, 212), (s * 52, 213), (s * 63, 197), (s * 65, 176), (s * 59, 158), (s * 51, 170),
               (s * 44, 190)]
        blob(ctx, pts, 0.9)
        soft_fill(ctx, HAIR)
        line(ctx, [(s * 52, 200), (s * 57, 182), (s * 56, 168)], shade(HAIR, 1.35), 2, alpha=0.6)
        circle(ctx, s * 47, 209, 6)
        soft_fill(ctx, BOW, width=2)
    return draw


def _head(ctx):
    ellipse(ctx, 0, 150, 6.5, 10)
    soft_fill(ctx, SKIN, width=2.5)
    # hair behind the face
    blob(ctx, [(0, 239), (30, 232), (46, 208), (46, 180), (36, 164), (0, 160), (-36, 164), (-46, 180),
               (-46, 208), (-30, 232)])
    soft_fill(ctx, HAIR)
    for s in (-1, 1):
        circle(ctx, s * 38, 184, 7.5)
        soft_fill(ctx, SKIN, width=2.5)
    ellipse(ctx, 0, 186, 37, 38)
    soft_fill(ctx, SKIN, width=2.5, top=FACE_TOP, bottom=FACE_BOTTOM)
    # bangs
    blob(ctx, [(-41, 192), (-38, 216), (-22, 234), (0, 239), (22, 234), (38, 216), (41, 192), (34, 203),
               (21, 210), (8, 204), (-3, 211), (-15, 206), (-28, 209), (-36, 200)], 0.8)
    soft_fill(ctx, HAIR)
    line(ctx, [(-22, 228), (-8, 234), (8, 234)], shade(HAIR, 1.4), 3, alpha=0.55)
    # bow on top
    for s in (-1, 1):
        blob(ctx, [(22, 233), (22 + s * 14, 243), (22 + s * 15, 226)], 0.8)
        soft_fill(ctx, BOW, width=2.2)
    circle(ctx, 22, 233, 4.5)
    soft_fill(ctx, BOW, width=2)
    # face
    for s in (-1, 1):
        eye(ctx, s * 14, 186, 6.2, 8.2, white=False)
        line(ctx, [(s * 19, 192), (s * 23, 195)], INK, 1.8, smooth=False)
        line(ctx, [(s * 8, 199), (s * 14, 201), (s * 20, 199)], shade(HAIR, 0.9), 2.2)
    blush(ctx, -24, 174, 8.5)
    blush(ctx, 24, 174, 8.5)
    line(ctx, [(-2.5, 180), (0, 178.5), (2.5, 180)], shade(SKIN, 0.7), 1.8)
    ctx.new_path()
    ctx.move_to(-10, 172)
    ctx.curve_to(-7, 163, 7, 163, 10, 172)
    ctx.close_path()
    ctx.set_source_rgb(*MOUTH)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip_preserve()
    ellipse(ctx, 0, 165.5, 5.5, 3)
    ctx.set_source_rgb(1.0, 0.55, 0.62)
    ctx.fill()
    ctx.restore()
    ctx.move_to(-10, 172)
    ctx.curve_to(-7, 163, 7, 163, 10, 172)
    ctx.close_path()
    ctx.set_source_rgb(*shade(MOUTH, 0.6))
    ctx.set_line_width(1.6)
    ctx.stroke()


def _eyelids(ctx):
    for s in (-1, 1):
        ellipse(ctx, s * 14, 186, 8.4, 10.2)
        soft_fill(ctx, SKIN, outline=0, top=FACE_TOP, bottom=FACE_BOTTOM)
        closed_eye(ctx, s * 14, 187, 13, width=2.4)
        line(ctx, [(s * 20, 187), (s * 23, 190)], INK, 1.8, smooth=False)


def build():
    r = Rig("Girl")
    r.bone("root", None, 0, 0)
    r.bone("leg_l", "root", -13, 78, 70)
    r.bone("leg_r", "root", 13, 78, 70)
    r.bone("body", "root", 0, 70, 80)
    r.bone("arm_l", "body", -25, 140, 45)
    r.bone("arm_r", "body", 25, 140, 45)
    r.bone("head", "body", 0, 150, 90)
    r.bone("pig_l", "head", -40, 206, 45)
    r.bone("pig_r", "head", 40, 206, 45)

    r.part("shadow", "root", lambda c: shadow(c, 46, 10))
    r.part("pig_l", "pig_l", _pigtail(-1))
    r.part("pig_r", "pig_r", _pigtail(1))
    r.part("leg_l", "leg_l", _leg(-1))
    r.part("leg_r", "leg_r", _leg(1))
    r.part("body", "body", _dress)
    r.part("arm_l", "arm_l", _arm(-1))
    r.part("arm_r", "arm_r", _arm(1))
    r.part("head", "head", _head)
    r.part("eyes_closed", "head", _eyelids, alpha=0.0)

    mv = r.anim("Move")
    beats = [0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0]
    lift = 13

    def per_beat(values):
        return list(zip(beats, values))

    mv.translate("leg_l", [(t, 0, y) for t, y in per_beat([0, lift, 0, 0, 0, lift, 0, 0, 0])])
    mv.translate("leg_r", [(t, 0, y) for t, y in per_beat([0, 0, 0, lift, 0, 0, 0, lift, 0])])
    mv.translate("body", [(t, 0, y) for t, y in per_beat([0, 5, 0, 5, 0, 5, 0, 5, 0])])
    mv.rotate("body", per_beat([0, -3, 0, 3, 0, -3, 0, 3, 0]))
    mv.rotate("head", per_beat([0, 6, 0, -6, 0, 6, 0, -6, 0]))
    mv.rotate("arm_l", per_beat([0, -22, 0, 6, 0, -22, 0, 6, 0]))
    mv.rotate("arm_r", per_beat([0, -6, 0, 22, 0, -6, 0, 22, 0]))
    # pigtails follow the head a little late
    late = [0, 0.1, 0.35, 0.6, 0.85, 1.1, 1.35, 1.6, 1.85, 2.0]
    mv.rotate("pig_l", list(zip(late, [0, 0, -12, 8, -12, 8, -12, 8, -12, 0])))
    mv.rotate("pig_r", list(zip(late, [0, 0, -8, 12, -8, 12, -8, 12, -8, 0])))
    mv.alpha("eyes_closed", [(0, 0), (1.55, 0), (1.62, 1), (1.72, 1), (1.8, 0), (2.0, 0)])
    r.check()
    return r
