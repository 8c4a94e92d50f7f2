"""Object pictures: Noto Color Emoji where one reads well, cairo drawings in the
same flat, rounded style where none does (a yellow rubber duck, a yellow
school bus)."""
import math

import kit


def rubber_duck():
    surf, ctx = kit.new(128, 128)
    yel, orange = (1.0, 0.82, 0.10), (1.0, 0.52, 0.10)
    # body
    ctx.save()
    ctx.translate(62, 84)
    ctx.scale(50, 32)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(kit.vgrad(52, 116, [(0, (1.0, 0.90, 0.35)), (1, (0.98, 0.70, 0.05))]))
    ctx.fill()
    # tail
    ctx.move_to(14, 78)
    ctx.curve_to(4, 62, 8, 56, 12, 54)
    ctx.curve_to(20, 66, 26, 70, 32, 72)
    ctx.close_path()
    ctx.set_source_rgb(0.98, 0.74, 0.06)
    ctx.fill()
    # wing
    ctx.move_to(40, 80)
    ctx.curve_to(52, 66, 74, 70, 80, 82)
    ctx.curve_to(70, 98, 50, 98, 40, 80)
    ctx.set_source_rgb(0.97, 0.70, 0.04)
    ctx.fill()
    # head
    kit.circle(ctx, 84, 40, 27)
    ctx.set_source(kit.vgrad(13, 67, [(0, (1.0, 0.92, 0.40)), (1, yel)]))
    ctx.fill()
    # beak
    ctx.move_to(104, 40)
    ctx.curve_to(120, 36, 126, 44, 122, 50)
    ctx.curve_to(116, 56, 104, 54, 100, 50)
    ctx.close_path()
    ctx.set_source_rgb(*orange)
    ctx.fill()
    # eye and cheek
    kit.circle(ctx, 90, 34, 6)
    ctx.set_source_rgb(0.15, 0.10, 0.20)
    ctx.fill()
    kit.circle(ctx, 92, 32, 2)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.circle(ctx, 80, 48, 5)
    ctx.set_source_rgba(1.0, 0.50, 0.30, 0.45)
    ctx.fill()
    kit.gloss(ctx, 76, 24, 12, 7, 0.6)
    return kit.to_pil(surf)


def school_bus():
    surf, ctx = kit.new(128, 96)
    yel = (1.0, 0.78, 0.05)
    # body
    kit.rounded_rect(ctx, 6, 14, 116, 60, 14)
    ctx.set_source(kit.vgrad(14, 74, [(0, (1.0, 0.88, 0.30)), (1, (0.98, 0.70, 0.02))]))
    ctx.fill()
    # bonnet
    kit.rounded_rect(ctx, 96, 40, 28, 34, 8)
    ctx.set_source_rgb(*yel)
    ctx.fill()
    # black stripe
    ctx.rectangle(6, 56, 118, 5)
    ctx.set_source_rgb(0.20, 0.16, 0.22)
    ctx.fill()
    # windows
    for i in range(4):
        kit.rounded_rect(ctx, 14 + i * 21, 22, 16, 18, 4)
        ctx.set_source_rgb(0.62, 0.85, 1.0)
        ctx.fill()
    kit.rounded_rect(ctx, 100, 22, 16, 18, 4)
    ctx.set_source_rgb(0.62, 0.85, 1.0)
    ctx.fill()
    # light and bumper
    kit.circle(ctx, 118, 66, 4)
    ctx.set_source_rgb(1.0, 0.45, 0.15)
    ctx.fill()
    # wheels
    for x in (32, 98):
        kit.circle(ctx, x, 76, 13)
        ctx.set_source_rgb(0.22, 0.20, 0.26)
        ctx.fill()
        kit.circle(ctx, x, 76, 5)
        ctx.set_source_rgb(0.80, 0.80, 0.86)
        ctx.fill()
    kit.gloss(ctx, 50, 18, 36, 3, 0.5)
    return kit.to_pil(surf)


DRAWN = {"rubber_duck": rubber_duck, "school_bus": school_bus}


def art(picture):
    """The raw (unfitted) picture for a content-table entry: an emoji, or
    'draw:NAME' for one of the drawings above."""
    if picture.startswith("draw:"):
        return kit.trim(DRAWN[picture[5:]]())
    return kit.emoji(picture)


# ------------------------------------------------- shapes, toys and the body
# Drawn in the same flat, rounded style as the duck and the bus. The body parts are friendly
# cartoons for small children, never anatomy plates: soft shapes, a smile where it suits.

def _blob(ctx, path, colour, width=4.0):
    """Fills the path with a soft top-lit gradient of `colour` and a darker edge."""
    x0, y0, x1, y1 = ctx.fill_extents() if path is None else path
    ctx.set_source(kit.vgrad(y0, y1, [(0, kit.shade(colour, 1.25)), (1, kit.shade(colour, 0.92))]))
    ctx.fill_preserve()
    ctx.set_source_rgb(*kit.shade(colour, 0.62))
    ctx.set_line_width(width)
    ctx.stroke()


def _face(ctx, cx, cy, s):
    """Two shiny eyes, a smile and rosy cheeks, s about the eye spacing."""
    for dx in (-s / 2, s / 2):
        kit.circle(ctx, cx + dx, cy, s * 0.17)
        ctx.set_source_rgb(0.18, 0.12, 0.22)
        ctx.fill()
        kit.circle(ctx, cx + dx + s * 0.06, cy - s * 0.06, s * 0.06)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        kit.circle(ctx, cx + dx * 1.45, cy + s * 0.32, s * 0.14)
        ctx.set_source_rgba(1.0, 0.45, 0.55, 0.55)
        ctx.fill()
    ctx.new_path()
    ctx.arc(cx, cy + s * 0.16, s * 0.26, 0.35, math.pi - 0.35)
    ctx.set_source_rgb(0.18, 0.12, 0.22)
    ctx.set_line_width(max(2.0, s * 0.09))
    ctx.stroke()


def button():
    """A sewing button: a round disc with four holes and a thread cross."""
    surf, ctx = kit.new(128, 128)
    col = (0.10, 0.72, 0.78)
    kit.circle(ctx, 64, 64, 56)
    _blob(ctx, (0, 8, 0, 120), col, 4)
    kit.circle(ctx, 64, 64, 40)
    ctx.set_source_rgba(*kit.shade(col, 0.7), 0.55)
    ctx.set_line_width(5)
    ctx.stroke()
    holes = [(50, 50), (78, 50), (50, 78), (78, 78)]
    ctx.set_line_width(6)
    ctx.set_source_rgb(1.0, 0.90, 0.40)
    ctx.move_to(*holes[0])
    ctx.line_to(*holes[3])
    ctx.move_to(*holes[1])
    ctx.line_to(*holes[2])
    ctx.stroke()
    for x, y in holes:
        kit.circle(ctx, x, y, 7)
        ctx.set_source_rgb(*kit.shade(col, 0.45))
        ctx.fill()
    kit.gloss(ctx, 56, 30, 30, 12, 0.55)
    return kit.to_pil(surf)


def party_hat():
    """A striped party cone with a pompom on top."""
    surf, ctx = kit.new(112, 128)
    col = (0.58, 0.36, 0.86)

    def cone():
        ctx.new_path()
        ctx.move_to(56, 16)
        ctx.line_to(96, 112)
        ctx.curve_to(76, 122, 36, 122, 16, 112)
        ctx.close_path()
    cone()
    ctx.set_source(kit.vgrad(16, 120, [(0, kit.shade(col, 1.25)), (1, col)]))
    ctx.fill()
    ctx.save()
    cone()
    ctx.clip()
    for i, c in enumerate((kit.YELLOW, kit.PINK, kit.YELLOW, kit.PINK)):
        ctx.new_path()
        y = 40 + i * 22
        ctx.move_to(0, y + 14)
        ctx.line_to(112, y - 6)
        ctx.line_to(112, y + 4)
        ctx.line_to(0, y + 24)
        ctx.close_path()
        ctx.set_source_rgb(*c)
        ctx.fill()
    ctx.restore()
    cone()
    ctx.set_source_rgb(*kit.shade(col, 0.6))
    ctx.set_line_width(4)
    ctx.stroke()
    for a in range(9):
        ang = a * 2 * math.pi / 9
        kit.circle(ctx, 56 + 9 * math.cos(ang), 14 + 9 * math.sin(ang), 6)
    ctx.set_source_rgb(1.0, 0.55, 0.20)
    ctx.fill()
    kit.circle(ctx, 56, 14, 8)
    ctx.set_source_rgb(1.0, 0.72, 0.30)
    ctx.fill()
    kit.gloss(ctx, 46, 60, 6, 22, 0.45)
    return kit.to_pil(surf)


def blocks():
    """Three letter blocks, two below and one on top."""
    surf, ctx = kit.new(128, 128)
    for (x, y, col, letter) in ((8, 66, kit.RED, "A"), (66, 66, kit.BLUE, "B"),
                                (37, 10, kit.GREEN, "C")):
        kit.rounded_rect(ctx, x, y, 54, 54, 9)
        _blob(ctx, (0, y, 0, y + 54), col, 3.5)
        kit.rounded_rect(ctx, x + 9, y + 9, 36, 36, 7)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        kit.label(ctx, letter, 30, x + 27, y + 27, fill=col, edge=kit.shade(col, 0.6), edge_w=2)
    return kit.to_pil(surf)


def legs():
    """Two legs standing side by side, in shorts and red shoes."""
    surf, ctx = kit.new(128, 128)
    for x in (34, 72):
        kit.rounded_rect(ctx, x, 34, 22, 76, 11)
        _blob(ctx, (0, 34, 0, 110), SKIN, 3)
        kit.circle(ctx, x + 11, 78, 5)
        ctx.set_source_rgba(1.0, 0.55, 0.50, 0.35)
        ctx.fill()
    for x, k in ((45, -1), (83, 1)):
        ctx.save()
        ctx.translate(x + k * 8, 110)
        ctx.scale(24, 13)
        kit.circle(ctx, 0, 0, 1)
        ctx.restore()
        _blob(ctx, (0, 97, 0, 123), kit.RED, 3)
        kit.gloss(ctx, x + k * 8, 103, 12, 4, 0.6)
    kit.rounded_rect(ctx, 26, 4, 76, 46, 14)
    _blob(ctx, (0, 4, 0, 50), kit.BLUE, 3.5)
    ctx.new_path()
    ctx.move_to(64, 24)
    ctx.line_to(64, 50)
    ctx.set_source_rgb(*kit.shade(kit.BLUE, 0.62))
    ctx.set_line_width(3)
    ctx.stroke()
    return kit.to_pil(surf)


def _bean(ctx, cx, cy, s, flip=False):
    """A kidney-bean outline around (cx, cy), s about its half width."""
    k = -1 if flip else 1
    ctx.new_path()
    ctx.move_to(cx - s * 0.15 * k, cy - s * 0.95)
    ctx.curve_to(cx + s * 0.85 * k, cy - s * 1.05, cx + s * 1.05 * k, cy + s * 0.85,
                 cx + s * 0.1 * k, cy + s * 0.95)
    ctx.curve_to(cx - s * 0.75 * k, cy + s * 1.05, cx - s * 1.0 * k, cy + s * 0.35,
                 cx - s * 0.55 * k, cy + s * 0.05)
    ctx.curve_to(cx - s * 0.35 * k, cy - s * 0.12, cx - s * 0.95 * k, cy - s * 0.85,
                 cx - s * 0.15 * k, cy - s * 0.95)
    ctx.close_path()


def kidney():
    surf, ctx = kit.new(128, 128)
    col = (0.90, 0.36, 0.42)
    _bean(ctx, 66, 64, 52)
    _blob(ctx, (0, 10, 0, 118), col)
    kit.gloss(ctx, 74, 30, 20, 9, 0.5)
    _face(ctx, 74, 62, 30)
    return kit.to_pil(surf)


def lungs():
    """Two soft pink lobes, each smiling, with the little windpipe between them."""
    surf, ctx = kit.new(128, 128)
    col = (1.0, 0.56, 0.66)
    pipe = (0.96, 0.78, 0.84)
    ctx.new_path()
    ctx.move_to(64, 6)
    ctx.line_to(64, 44)
    ctx.move_to(64, 44)
    ctx.curve_to(60, 52, 52, 54, 46, 56)
    ctx.move_to(64, 44)
    ctx.curve_to(68, 52, 76, 54, 82, 56)
    ctx.set_line_cap(1)
    ctx.set_source_rgb(*kit.shade(pipe, 0.7))
    ctx.set_line_width(14)
    ctx.stroke_preserve()
    ctx.set_source_rgb(*pipe)
    ctx.set_line_width(8)
    ctx.stroke()
    for k in (-1, 1):
        ctx.new_path()
        ctx.move_to(64 + k * 8, 40)
        ctx.curve_to(64 + k * 34, 14, 64 + k * 60, 50, 64 + k * 58, 96)
        ctx.curve_to(64 + k * 56, 122, 64 + k * 20, 124, 64 + k * 8, 112)
        ctx.curve_to(64 + k * 2, 96, 64 + k * 4, 60, 64 + k * 8, 40)
        ctx.close_path()
        _blob(ctx, (0, 24, 0, 122), col)
        kit.gloss(ctx, 64 + k * 34, 44, 9, 12, 0.5)
        _face(ctx, 64 + k * 32, 80, 18)
    return kit.to_pil(surf)


def liver():
    surf, ctx = kit.new(128, 112)
    col = (0.80, 0.36, 0.28)
    ctx.new_path()
    ctx.move_to(10, 40)
    ctx.curve_to(14, 14, 60, 8, 108, 14)
    ctx.curve_to(124, 16, 124, 34, 114, 44)
    ctx.curve_to(92, 70, 60, 96, 36, 100)
    ctx.curve_to(16, 102, 6, 66, 10, 40)
    ctx.close_path()
    _blob(ctx, (0, 10, 0, 100), col)
    ctx.new_path()
    ctx.move_to(62, 20)
    ctx.curve_to(60, 40, 64, 60, 70, 74)
    ctx.set_source_rgba(*kit.shade(col, 0.6), 0.6)
    ctx.set_line_width(3)
    ctx.stroke()
    kit.gloss(ctx, 42, 28, 22, 8, 0.5)
    _face(ctx, 40, 54, 26)
    return kit.to_pil(surf)


def stomach():
    """A round, J-shaped tummy bag with a happy face."""
    surf, ctx = kit.new(128, 128)
    col = (1.0, 0.62, 0.55)
    tube = kit.shade(col, 0.9)
    ctx.new_path()
    ctx.move_to(40, 4)
    ctx.curve_to(40, 14, 44, 20, 50, 26)
    ctx.set_line_width(16)
    ctx.set_source_rgb(*kit.shade(col, 0.62))
    ctx.stroke_preserve()
    ctx.set_line_width(10)
    ctx.set_source_rgb(*tube)
    ctx.stroke()
    ctx.new_path()
    ctx.move_to(44, 22)
    ctx.curve_to(70, 14, 100, 30, 112, 60)
    ctx.curve_to(124, 94, 96, 122, 64, 120)
    ctx.curve_to(30, 118, 10, 96, 18, 82)
    ctx.curve_to(26, 68, 46, 78, 56, 70)
    ctx.curve_to(64, 62, 40, 44, 44, 22)
    ctx.close_path()
    _blob(ctx, (0, 18, 0, 122), col)
    kit.gloss(ctx, 84, 38, 16, 8, 0.5)
    _face(ctx, 80, 86, 28)
    return kit.to_pil(surf)


SKIN = (1.0, 0.80, 0.60)


def _torso(ctx, top, bottom, shoulders):
    """A child's body from `top` to `bottom`, with shoulders when asked."""
    ctx.new_path()
    if shoulders:
        ctx.move_to(8, bottom)
        ctx.line_to(10, top + 40)
        ctx.curve_to(10, top + 16, 24, top + 8, 44, top + 6)
        ctx.line_to(84, top + 6)
        ctx.curve_to(104, top + 8, 118, top + 16, 118, top + 40)
        ctx.line_to(120, bottom)
    else:
        ctx.move_to(22, top)
        ctx.curve_to(18, top + 30, 14, bottom - 30, 16, bottom)
        ctx.line_to(112, bottom)
        ctx.curve_to(114, bottom - 30, 110, top + 30, 106, top)
    ctx.close_path()


def chest():
    """Shoulders and chest in a T-shirt with a big star on the front."""
    surf, ctx = kit.new(128, 128)
    shirt = kit.ORANGE
    for x in (4, 104):
        kit.rounded_rect(ctx, x, 52, 20, 70, 10)
        _blob(ctx, (0, 52, 0, 122), SKIN, 3)
    kit.rounded_rect(ctx, 50, 2, 28, 26, 12)
    _blob(ctx, (0, 2, 0, 28), SKIN, 3)
    ctx.new_path()
    ctx.move_to(30, 124)
    ctx.line_to(30, 70)
    ctx.line_to(4, 70)
    ctx.curve_to(2, 44, 14, 24, 44, 18)
    ctx.curve_to(54, 28, 74, 28, 84, 18)
    ctx.curve_to(114, 24, 126, 44, 124, 70)
    ctx.line_to(98, 70)
    ctx.line_to(98, 124)
    ctx.close_path()
    _blob(ctx, (0, 18, 0, 124), shirt)
    kit.star_path(ctx, 64, 78, 28, 12)
    ctx.set_source_rgb(1.0, 0.92, 0.35)
    ctx.fill_preserve()
    ctx.set_source_rgb(*kit.shade(kit.YELLOW, 0.7))
    ctx.set_line_width(3)
    ctx.stroke()
    kit.gloss(ctx, 36, 36, 14, 7, 0.4)
    return kit.to_pil(surf)


def waist():
    """The middle of a body: T-shirt, a belt round the waist, shorts below."""
    surf, ctx = kit.new(128, 128)
    shirt, shorts, belt = kit.TEAL, kit.BLUE, (0.62, 0.38, 0.20)
    ctx.save()
    _torso(ctx, 4, 124, False)
    ctx.clip()
    ctx.rectangle(0, 0, 128, 56)
    ctx.set_source(kit.vgrad(0, 56, [(0, kit.shade(shirt, 1.2)), (1, shirt)]))
    ctx.fill()
    for y in (14, 34):
        ctx.rectangle(0, y, 128, 8)
        ctx.set_source_rgba(1, 1, 1, 0.45)
        ctx.fill()
    ctx.rectangle(0, 56, 128, 80)
    ctx.set_source(kit.vgrad(56, 124, [(0, kit.shade(shorts, 1.15)), (1, shorts)]))
    ctx.fill()
    ctx.restore()
    ctx.new_path()
    ctx.move_to(64, 78)
    ctx.line_to(64, 124)
    ctx.set_source_rgb(*kit.shade(shorts, 0.65))
    ctx.set_line_width(3)
    ctx.stroke()
    # the belt: the waist itself
    ctx.rectangle(14, 52, 100, 18)
    ctx.set_source(kit.vgrad(52, 70, [(0, kit.shade(belt, 1.3)), (1, belt)]))
    ctx.fill()
    kit.rounded_rect(ctx, 50, 48, 28, 26, 6)
    ctx.set_source_rgb(1.0, 0.80, 0.20)
    ctx.fill_preserve()
    ctx.set_source_rgb(*kit.shade(kit.YELLOW, 0.6))
    ctx.set_line_width(3)
    ctx.stroke()
    kit.rounded_rect(ctx, 58, 55, 12, 12, 3)
    ctx.set_source_rgb(*belt)
    ctx.fill()
    _torso(ctx, 4, 124, False)
    ctx.set_source_rgb(*kit.shade(shirt, 0.55))
    ctx.set_line_width(4)
    ctx.stroke()
    return kit.to_pil(surf)


def mouth():
    """A big open smile: lips, top teeth and a pink tongue."""
    surf, ctx = kit.new(128, 100)

    def smile(inset):
        ctx.new_path()
        ctx.move_to(8 + inset, 28 + inset * 0.4)
        ctx.curve_to(40, 18 + inset, 88, 18 + inset, 120 - inset, 28 + inset * 0.4)
        ctx.curve_to(112 - inset, 80 - inset, 16 + inset, 80 - inset, 8 + inset, 28 + inset * 0.4)
        ctx.close_path()
    smile(0)
    _blob(ctx, (0, 18, 0, 80), (0.93, 0.30, 0.40), 4)
    smile(10)
    ctx.set_source_rgb(0.45, 0.08, 0.16)
    ctx.fill()
    ctx.save()
    smile(10)
    ctx.clip()
    ctx.rectangle(0, 0, 128, 40)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    ctx.new_path()
    for x in (50, 64, 78):
        ctx.move_to(x, 24)
        ctx.line_to(x, 38)
    ctx.set_source_rgba(0.75, 0.75, 0.85, 0.9)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.save()
    ctx.translate(64, 66)
    ctx.scale(30, 16)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source_rgb(1.0, 0.50, 0.58)
    ctx.fill()
    ctx.restore()
    kit.gloss(ctx, 40, 26, 16, 4, 0.6)
    return kit.to_pil(surf)


DRAWN.update({"button": button, "party_hat": party_hat, "blocks": blocks, "legs": legs,
              "kidney": kidney, "lungs": lungs, "liver": liver, "stomach": stomach,
              "chest": chest, "waist": waist, "mouth": mouth})


# ------------------------------------------------- garden, soil and vegetables
# Things a small child knows with no emoji of their own.

def mole():
    """A round velvet mole peeking out of a heap of soil, pink nose and paws."""
    surf, ctx = kit.new(128, 128)
    ctx.save()
    ctx.translate(64, 58)
    ctx.scale(40, 42)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    _blob(ctx, None, (0.42, 0.36, 0.40), 3.5)
    for dx in (-22, 22):
        ctx.save()
        ctx.translate(64 + dx, 88)
        ctx.scale(14, 9)
        kit.circle(ctx, 0, 0, 1)
        ctx.restore()
        _blob(ctx, None, (1.0, 0.66, 0.70), 2.5)
    # soil heap in front
    ctx.move_to(8, 124)
    ctx.curve_to(14, 92, 44, 88, 64, 96)
    ctx.curve_to(84, 88, 116, 92, 120, 124)
    ctx.close_path()
    _blob(ctx, None, (0.62, 0.42, 0.24), 3.5)
    for x, y, r in ((34, 110, 4), (60, 114, 3), (90, 108, 4), (104, 118, 3)):
        kit.circle(ctx, x, y, r)
        ctx.set_source_rgba(0.35, 0.22, 0.12, 0.6)
        ctx.fill()
    # face: small happy eyes, a big pink nose
    for dx in (-14, 14):
        ctx.new_path()
        ctx.arc(64 + dx, 48, 5, math.pi + 0.3, 2 * math.pi - 0.3)
        ctx.set_source_rgb(0.12, 0.08, 0.14)
        ctx.set_line_width(3)
        ctx.stroke()
    ctx.save()
    ctx.translate(64, 64)
    ctx.scale(10, 8)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source_rgb(1.0, 0.52, 0.62)
    ctx.fill()
    kit.circle(ctx, 60, 61, 2.5)
    ctx.set_source_rgba(1, 1, 1, 0.8)
    ctx.fill()
    kit.gloss(ctx, 52, 26, 16, 6, 0.45)
    return kit.to_pil(surf)


def treasure_chest():
    """A wooden chest with gold bands, its lid open on coins and a gem."""
    surf, ctx = kit.new(128, 112)
    wood, gold = (0.74, 0.46, 0.22), (1.0, 0.80, 0.20)
    # coins heaped in the open chest
    for x, y in ((40, 44), (58, 38), (76, 42), (92, 46), (50, 50), (68, 50), (84, 52)):
        kit.circle(ctx, x, y, 10)
        _blob(ctx, None, gold, 2.0)
    kit.star_path(ctx, 64, 30, 11, 5)
    _blob(ctx, None, (0.35, 0.80, 1.0), 2.0)
    # lid, tipped back
    kit.rounded_rect(ctx, 14, 10, 100, 26, 12)
    _blob(ctx, None, kit.shade(wood, 0.9), 3.0)
    # box
    kit.rounded_rect(ctx, 10, 52, 108, 56, 10)
    _blob(ctx, None, wood, 3.5)
    for x in (28, 94):
        ctx.rectangle(x, 52, 10, 56)
        _blob(ctx, None, gold, 2.0)
    ctx.rectangle(10, 62, 108, 8)
    _blob(ctx, None, gold, 2.0)
    kit.rounded_rect(ctx, 56, 66, 16, 20, 5)
    _blob(ctx, None, gold, 2.0)
    kit.circle(ctx, 64, 74, 3)
    ctx.set_source_rgb(0.35, 0.22, 0.10)
    ctx.fill()
    kit.gloss(ctx, 40, 56, 20, 4, 0.5)
    return kit.to_pil(surf)


def cabbage():
    """A round green cabbage: leaves folded over a pale heart."""
    surf, ctx = kit.new(128, 120)
    green = (0.48, 0.78, 0.36)
    kit.circle(ctx, 64, 64, 50)
    _blob(ctx, None, kit.shade(green, 0.9), 3.5)
    for a0, a1, r in ((0.6, 2.6, 44), (3.3, 5.2, 40), (-0.6, 1.3, 34)):
        ctx.new_path()
        ctx.arc(64, 64, r, a0, a1)
        ctx.set_source_rgb(*kit.shade(green, 0.6))
        ctx.set_line_width(3)
        ctx.stroke()
    kit.circle(ctx, 60, 58, 24)
    _blob(ctx, None, (0.80, 0.93, 0.58), 3.0)
    ctx.new_path()
    ctx.move_to(60, 82)
    ctx.curve_to(56, 66, 62, 48, 70, 40)
    ctx.set_source_rgb(*kit.shade(green, 0.7))
    ctx.set_line_width(3)
    ctx.stroke()
    kit.gloss(ctx, 46, 26, 18, 6, 0.5)
    return kit.to_pil(surf)


def cauliflower():
    """A white cauliflower head of round florets in a ring of green leaves."""
    surf, ctx = kit.new(128, 120)
    green = (0.36, 0.68, 0.32)
    for a in (-2.6, -1.9, -1.25, -0.55, 0.15):
        ctx.save()
        ctx.translate(64, 74)
        ctx.rotate(a + math.pi / 2)
        ctx.move_to(0, 0)
        ctx.curve_to(-22, 12, -18, 48, 0, 56)
        ctx.curve_to(18, 48, 22, 12, 0, 0)
        ctx.restore()
        _blob(ctx, None, green, 3.0)
    for x, y, r in ((40, 58, 17), (64, 48, 20), (88, 58, 17), (52, 72, 17), (76, 72, 17), (64, 62, 16)):
        kit.circle(ctx, x, y, r)
        _blob(ctx, None, (0.98, 0.95, 0.82), 2.5)
    kit.gloss(ctx, 54, 34, 16, 5, 0.6)
    return kit.to_pil(surf)


def pumpkin():
    """A round orange pumpkin with ribs and a curly green stalk (no face)."""
    surf, ctx = kit.new(128, 120)
    orange = (1.0, 0.56, 0.12)
    for cx, rx in ((36, 30), (92, 30), (50, 30), (78, 30), (64, 28)):
        ctx.save()
        ctx.translate(cx, 72)
        ctx.scale(rx, 42)
        kit.circle(ctx, 0, 0, 1)
        ctx.restore()
        _blob(ctx, None, orange, 3.0)
    ctx.move_to(60, 34)
    ctx.curve_to(58, 22, 62, 14, 70, 10)
    ctx.line_to(74, 16)
    ctx.curve_to(68, 20, 68, 26, 70, 34)
    ctx.close_path()
    _blob(ctx, None, (0.40, 0.62, 0.22), 2.5)
    ctx.new_path()
    ctx.move_to(70, 22)
    ctx.curve_to(84, 14, 90, 24, 82, 28)
    ctx.set_source_rgb(0.32, 0.56, 0.20)
    ctx.set_line_width(3)
    ctx.stroke()
    kit.gloss(ctx, 50, 44, 14, 6, 0.5)
    return kit.to_pil(surf)


def corn():
    """A yellow corn cob, rows of round kernels, two small green leaves at its foot: yellow
    first (the emoji's husk makes it read green)."""
    surf, ctx = kit.new(96, 128)
    yellow = (1.0, 0.82, 0.18)
    ctx.save()
    ctx.translate(50, 58)
    ctx.scale(26, 52)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    _blob(ctx, None, yellow, 3.0)
    for row in range(9):
        y = 18 + row * 9.5
        half = 22 * math.sqrt(max(0.0, 1 - ((y - 58) / 52) ** 2))
        for k in range(-2, 3):
            x = 50 + k * 9.5 + (row % 2) * 4.75
            if abs(x - 50) > half - 4:
                continue
            kit.circle(ctx, x, y, 3.8)
            ctx.set_source_rgb(*kit.shade(yellow, 1.12))
            ctx.fill()
    for flip in (-1, 1):
        ctx.move_to(50, 124)
        ctx.curve_to(50 + flip * 30, 112, 50 + flip * 34, 90, 50 + flip * 26, 74)
        ctx.curve_to(50 + flip * 20, 96, 50 + flip * 10, 108, 50, 124)
        ctx.close_path()
        _blob(ctx, None, (0.45, 0.74, 0.30), 2.5)
    kit.gloss(ctx, 40, 20, 8, 14, 0.5)
    return kit.to_pil(surf)


DRAWN.update({"corn": corn, "mole": mole, "treasure_chest": treasure_chest, "cabbage": cabbage,
              "cauliflower": cauliflower, "pumpkin": pumpkin})
