"""Level 12: tidy the playroom. Toys, clothes, food and school things go into
four open boxes, each with its kind printed on the front. There is no panel
strip: the seven slots are soft spots on a shelf painted along the top of the
wall. A box is two pictures of one size at one place: the back (the dark
inside, under the placed pictures) and the front wall with its rim (over
them), so a tidied picture sits in the box."""
import kit
import levelkit
import scenery as sc

ITEM = 100
BOX_W, BOX_H = 290, 200
RIM_Y = 96          # top edge of the front wall (picture rows, from the top)
BACK_Y = 30         # top edge of the back wall
FLOOR_Y = 395       # where the wall meets the floor (frame height)
WALL = (1.0, 0.91, 0.74)
FLOOR = (0.86, 0.70, 0.52)


def background(data):
    r = kit.rng("Level_12_Bg")
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    floor_y = sc.fy(FLOOR_Y)
    ctx.rectangle(0, 0, sc.BG_W, floor_y)
    ctx.set_source(kit.vgrad(0, floor_y, [(0, (1.0, 0.86, 0.66)), (1, WALL)]))
    ctx.fill()
    # wallpaper stripes and stars
    for i in range(0, sc.BG_W, 64):
        ctx.rectangle(i, 0, 26, floor_y)
    ctx.set_source_rgba(1, 1, 1, 0.28)
    ctx.fill()
    for i in range(14):
        kit.star_path(ctx, sc.fx(-120) + i * 105, sc.fy(450 + 30 * (i % 2)), 12, 5)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()
    # the shelf the seven slots rest on
    slots = data["panel"]["slots"]
    y = sc.fy(slots[0][1] - 58)
    kit.rounded_rect(ctx, sc.fx(70), y + 6, sc.fx(1100) - sc.fx(70), 26, 12)
    ctx.set_source_rgba(0.35, 0.20, 0.10, 0.25)
    ctx.fill()
    kit.rounded_rect(ctx, sc.fx(70), y - 4, sc.fx(1100) - sc.fx(70), 26, 12)
    ctx.set_source(kit.vgrad(y - 4, y + 22, [(0, (0.86, 0.60, 0.36)), (1, (0.66, 0.42, 0.22))]))
    ctx.fill()
    ctx.rectangle(sc.fx(80), y - 2, sc.fx(1090) - sc.fx(80), 5)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()
    colours = [kit.RED, kit.ORANGE, kit.YELLOW, kit.GREEN, kit.TEAL, kit.BLUE, kit.PURPLE]
    for (x, yy), c in zip(slots, colours):
        cx, cy = sc.fx(x), sc.fy(yy)
        levelkit.ellipse(ctx, cx, y + 2, 58, 12)
        ctx.set_source_rgba(*kit.shade(c, 0.6), 0.35)
        ctx.fill()
        kit.circle(ctx, cx, cy, 60)
        ctx.set_source_rgba(*kit.shade(c, 1.6), 0.85)
        ctx.fill()
        kit.circle(ctx, cx, cy, 60)
        ctx.set_source_rgba(1, 1, 1, 0.9)
        ctx.set_line_width(4)
        ctx.stroke()
    # floor and rug
    ctx.rectangle(0, floor_y, sc.BG_W, sc.BG_H - floor_y)
    ctx.set_source(kit.vgrad(floor_y, sc.BG_H, [(0, FLOOR), (1, kit.shade(FLOOR, 0.86))]))
    ctx.fill()
    ctx.rectangle(0, floor_y - 8, sc.BG_W, 14)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    for i in range(1, 8):
        yy = floor_y + (sc.BG_H - floor_y) * (i / 8) ** 1.2
        ctx.rectangle(0, yy, sc.BG_W, 2)
        ctx.set_source_rgba(0.45, 0.30, 0.18, 0.22)
        ctx.fill()
    for rx, ry, c in ((430, 210, (0.55, 0.80, 1.0)), (390, 185, (0.99, 0.72, 0.80))):
        levelkit.ellipse(ctx, sc.fx(580), sc.fy(190), rx, ry * 0.55)
        ctx.set_source_rgba(*c, 0.75)
        ctx.fill()
    sc.pebbles(ctx, r, (20, floor_y + 30, sc.fx(30), sc.BG_H - 20), 6)
    sc.pebbles(ctx, r, (sc.fx(1110), floor_y + 30, sc.BG_W - 20, sc.BG_H - 20), 6)
    return surf


def _opening(ctx):
    ctx.new_path()
    ctx.move_to(30, BACK_Y)
    ctx.line_to(BOX_W - 30, BACK_Y)
    ctx.line_to(BOX_W - 6, RIM_Y)
    ctx.line_to(6, RIM_Y)
    ctx.close_path()


def box_back(colour):
    surf, ctx = kit.new(BOX_W, BOX_H)
    edge = kit.shade(colour, 0.55)
    # floor shadow, seen below the front wall
    levelkit.ellipse(ctx, BOX_W / 2, BOX_H - 6, BOX_W * 0.5, 8)
    ctx.set_source_rgba(0.25, 0.12, 0.05, 0.25)
    ctx.fill()
    _opening(ctx)
    inside = tuple(0.5 * c + 0.5 * b for c, b in zip(colour, kit.BROWN))
    ctx.set_source(kit.vgrad(BACK_Y, RIM_Y, [(0, kit.shade(inside, 0.55)), (1, kit.shade(inside, 0.8))]))
    ctx.fill_preserve()
    ctx.set_source_rgb(*edge)
    ctx.set_line_width(5)
    ctx.stroke()
    # the back rim
    ctx.new_path()
    ctx.move_to(30, BACK_Y)
    ctx.line_to(BOX_W - 30, BACK_Y)
    for w, c in ((12, edge), (7, kit.shade(colour, 1.15))):
        ctx.set_line_width(w)
        ctx.set_source_rgb(*c)
        ctx.stroke_preserve()
    ctx.new_path()
    return surf


def box_front(colour, badge):
    surf, ctx = kit.new(BOX_W, BOX_H)
    edge = kit.shade(colour, 0.55)
    kit.rounded_rect(ctx, 6, RIM_Y, BOX_W - 12, BOX_H - RIM_Y - 8, 18)
    ctx.set_source(kit.vgrad(RIM_Y, BOX_H, [(0, kit.shade(colour, 1.15)), (0.6, colour),
                                            (1, kit.shade(colour, 0.82))]))
    ctx.fill_preserve()
    ctx.set_source_rgb(*edge)
    ctx.set_line_width(5)
    ctx.stroke()
    # side posts and the rim band
    for x in (6, BOX_W - 30):
        kit.rounded_rect(ctx, x, RIM_Y, 24, BOX_H - RIM_Y - 8, 12)
        ctx.set_source_rgba(*kit.shade(colour, 0.85), 0.8)
        ctx.fill()
    kit.rounded_rect(ctx, 0, RIM_Y - 9, BOX_W, 20, 10)
    ctx.set_source_rgb(*edge)
    ctx.fill()
    kit.rounded_rect(ctx, 3, RIM_Y - 7, BOX_W - 6, 14, 7)
    ctx.set_source(kit.vgrad(RIM_Y - 7, RIM_Y + 7, [(0, kit.shade(colour, 1.4)), (1, kit.shade(colour, 1.05))]))
    ctx.fill()
    # what goes in, on a white disc in the middle
    cy = (RIM_Y + BOX_H - 8) / 2 + 4
    kit.circle(ctx, BOX_W / 2, cy + 3, 42)
    ctx.set_source_rgba(*edge, 0.45)
    ctx.fill()
    kit.circle(ctx, BOX_W / 2, cy, 42)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    img = levelkit.sticker(badge, 70)
    kit.paint_centred(ctx, img, BOX_W / 2, cy)
    for x in (58, BOX_W - 58):
        kit.star_path(ctx, x, cy, 13, 6)
        ctx.set_source_rgba(1, 1, 1, 0.75)
        ctx.fill()
    kit.gloss(ctx, BOX_W * 0.3, RIM_Y + 22, 50, 8, 0.35)
    return surf


def pictures(content):
    data, items = levelkit.level(content, 12)
    out = {"Level_12_Bg.png": lambda: background(data)}
    out.update(levelkit.item_pictures(items, "Level_12_Panel_Item_%d.png", ITEM))
    for k, cat in enumerate(data["categories"], 1):
        colour = kit.NAMED_COLOURS[cat["colour"]]
        out["Level_12_Box_%d_Back.png" % k] = (lambda c=colour: box_back(c))
        out["Level_12_Box_%d_Front.png" % k] = (lambda c=colour, b=cat["badge"]: box_front(c, b))
    return out
