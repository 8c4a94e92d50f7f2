"""Level 2: sort by shape onto a circle, a square and a triangle board standing
in a meadow. The boards are easels; a picture counts when it is let go over the
hidden drop area around the board's shape, and then shows pinned on the shape."""
import math

import kit
import levelkit
import scenery as sc

ITEM = 92                 # panel, drag and pinned picture alike
BOARD_W, BOARD_H = 224, 300
FACE_H = 236              # the board face; the easel legs stand below it
DROP = 150                # side of the square drop area
PANEL_W, PANEL_H = 570, 120
SHAPE_S = 78              # half size of the painted shape


def background():
    r = kit.rng("Level_2_Bg")
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    sc.sky(ctx, top=(0.45, 0.76, 1.0), bottom=(0.84, 0.94, 1.0), y1=sc.fy(200))
    sc.sun(ctx, sc.fx(1040), sc.fy(575), 44)
    sc.clouds(ctx, r, 5, band=(sc.fy(620), sc.fy(520)), size=(34, 58))
    sc.hill(ctx, sc.fy(300), 26, 2.2, (0.46, 0.78, 0.36), phase=0.6, light=1.22)
    sc.hill(ctx, sc.fy(240), 18, 3.1, (0.36, 0.70, 0.28), phase=2.0, light=1.2)
    sc.flowers(ctx, r, (0, sc.fy(225), sc.BG_W, sc.BG_H - 20), 46)
    sc.pebbles(ctx, r, (sc.fx(900), sc.fy(170), sc.BG_W - 20, sc.BG_H - 20), 7)
    sc.pebbles(ctx, r, (20, sc.fy(170), sc.fx(160), sc.BG_H - 20), 7)
    # a soft path of light grass under the panel
    levelkit.ellipse(ctx, sc.fx(557), sc.fy(60), 430, 70)
    ctx.set_source_rgba(1, 1, 1, 0.25)
    ctx.fill()
    return surf


def shape_path(ctx, shape, cx, cy, s):
    ctx.new_path()
    if shape == "circle":
        kit.circle(ctx, cx, cy, s)
    elif shape == "square":
        kit.rounded_rect(ctx, cx - s * 0.92, cy - s * 0.92, s * 1.84, s * 1.84, s * 0.22)
    else:
        # a triangle's weight sits low: drop it a little to look centred
        cy += s * 0.12
        ctx.move_to(cx, cy - s * 0.98)
        ctx.line_to(cx + s * 1.08, cy + s * 0.80)
        ctx.line_to(cx - s * 1.08, cy + s * 0.80)
        ctx.close_path()


def board(data, k):
    cat = data["categories"][k - 1]
    colour = kit.NAMED_COLOURS[cat["colour"]]
    p = levelkit.piece(data, "board_%d" % k)
    drop = levelkit.piece(data, "drop_%d" % k)
    surf, ctx = kit.new(BOARD_W, BOARD_H)
    wood, dark = (0.78, 0.52, 0.30), (0.55, 0.34, 0.18)
    # easel legs behind and below the face
    for x0, x1 in ((40, 24), (BOARD_W - 40, BOARD_W - 24)):
        ctx.new_path()
        ctx.move_to(x0, FACE_H - 30)
        ctx.line_to(x1, BOARD_H - 8)
        ctx.set_line_width(16)
        ctx.set_source_rgb(*dark)
        ctx.stroke_preserve()
        ctx.set_line_width(10)
        ctx.set_source_rgb(*wood)
        ctx.stroke()
    levelkit.ellipse(ctx, BOARD_W / 2, BOARD_H - 6, BOARD_W * 0.42, 7)
    ctx.set_source_rgba(0.10, 0.25, 0.05, 0.22)
    ctx.fill()
    # the face: white rim, a cream board tinted with the shape's colour
    tint = kit.shade(colour, 1.85)
    levelkit.raised_card(ctx, 4, 2, BOARD_W - 8, FACE_H - 8, 30, dark,
                         kit.vgrad(10, FACE_H, [(0, (1.0, 0.98, 0.92)), (1, tint)]), rim=8, drop=5)
    # the shape, centred on the drop area so the pinned pictures sit on it
    cx, cy = levelkit.local(drop["pos"], p["pos"], (BOARD_W, BOARD_H))
    shape_path(ctx, cat["shape"], cx, cy + 4, SHAPE_S)
    ctx.set_source_rgba(*kit.shade(colour, 0.6), 0.35)
    ctx.fill()
    shape_path(ctx, cat["shape"], cx, cy, SHAPE_S)
    path = ctx.copy_path()
    ctx.set_source(kit.vgrad(cy - SHAPE_S, cy + SHAPE_S,
                             [(0, kit.shade(colour, 1.3)), (1, colour)]))
    ctx.fill()
    ctx.append_path(path)
    ctx.set_source_rgb(1, 1, 1)
    ctx.set_line_width(6)
    ctx.set_dash([14, 11])
    ctx.stroke()
    ctx.set_dash([])
    kit.gloss(ctx, cx - SHAPE_S * 0.25, cy - SHAPE_S * 0.5, SHAPE_S * 0.45, SHAPE_S * 0.22, 0.4)
    # two pins along the top of the face
    for x in (34, BOARD_W - 34):
        kit.circle(ctx, x, 26, 8)
        ctx.set_source_rgb(*kit.shade(colour, 0.8))
        ctx.fill()
        kit.circle(ctx, x - 2, 24, 3)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    # a row of little copies of the shape along the bottom of the face
    for i in range(3):
        shape_path(ctx, cat["shape"], BOARD_W / 2 + (i - 1) * 44, FACE_H - 42, 12)
        ctx.set_source_rgb(*kit.shade(colour, 1.15))
        ctx.fill()
    return surf


def drop_area():
    """Never shown: its size is the area a release must meet."""
    surf, ctx = kit.new(DROP, DROP)
    kit.rounded_rect(ctx, 2, 2, DROP - 4, DROP - 4, 24)
    ctx.set_source_rgb(1.0, 0.95, 0.70)
    ctx.fill()
    return surf


def panel(data):
    p = data["panel"]
    return levelkit.strip(PANEL_W, PANEL_H, p["slots"], p["pos"], 49)


def pictures(content):
    data, items = levelkit.level(content, 2)
    out = {"Level_2_Bg.png": background, "Level_2_Panel.png": lambda: panel(data),
           "Level_2_Board_Dummy.png": drop_area}
    out.update(levelkit.item_pictures(items, "Level_2_Panel_Item_%d.png", ITEM))
    for k in (1, 2, 3):
        out["Level_2_Board_%d.png" % k] = (lambda k=k: board(data, k))
    return out
