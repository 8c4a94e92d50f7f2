"""Level 1: sort by colour into a red, a yellow and a green basket."""
import math

import kit
import basket
import content as level_content
import objects
import scenery as sc

PANEL_ITEM = 88     # fits a slot of the strip
MAIN_ITEM = 76      # the dragged picture, also the picture placed in a basket
PANEL_W, PANEL_H = 132, 572
# soft wall and floor colours, well away from red, yellow and green
WALL = (0.70, 0.84, 1.0)
FLOOR = (0.93, 0.88, 0.98)


def background():
    r = kit.rng("Level_1_Bg")
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    floor_y = sc.fy(372)
    ctx.rectangle(0, 0, sc.BG_W, floor_y)
    ctx.set_source(kit.vgrad(0, floor_y, [(0, (0.62, 0.80, 1.0)), (1, (0.82, 0.91, 1.0))]))
    ctx.fill()
    sc.polka(ctx, r, (1, 1, 1, 0.35), spacing=80, rad=8, area=(0, 0, sc.BG_W, floor_y - 20))
    # a window with a view of clouds, left of the middle
    wx, wy, ww, wh = sc.fx(440), sc.fy(590), 200, 124
    kit.rounded_rect(ctx, wx - 12, wy - 12, ww + 24, wh + 24, 26)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.rounded_rect(ctx, wx, wy, ww, wh, 18)
    ctx.set_source(kit.vgrad(wy, wy + wh, [(0, (0.40, 0.72, 1.0)), (1, (0.75, 0.90, 1.0))]))
    ctx.fill()
    ctx.save()
    kit.rounded_rect(ctx, wx, wy, ww, wh, 18)
    ctx.clip()
    kit.cloud(ctx, wx + 60, wy + 45, 30)
    kit.cloud(ctx, wx + 150, wy + 85, 24)
    ctx.restore()
    ctx.rectangle(wx + ww / 2 - 5, wy, 10, wh)
    ctx.rectangle(wx, wy + wh / 2 - 5, ww, 10)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    sc.bunting(ctx, sc.fy(640) - 6, 34, [kit.BLUE, kit.PURPLE, kit.PINK, kit.TEAL,
                                         (0.45, 0.70, 1.0)])
    # floor with skirting board
    ctx.rectangle(0, floor_y, sc.BG_W, sc.BG_H - floor_y)
    ctx.set_source(kit.vgrad(floor_y, sc.BG_H, [(0, (0.90, 0.84, 0.97)), (1, (0.80, 0.72, 0.93))]))
    ctx.fill()
    ctx.rectangle(0, floor_y - 10, sc.BG_W, 16)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    # floor boards
    for i in range(1, 7):
        y = floor_y + (sc.BG_H - floor_y) * (i / 7) ** 1.3
        ctx.rectangle(0, y, sc.BG_W, 2)
        ctx.set_source_rgba(0.55, 0.45, 0.75, 0.25)
        ctx.fill()
    # a round rug under the baskets
    ctx.save()
    ctx.translate(sc.fx(520), sc.fy(190))
    ctx.scale(470, 175)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()
    ctx.save()
    ctx.translate(sc.fx(520), sc.fy(190))
    ctx.scale(440, 155)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source_rgba(0.62, 0.72, 1.0, 0.45)
    ctx.fill()
    sc.pebbles(ctx, r, (0, floor_y + 30, sc.fx(-20), sc.BG_H - 10), 8,
               palette=[kit.BLUE, kit.PURPLE, kit.PINK, kit.TEAL])
    sc.pebbles(ctx, r, (sc.fx(1150), floor_y + 30, sc.BG_W, sc.BG_H - 10), 8,
               palette=[kit.BLUE, kit.PURPLE, kit.PINK, kit.TEAL])
    return surf


def slot_centres(lv):
    """Slot centres in the strip's picture coordinates."""
    px, py = lv.panel_pos()
    return [(PANEL_W / 2 + (x - px), PANEL_H / 2 - (y - py)) for x, y in lv.slots()]


def panel(lv):
    surf, ctx = kit.new(PANEL_W, PANEL_H)
    m = 6
    kit.rounded_rect(ctx, m, m, PANEL_W - 2 * m, PANEL_H - 2 * m - 4, 44)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.rounded_rect(ctx, m + 8, m + 8, PANEL_W - 2 * m - 16, PANEL_H - 2 * m - 20, 36)
    ctx.set_source(kit.vgrad(0, PANEL_H, [(0, (0.66, 0.56, 0.96)), (1, (0.52, 0.40, 0.88))]))
    ctx.fill()
    for cx, cy in slot_centres(lv):
        kit.circle(ctx, cx, cy + 2, 47)
        ctx.set_source_rgba(0.25, 0.15, 0.50, 0.35)
        ctx.fill()
        kit.circle(ctx, cx, cy, 46)
        ctx.set_source(kit.vgrad(cy - 46, cy + 46, [(0, (0.86, 0.82, 1.0)), (1, (0.97, 0.96, 1.0))]))
        ctx.fill()
    return kit.surf_with_shadow(surf, blur=4, offset=(0, 4), opacity=0.35)


def item_picture(row, colour, size):
    art = objects.art(row["picture"])
    if colour == "green":
        art = kit.nudge_greens(art)
    return kit.sticker(art, size, border=max(3, size // 20))


def check(lv):
    """Each basket takes one colour; a category without a basket colour would
    draw a basket nobody can tell apart, so refuse it."""
    cats = lv.categories()
    if len(cats) != 3:
        lv.fail("level 1 has three baskets, so three categories")
    for k, cat in enumerate(cats, 1):
        if cat.get("colour") not in kit.NAMED_COLOURS:
            lv.fail("category %d has no basket colour" % k)
    for row in lv.items():
        pic = row["picture"]
        if pic.startswith("draw:") and pic[5:] not in objects.DRAWN:
            lv.fail("item %d: no drawing called %r" % (row["item"], pic[5:]))
    return lv.items()


def pictures(content):
    if "level_1" not in content:
        raise kit.PictureError("content file level_1.json not found")
    try:
        lv = level_content.Level(content["level_1"])
        rows = check(lv)
    except level_content.ContentError as e:
        raise kit.PictureError(str(e))
    colours = [cat["colour"] for cat in lv.categories()]
    out = {lv.data["background"]["file"]: background, lv.panel()["file"]: lambda: panel(lv)}
    for row in rows:
        n = int(row["item"])
        colour = colours[row["category"] - 1]
        out[lv.panel()["item"] % n] = (lambda r=row, c=colour: item_picture(r, c, PANEL_ITEM))
        out[lv.data["drag"]["file"] % n] = (lambda r=row, c=colour: item_picture(r, c, MAIN_ITEM))
    for k, colour in enumerate(colours, 1):
        back, front = lv.piece("basket_%d" % k), lv.piece("basket_%d_front" % k)
        out[back["file"]] = (lambda c=colour: basket.picture(kit.NAMED_COLOURS[c], "back"))
        out[front["file"]] = (lambda c=colour: basket.picture(kit.NAMED_COLOURS[c], "front"))
    return out
