"""Level 7: big, middle, small. Three frames hang on a playroom wall; each stage
shows one object in them in three sizes, and the same object waits on the shelf
below in the same three sizes. The game scales one picture per form: the
object in a frame ("Level_7_Main_Item_%d.png") and on the shelf
("Level_7_Panel_Item_%d.png")."""
import kit
import levelkit
import scenery as sc

# One size for the object in a frame and on the shelf: the big one in the hand is the big one
# on its frame, so a size reads as that size wherever the child looks.
BOARD_ITEM = 168          # the object in a frame at full size
PANEL_ITEM = BOARD_ITEM   # the object on the shelf at full size
BOARD_W, BOARD_H = 300, 282
PANEL_W, PANEL_H = 580, 172
WALL = (0.74, 0.92, 0.90)
FLOOR_Y = 180             # frame height of the skirting


def background():
    r = kit.rng("Level_7_Bg")
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    floor_y = sc.fy(FLOOR_Y)
    ctx.rectangle(0, 0, sc.BG_W, floor_y)
    ctx.set_source(kit.vgrad(0, floor_y, [(0, (0.62, 0.86, 0.86)), (1, WALL)]))
    ctx.fill()
    sc.polka(ctx, r, (1, 1, 1, 0.35), spacing=72, rad=7, area=(0, 0, sc.BG_W, floor_y - 20))
    sc.bunting(ctx, sc.fy(640) - 6, 30, [kit.ORANGE, kit.PURPLE, kit.TEAL, kit.PINK, kit.YELLOW])
    ctx.rectangle(0, floor_y, sc.BG_W, sc.BG_H - floor_y)
    ctx.set_source(kit.vgrad(floor_y, sc.BG_H, [(0, (0.93, 0.76, 0.55)), (1, (0.80, 0.60, 0.40))]))
    ctx.fill()
    ctx.rectangle(0, floor_y - 10, sc.BG_W, 16)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    for i in range(1, 6):
        y = floor_y + (sc.BG_H - floor_y) * (i / 6) ** 1.3
        ctx.rectangle(0, y, sc.BG_W, 2)
        ctx.set_source_rgba(0.45, 0.30, 0.15, 0.25)
        ctx.fill()
    sc.pebbles(ctx, r, (20, floor_y + 30, sc.fx(200), sc.BG_H - 10), 7)
    sc.pebbles(ctx, r, (sc.fx(960), floor_y + 30, sc.BG_W - 20, sc.BG_H - 10), 7)
    return surf


def board():
    """A wooden picture frame with a soft cream inside and a hanging cord."""
    surf, ctx = kit.new(BOARD_W, BOARD_H)
    wood, dark = (0.86, 0.58, 0.32), (0.58, 0.36, 0.18)
    m = 8
    levelkit.raised_card(ctx, m, m, BOARD_W - 2 * m, BOARD_H - 2 * m - 4, 34, dark,
                         kit.vgrad(m, BOARD_H, [(0, kit.shade(wood, 1.2)), (1, wood)]),
                         rim=4, drop=6, shadow=(0.10, 0.20, 0.25, 0.25))
    inner = 26
    levelkit.raised_card(ctx, inner, inner, BOARD_W - 2 * inner, BOARD_H - 2 * inner - 4, 20, dark,
                         kit.vgrad(inner, BOARD_H - inner, [(0, (1.0, 0.99, 0.94)), (1, (1.0, 0.93, 0.80))]),
                         rim=3, drop=0, shadow=(0, 0, 0, 0))
    kit.gloss(ctx, BOARD_W * 0.35, inner + 24, 70, 14, 0.5)
    for x in (m + 22, BOARD_W - m - 22):
        kit.circle(ctx, x, m + 14, 6)
        ctx.set_source_rgb(1.0, 0.85, 0.35)
        ctx.fill()
    return surf


def panel(data):
    p = data["panel"]
    return levelkit.strip(PANEL_W, PANEL_H, p["slots"], p["pos"], 80,
                          colours=((1.0, 0.70, 0.40), (0.95, 0.50, 0.22)))


def pictures(content):
    data, _ = levelkit.level(content, 7, pictured=False)
    try:
        objs = data["rules"]["objects"]
    except (KeyError, TypeError):
        raise kit.PictureError("level_7.json: rules.objects missing")
    out = {"Level_7_Bg.png": background, "Level_7_Board.png": board,
           "Level_7_Panel.png": lambda: panel(data)}
    for row in objs:
        levelkit.check_picture("level_7", row)
        k = int(row["object"])
        out["Level_7_Main_Item_%d.png" % k] = (lambda r=row: levelkit.sticker(r["picture"], BOARD_ITEM))
        out["Level_7_Panel_Item_%d.png" % k] = (lambda r=row: levelkit.sticker(r["picture"], PANEL_ITEM))
    if sorted(int(r["object"]) for r in objs) != list(range(1, 14)):
        raise kit.PictureError("level_7.json: objects must be numbered 1 to 13")
    return out
