"""Level 11: one or two. The parts of the body come one at a time on a bright
stage with their name on a plaque below; the ones we have two of go into the
box on the right (its sign shows "2" and two dots), the ones we have one of
into the box on the left ("1" and one dot). Both boxes are one picture; the
signs are part of the upper play field, which lies over the background."""
import math

import kit
import levelkit
import scenery as sc

ITEM = 184
BOX_W, BOX_H = 312, 196
W, H = 1136, 640          # the upper play field covers the frame
PLAQUE = (330, 70)


def background():
    r = kit.rng("Level_11_Bg")
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    sc.sky(ctx, top=(0.98, 0.80, 0.90), bottom=(1.0, 0.93, 0.86), y1=sc.fy(180))
    sc.polka(ctx, r, (1, 1, 1, 0.30), spacing=84, rad=9, area=(0, 0, sc.BG_W, sc.fy(200)))
    sc.hill(ctx, sc.fy(215), 18, 2.4, (0.62, 0.82, 0.98), phase=1.0, light=1.12)
    sc.hill(ctx, sc.fy(160), 14, 3.0, (0.55, 0.76, 0.96), phase=2.4, light=1.1)
    sc.pebbles(ctx, r, (20, sc.fy(150), sc.BG_W - 20, sc.BG_H - 20), 14)
    return surf


def _sign(ctx, cx, cy, count, colour, side):
    """A round sign: the number, and as many dots on a tab to one side."""
    kit.circle(ctx, cx, cy + 4, 52)
    ctx.set_source_rgba(*kit.shade(colour, 0.5), 0.35)
    ctx.fill()
    kit.candy_disc(ctx, cx, cy, 52, colour)
    kit.label(ctx, str(count), 62, cx, cy - 2, fill=kit.WHITE, edge=kit.shade(colour, 0.5))
    # the dots on a white tab beside the sign, so "1" never reads as "!"
    tw = 26 + 26 * count
    tx = cx + 46 if side > 0 else cx - 46 - tw
    kit.rounded_rect(ctx, tx, cy - 19, tw, 38, 19)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    for i in range(count):
        kit.circle(ctx, tx + 26 + 26 * i, cy, 10)
        ctx.set_source_rgb(*colour)
        ctx.fill()


def upper_field(data):
    surf, ctx = kit.new(W, H)
    rules = data["rules"]
    sx, sy = rules["show_pos"]
    cx, cy = sx, H - sy
    # a sunburst stage behind the picture on show
    ctx.save()
    ctx.translate(cx, cy)
    for i in range(16):
        ctx.new_path()
        a0, a1 = i * math.pi / 8, i * math.pi / 8 + math.pi / 16
        ctx.move_to(0, 0)
        ctx.arc(0, 0, 150, a0, a1)
        ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, 0.28)
        ctx.fill()
    ctx.restore()
    kit.circle(ctx, cx, cy + 6, 118)
    ctx.set_source_rgba(0.45, 0.20, 0.35, 0.22)
    ctx.fill()
    kit.circle(ctx, cx, cy, 118)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.circle(ctx, cx, cy, 108)
    ctx.set_source(kit.vgrad(cy - 108, cy + 108, [(0, (1.0, 0.97, 0.80)), (1, (1.0, 0.86, 0.60))]))
    ctx.fill()
    # the plaque the name is written on
    lx, ly = rules["label"]["pos"]
    pw, ph = PLAQUE
    px, py = lx - pw / 2, H - ly - ph / 2
    kit.rounded_rect(ctx, px, py + 5, pw, ph, ph / 2)
    ctx.set_source_rgba(0.45, 0.20, 0.10, 0.25)
    ctx.fill()
    kit.rounded_rect(ctx, px, py, pw, ph, ph / 2)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.rounded_rect(ctx, px + 6, py + 6, pw - 12, ph - 12, ph / 2 - 6)
    ctx.set_source(kit.vgrad(py, py + ph, [(0, (1.0, 0.93, 0.55)), (1, (1.0, 0.80, 0.35))]))
    ctx.fill()
    # the signs over the boxes
    counts = {c["tag"]: c["count"] for c in data["categories"]}
    colours = {1: kit.BLUE, 2: kit.PINK}
    for name, side in (("box_left", -1), ("box_right", 1)):
        p = levelkit.piece(data, name)
        n = counts[p["tag"]]
        _sign(ctx, p["pos"][0], H - (p["pos"][1] + BOX_H / 2 + 48), n, colours[n], side)
    return surf


def box():
    """An open toy box seen from the front with a light tray in the middle
    where the sorted pictures rest."""
    surf, ctx = kit.new(BOX_W, BOX_H)
    colour = kit.PURPLE
    edge = kit.shade(colour, 0.55)
    levelkit.raised_card(ctx, 6, 4, BOX_W - 12, BOX_H - 18, 30, edge,
                         kit.vgrad(9, BOX_H, [(0, kit.shade(colour, 1.3)), (1, colour)]),
                         drop=8, shadow=(0.2, 0.1, 0.3, 0.25))
    # the tray: a darker sunken edge round a light bed
    kit.rounded_rect(ctx, 40, 26, BOX_W - 80, BOX_H - 62, 22)
    ctx.set_source(kit.vgrad(26, BOX_H - 36, [(0, kit.shade(colour, 0.7)), (1, kit.shade(colour, 0.9))]))
    ctx.fill()
    kit.rounded_rect(ctx, 46, 32, BOX_W - 92, BOX_H - 74, 18)
    ctx.set_source(kit.vgrad(32, BOX_H - 42, [(0, (0.96, 0.92, 1.0)), (1, (0.86, 0.80, 0.98))]))
    ctx.fill()
    for x in (24, BOX_W - 24):
        kit.star_path(ctx, x, BOX_H / 2 - 8, 10, 4.5)
        ctx.set_source_rgba(1, 1, 1, 0.8)
        ctx.fill()
    kit.gloss(ctx, BOX_W * 0.3, 18, 60, 7, 0.45)
    return surf


def pictures(content):
    data, items = levelkit.level(content, 11)
    out = {"Level_11_Bg.png": background, "Level_11_Bg_Up.png": lambda: upper_field(data),
           "Level_11_Box.png": box}
    out.update(levelkit.item_pictures(items, "Level_11_Main_Item_%d.png", ITEM))
    return out
