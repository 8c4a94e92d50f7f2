"""Levels 8 to 10: a left and a right board side by side, a dividing pole
standing on the seam between them, a band along the bottom under the panel,
and the panel running along the bottom.

All four field pieces are judged on their visible pixels: each is clear
outside the area it stands for. The boards reach under the pole, so a picture
can never touch a board near the seam without touching the pole first.
"""
import math

import cairo

import field
import ideas
import kit
import scenery as sc
import strips

PANEL_ITEM = 96
DRAG_ITEM = 88
PANEL_H = 128
PANEL_W = 660

BOARD_OUTER = 112      # the boards' outer edges stand this far in from the frame's sides
BOARD_Y = (172, 612)   # rows (y up) between which the boards are visible
BAND_TOP = 140         # the band is visible from the bottom of the screen up to here
POLE_HALF = 20         # half the pole's width
UNDER_POLE = 10        # how far each board reaches under the pole from the seam

LOOK = {
    8: {"left": "night", "right": "day", "wall": ((0.86, 0.80, 0.98), (0.74, 0.66, 0.94)),
        "band": "rug", "pole": (0.98, 0.78, 0.20), "panel": (0.56, 0.40, 0.88)},
    9: {"left": "wild", "right": "farm", "wall": ((0.86, 0.95, 0.78), (0.70, 0.86, 0.60)),
        "band": "meadow", "pole": (0.78, 0.55, 0.32), "panel": (0.56, 0.40, 0.88)},
    10: {"left": "fruit", "right": "veg", "wall": ((1.0, 0.95, 0.84), (0.98, 0.86, 0.70)),
         "band": "counter", "pole": (0.30, 0.72, 0.66), "panel": (0.26, 0.66, 0.60)},
}


def seam(named):
    return (named["board_left"]["pos"][0] + named["board_right"]["pos"][0]) / 2


def board_piece(named, side):
    pos = named["board_" + side]["pos"]
    s = seam(named)
    if side == "left":
        w = pos[0] - BOARD_OUTER
        if pos[0] < s - UNDER_POLE:
            raise kit.PictureError("the left board must reach the pole")
        anchor = (1.0, 0.5)
    else:
        w = (2 * s - BOARD_OUTER) - pos[0]
        if pos[0] > s + UNDER_POLE:
            raise kit.PictureError("the right board must reach the pole")
        anchor = (0.0, 0.5)
    h = 2 * max(pos[1] - BOARD_Y[0], BOARD_Y[1] - pos[1]) + 4
    return field.Piece(pos, w, h, anchor)


def board_area(p, named, side):
    """The visible board: x0, y0 (lower left), x1, y1 in design points."""
    s = seam(named)
    if side == "left":
        return BOARD_OUTER, BOARD_Y[0], s - UNDER_POLE, BOARD_Y[1]
    return s + UNDER_POLE, BOARD_Y[0], 2 * s - BOARD_OUTER, BOARD_Y[1]


def framed(p, area, inner_outer):
    """A white-rimmed board over the area; returns the inner rectangle (picture pixels)."""
    ctx = p.ctx
    x0, y0, x1, y1 = area
    x, y, w, h = p.X(x0), p.Y(y1), x1 - x0, y1 - y0
    kit.rounded_rect(ctx, x, y + 6, w, h - 6, 30)
    ctx.set_source_rgba(0.15, 0.08, 0.30, 0.30)
    ctx.fill()
    kit.rounded_rect(ctx, x, y, w, h - 6, 30)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    b = 12
    inner = (x + b, y + b, w - 2 * b, h - 6 - 2 * b)
    kit.rounded_rect(ctx, *inner, 20)
    ctx.set_source_rgb(*inner_outer)
    ctx.fill()
    kit.rounded_rect(ctx, *inner, 20)
    ctx.clip()
    return inner


def hills(ctx, x, y, w, h, base, amp, colour, phase=0.0):
    ctx.new_path()
    ctx.move_to(x, y + h)
    for i in range(81):
        xx = x + w * i / 80
        ctx.line_to(xx, y + h - base - amp * math.sin(phase + 2.6 * math.pi * i / 80))
    ctx.line_to(x + w, y + h)
    ctx.close_path()
    ctx.set_source_rgb(*colour)
    ctx.fill()


def board_fill(ctx, x, y, w, h, top, bottom):
    ctx.rectangle(x, y, w, h)
    ctx.set_source(kit.vgrad(y, y + h, [(0, top), (1, bottom)]))
    ctx.fill()


def theme_night(ctx, r, x, y, w, h):
    board_fill(ctx, x, y, w, h, (0.10, 0.12, 0.38), (0.30, 0.26, 0.62))
    for _ in range(26):
        kit.star_path(ctx, r.uniform(x + 10, x + w - 10), r.uniform(y + 10, y + h * 0.75),
                      r.uniform(4, 8), 2.2, rot=r.uniform(0, 1))
    ctx.set_source_rgba(1.0, 0.95, 0.62, 0.9)
    ctx.fill()
    ideas._moon(ctx, x + w * 0.16, y + h * 0.14, 34)
    hills(ctx, x, y, w, h, 40, 14, (0.16, 0.18, 0.42), 0.5)


def theme_day(ctx, r, x, y, w, h):
    board_fill(ctx, x, y, w, h, (0.40, 0.74, 1.0), (0.80, 0.93, 1.0))
    sc.sun(ctx, x + w * 0.84, y + h * 0.14, 30)
    for k in range(3):
        kit.cloud(ctx, x + w * (0.18 + 0.30 * k), y + h * (0.30 + 0.14 * (k % 2)), 26)
    hills(ctx, x, y, w, h, 40, 14, (0.46, 0.80, 0.32), 1.5)


def theme_wild(ctx, r, x, y, w, h):
    board_fill(ctx, x, y, w, h, (1.0, 0.78, 0.42), (1.0, 0.90, 0.62))
    sc.sun(ctx, x + w * 0.16, y + h * 0.16, 30)
    hills(ctx, x, y, w, h, 70, 20, (0.90, 0.66, 0.34), 0.2)
    hills(ctx, x, y, w, h, 34, 8, (0.80, 0.58, 0.26), 2.0)
    # an acacia tree on the right
    tx, ty = x + w * 0.82, y + h - 50
    ctx.rectangle(tx - 6, ty - 120, 12, 120)
    ctx.set_source_rgb(0.42, 0.26, 0.14)
    ctx.fill()
    ctx.save()
    ctx.translate(tx, ty - 124)
    ctx.scale(70, 20)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source_rgb(0.34, 0.54, 0.18)
    ctx.fill()
    for _ in range(30):
        gx = r.uniform(x, x + w)
        ctx.move_to(gx - 4, y + h - 18)
        ctx.line_to(gx, y + h - 40)
        ctx.line_to(gx + 4, y + h - 18)
        ctx.close_path()
    ctx.set_source_rgb(0.72, 0.52, 0.20)
    ctx.fill()


def theme_farm(ctx, r, x, y, w, h):
    board_fill(ctx, x, y, w, h, (0.50, 0.80, 1.0), (0.84, 0.95, 1.0))
    kit.cloud(ctx, x + w * 0.30, y + h * 0.16, 24)
    hills(ctx, x, y, w, h, 80, 18, (0.50, 0.82, 0.32), 1.0)
    # a red barn and a fence
    bx, by, bw, bh = x + w * 0.66, y + h - 190, 120, 100
    ctx.move_to(bx - 10, by + 36)
    ctx.line_to(bx + bw / 2, by)
    ctx.line_to(bx + bw + 10, by + 36)
    ctx.close_path()
    ctx.set_source_rgb(0.66, 0.14, 0.14)
    ctx.fill()
    ctx.rectangle(bx, by + 34, bw, bh - 34)
    ctx.set_source_rgb(0.90, 0.26, 0.22)
    ctx.fill()
    ctx.rectangle(bx + bw * 0.32, by + bh * 0.55, bw * 0.36, bh * 0.45)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    hills(ctx, x, y, w, h, 40, 6, (0.40, 0.72, 0.26), 2.0)
    for k in range(int(w / 30) + 1):
        ctx.rectangle(x + k * 30, y + h - 70, 8, 40)
    ctx.rectangle(x, y + h - 62, w, 7)
    ctx.rectangle(x, y + h - 46, w, 7)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()


def frieze(ctx, x, y, w, pictures, size=34, alpha=0.55):
    """A row of small faded pictures along the top of a board: what goes there."""
    step = w / len(pictures)
    for k, ch in enumerate(pictures):
        img = kit.fit(kit.emoji(ch), size, size)
        kit.paint_centred(ctx, img, x + step * (k + 0.5), y, alpha)


def theme_fruit(ctx, r, x, y, w, h):
    board_fill(ctx, x, y, w, h, (1.0, 0.84, 0.74), (1.0, 0.93, 0.86))
    frieze(ctx, x, y + 30, w, "🍎🍌🍇🍓🍊🍐")
    ideas._bowl(ctx, x + w / 2, y + h - 70, w * 0.40, 64)


def theme_veg(ctx, r, x, y, w, h):
    board_fill(ctx, x, y, w, h, (0.78, 0.92, 0.66), (0.90, 0.97, 0.84))
    frieze(ctx, x, y + 30, w, "🥕🥦🌽🍆🥔🥒")
    cx, cw, ch = x + w * 0.12, w * 0.76, 110
    kit.rounded_rect(ctx, cx, y + h - ch - 18, cw, ch, 8)
    ctx.set_source_rgb(0.66, 0.44, 0.22)
    ctx.fill()
    for k in range(3):
        kit.rounded_rect(ctx, cx + 6, y + h - ch - 12 + k * ch / 3, cw - 12, ch / 3 - 8, 5)
        ctx.set_source_rgb(0.90, 0.70, 0.42)
        ctx.fill()


THEMES = {"night": theme_night, "day": theme_day, "wild": theme_wild, "farm": theme_farm,
          "fruit": theme_fruit, "veg": theme_veg}


def board(n, named, side):
    p = board_piece(named, side)
    r = kit.rng("Level_%d_board_%s" % (n, side))
    theme = LOOK[n][side]
    inner = framed(p, board_area(p, named, side), (1, 1, 1))
    THEMES[theme](p.ctx, r, *inner)
    return p.surf


def pole(n, named):
    pos = named["line"]["pos"]
    s = seam(named)
    top, bottom = BOARD_Y[1] - 14, BAND_TOP - 4
    w = 2 * (abs(s - pos[0]) + POLE_HALF) + 4
    h = 2 * max(pos[1] - bottom, top - pos[1]) + 4
    p = field.Piece(pos, w, h)
    ctx = p.ctx
    colour = LOOK[n]["pole"]
    x = p.X(s - POLE_HALF)
    kit.rounded_rect(ctx, x, p.Y(top), 2 * POLE_HALF, top - bottom, POLE_HALF)
    g = cairo.LinearGradient(x, 0, x + 2 * POLE_HALF, 0)
    g.add_color_stop_rgb(0, *kit.shade(colour, 1.35))
    g.add_color_stop_rgb(0.5, *colour)
    g.add_color_stop_rgb(1, *kit.shade(colour, 0.75))
    ctx.set_source(g)
    ctx.fill()
    # a bright stripe winding up the pole, like a candy stick
    ctx.save()
    kit.rounded_rect(ctx, x, p.Y(top), 2 * POLE_HALF, top - bottom, POLE_HALF)
    ctx.clip()
    yy = bottom
    while yy < top + 40:
        ctx.move_to(x, p.Y(yy))
        ctx.line_to(x + 2 * POLE_HALF, p.Y(yy + 22))
        ctx.line_to(x + 2 * POLE_HALF, p.Y(yy + 36))
        ctx.line_to(x, p.Y(yy + 14))
        ctx.close_path()
        yy += 40
    ctx.set_source_rgba(1, 1, 1, 0.75)
    ctx.fill()
    ctx.restore()
    kit.circle(ctx, x + POLE_HALF, p.Y(top), POLE_HALF + 6)
    ctx.set_source(kit.vgrad(p.Y(top) - POLE_HALF, p.Y(top) + POLE_HALF,
                             [(0, kit.shade(kit.RED, 1.3)), (1, kit.RED)]))
    ctx.fill()
    kit.gloss(ctx, x + POLE_HALF - 4, p.Y(top) - 10, 10, 6, 0.6)
    return p.surf


def band(n, named):
    pos = named["band"]["pos"]
    h = 2 * max(pos[1] + 124, BAND_TOP - pos[1]) + 4
    p = field.Piece(pos, field.covering_width(pos[0]), h)
    ctx = p.ctx
    r = kit.rng("Level_%d_band" % n)
    kind = LOOK[n]["band"]
    edge = {"rug": lambda x: BAND_TOP - 4 - 4 * abs(math.sin(x / 14.0)),
            "meadow": lambda x: BAND_TOP - 8 + 6 * math.sin(x / 9.0) * math.sin(x / 37.0),
            "counter": lambda x: BAND_TOP}[kind]
    strips.wave_path(p, edge, p.bottom)
    if kind == "rug":
        ctx.set_source(kit.vgrad(p.Y(BAND_TOP), p.h, [(0, (0.98, 0.60, 0.70)), (1, (0.90, 0.42, 0.58))]))
        ctx.fill()
        for y in (BAND_TOP - 22, BAND_TOP - 34):
            p.rect(p.left, y - 3, p.left + p.w, y + 3)
        ctx.set_source_rgba(1, 1, 1, 0.7)
        ctx.fill()
        strips.dots(p, r, (p.left, -110, p.left + p.w, BAND_TOP - 50), 120, (3, 6), (1, 1, 1, 0.35))
    elif kind == "meadow":
        ctx.set_source(kit.vgrad(p.Y(BAND_TOP), p.h, [(0, (0.45, 0.78, 0.28)), (1, (0.30, 0.60, 0.20))]))
        ctx.fill()
        strips.little_flowers(p, r, (p.left, -100, p.left + p.w, BAND_TOP - 20), 50)
    else:
        p.rect(p.left, BAND_TOP - 22, p.left + p.w, BAND_TOP)
        ctx.set_source(kit.vgrad(p.Y(BAND_TOP), p.Y(BAND_TOP - 22),
                                 [(0, (0.92, 0.70, 0.46)), (1, (0.78, 0.54, 0.32))]))
        ctx.fill()
        p.rect(p.left, p.bottom, p.left + p.w, BAND_TOP - 22)
        ctx.set_source(kit.vgrad(p.Y(BAND_TOP - 22), p.h, [(0, (0.72, 0.50, 0.30)), (1, (0.58, 0.38, 0.22))]))
        ctx.fill()
        for x in range(int(p.left) + 60, int(p.left + p.w), 180):
            kit.rounded_rect(ctx, p.X(x), p.Y(BAND_TOP - 34), 140, BAND_TOP - 34 + 110, 12)
            ctx.set_source_rgba(1, 1, 1, 0.16)
            ctx.fill()
    return p.surf


def background(n):
    p = field.Piece((568, 320), sc.BG_W, sc.BG_H)
    top, bottom = LOOK[n]["wall"]
    ctx = p.ctx
    ctx.rectangle(0, 0, p.w, p.h)
    ctx.set_source(kit.vgrad(0, p.h, [(0, top), (1, bottom)]))
    ctx.fill()
    sc.polka(ctx, kit.rng("Level_%d_Bg" % n), (1, 1, 1, 0.35), spacing=80, rad=8)
    return p.surf


def panel(n, doc):
    """A long candy tray along the bottom; level 9 borrows level 8's, so it has no
    wells to line up with one level's slots."""
    colour = LOOK[n]["panel"]
    surf, ctx = field.tray(PANEL_W, PANEL_H, colour)
    kit.rounded_rect(ctx, 36, 20, PANEL_W - 72, 20, 10)
    ctx.set_source_rgba(1, 1, 1, 0.25)
    ctx.fill()
    return kit.surf_with_shadow(surf, blur=4, offset=(0, 4), opacity=0.35)


def level_pictures(content, n):
    doc, items, named = field.level(content, n, ("board_left", "board_right", "band", "line"))
    out = {
        named["board_left"]["file"]: lambda: board(n, named, "left"),
        named["board_right"]["file"]: lambda: board(n, named, "right"),
        named["band"]["file"]: lambda: band(n, named),
        named["line"]["file"]: lambda: pole(n, named),
        doc["background"]["file"]: lambda: background(n),
    }
    if doc["panel"]["file"] == "Level_%d_Panel.png" % n:
        out[doc["panel"]["file"]] = lambda: panel(n, doc)
    out.update(field.item_pictures(doc, items, PANEL_ITEM, DRAG_ITEM))
    return out


def pictures(content):
    return field.every_level(content, LOOK, level_pictures)
