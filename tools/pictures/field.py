"""What the strip levels (3 to 6) and the board levels (8 to 10) share: their
content files, the item stickers, and pieces of the field drawn at the place
the game puts them, in design points with y counted upwards."""
import kit
import objects


def level(content, n, pieces):
    """Level n's content file, checked enough to draw it: every item once, in
    category order, with a picture, and the named pieces present."""
    key = "level_%d" % n
    doc = content.get(key)
    if not isinstance(doc, dict):
        raise kit.PictureError("content file %s.json not found" % key)
    try:
        cats = doc["categories"]
        items = sorted(doc["items"], key=lambda it: it["item"])
        named = {p["name"]: p for p in doc["pieces"]}
        for it in items:
            owner = [c for c in cats if c["first"] <= it["item"] <= c["last"]]
            if len(owner) != 1 or cats.index(owner[0]) + 1 != it["category"]:
                raise kit.PictureError("%s.json: item %d is not in category %s"
                                       % (key, it["item"], it["category"]))
            pic = it.get("picture") or ""
            if not pic or (pic.startswith("draw:") and pic[5:] not in objects.DRAWN):
                raise kit.PictureError("%s.json: item %d has no picture" % (key, it["item"]))
        if [it["item"] for it in items] != list(range(1, cats[-1]["last"] + 1)):
            raise kit.PictureError("%s.json: items must be numbered 1 to %d once"
                                   % (key, cats[-1]["last"]))
        for name in pieces:
            named[name]["pos"], named[name]["file"]
        doc["panel"]["pos"], doc["panel"]["slots"], doc["drag"]["file"]
    except (KeyError, TypeError, IndexError, ValueError) as e:
        raise kit.PictureError("%s.json: missing or bad entry %s" % (key, e))
    return doc, items, named


def every_level(content, levels, level_pictures):
    out = {}
    for n in sorted(levels):
        out.update(level_pictures(content, n))
    return out


def item_picture(item, size):
    art = objects.art(item["picture"])
    return kit.sticker(art, size, border=max(3, size // 20))


def item_pictures(doc, items, panel_size, drag_size):
    out = {}
    for it in items:
        n = it["item"]
        out[doc["panel"]["item"] % n] = lambda it=it: item_picture(it, panel_size)
        out[doc["drag"]["file"] % n] = lambda it=it: item_picture(it, drag_size)
    return out


class Piece:
    """A w x h picture whose anchor point sits at design point pos: X and Y turn
    design points into the picture's pixel columns and rows."""

    def __init__(self, pos, w, h, anchor=(0.5, 0.5)):
        self.w, self.h = int(round(w)), int(round(h))
        self.left = pos[0] - anchor[0] * self.w
        self.top = pos[1] + (1 - anchor[1]) * self.h
        self.bottom = self.top - self.h
        self.surf, self.ctx = kit.new(self.w, self.h)

    def X(self, x):
        return x - self.left

    def Y(self, y):
        return self.top - y

    def rect(self, x0, y0, x1, y1):
        """A design rectangle (x0, y0 lower left, x1, y1 upper right) as a cairo path."""
        self.ctx.rectangle(self.X(x0), self.Y(y1), x1 - x0, y1 - y0)


def tray(w, h, colour):
    """The candy panel both families use: a white rim round a gradient of the
    panel colour. Returns the surface and its context for the slot marks."""
    surf, ctx = kit.new(w, h)
    m = 6
    kit.rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m - 4, 44)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.rounded_rect(ctx, m + 8, m + 8, w - 2 * m - 16, h - 2 * m - 20, 36)
    ctx.set_source(kit.vgrad(0, h, [(0, kit.shade(colour, 1.25)), (1, colour)]))
    ctx.fill()
    return surf, ctx


def covering_width(cx, reach=(-200, 1336)):
    """Width of a picture centred on x = cx that reaches over the widest screens."""
    return 2 * max(cx - reach[0], reach[1] - cx)
