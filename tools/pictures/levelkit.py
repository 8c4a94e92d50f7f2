"""What the pictures of levels 2, 7, 11 and 12 share: their content file
(resources/content/level_N.json, read by the game too), the picture stickers of
their items, the panel strip with its slot hollows, and the frame-to-picture
arithmetic of pieces placed in the game layer."""
import content
import kit
import objects


def level(tables, n, pictured=True):
    """Level n's content file and its items in number order, checked against
    its categories, each with a picture the generator can draw (unless the
    level draws its items some other way: `pictured` False)."""
    key = "level_%d" % n
    if key not in tables:
        raise kit.PictureError("content file %s.json not found" % key)
    try:
        lv = content.Level(tables[key])
        items = lv.items() if pictured else []
    except content.ContentError as e:
        raise kit.PictureError(str(e))
    for row in items:
        check_picture(key, row)
    return lv.data, items


def check_picture(key, row):
    pic = row.get("picture") or ""
    if not pic:
        raise kit.PictureError("%s.json: %r has no picture" % (key, row.get("name")))
    if pic.startswith("draw:") and pic[5:] not in objects.DRAWN:
        raise kit.PictureError("%s.json: no drawing called %r" % (key, pic[5:]))


def sticker(picture, size, canvas=None):
    """An item in the house style: die-cut white edge and a soft shadow."""
    return kit.sticker(objects.art(picture), size, border=max(3, size // 20), canvas=canvas)


def item_pictures(items, name_format, size):
    """One sticker per item, named by the item number."""
    return {name_format % row["item"]: (lambda r=row: sticker(r["picture"], size)) for row in items}


def piece(data, name):
    try:
        return content.Level(data).piece(name)
    except content.ContentError as e:
        raise kit.PictureError(str(e))


def ellipse(ctx, cx, cy, rx, ry):
    """Adds an ellipse to the path (soft floor shadows, rugs, glows)."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()


def raised_card(ctx, x, y, w, h, r, edge, face, rim=5, drop=6,
                shadow=(0.10, 0.05, 0.20, 0.25)):
    """A rounded card with a soft shadow below, an edge colour and, inside the
    edge, a face (a colour or a cairo pattern). Returns the face rectangle."""
    kit.rounded_rect(ctx, x, y + drop, w, h, r)
    ctx.set_source_rgba(*shadow)
    ctx.fill()
    kit.rounded_rect(ctx, x, y, w, h, r)
    ctx.set_source_rgb(*edge)
    ctx.fill()
    inner = (x + rim, y + rim, w - 2 * rim, h - 2 * rim)
    kit.rounded_rect(ctx, *inner, max(2, r - rim))
    kit.fill_stroke(ctx, face)
    return inner


def local(point, centre, size):
    """A game-layer point in the picture coordinates (y down) of a picture of
    `size` centred on `centre`."""
    return (size[0] / 2 + point[0] - centre[0], size[1] / 2 - (point[1] - centre[1]))


def strip(w, h, slots, centre, hollow, colours=((0.66, 0.56, 0.96), (0.52, 0.40, 0.88))):
    """A candy panel strip with a round hollow under each slot (game-layer points)."""
    surf, ctx = kit.new(w, h)
    m = 6
    r = min(w, h) / 2 - m
    kit.rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m - 4, r)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.rounded_rect(ctx, m + 8, m + 8, w - 2 * m - 16, h - 2 * m - 20, r - 8)
    ctx.set_source(kit.vgrad(0, h, [(0, colours[0]), (1, colours[1])]))
    ctx.fill()
    dark = kit.shade(colours[1], 0.5)
    for s in slots:
        cx, cy = local(s, centre, (w, h))
        kit.circle(ctx, cx, cy + 2, hollow + 1)
        ctx.set_source_rgba(*dark, 0.35)
        ctx.fill()
        kit.circle(ctx, cx, cy, hollow)
        ctx.set_source(kit.vgrad(cy - hollow, cy + hollow,
                                 [(0, kit.shade(colours[0], 1.7)), (1, kit.shade(colours[0], 1.92))]))
        ctx.fill()
    return kit.surf_with_shadow(surf, blur=4, offset=(0, 4), opacity=0.35)
