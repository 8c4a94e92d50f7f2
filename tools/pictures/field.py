"""What the strip levels (3 to 6) and the board levels (8 to 10) share: their
content files, the item stickers, and pieces of the field drawn at the place
the game puts them, in design points with y counted upwards."""
import kit
import levelkit


def level(content, n, pieces):
    """Level n's content file, its items in number order (each with a picture),
    and its pieces by name, the named ones required."""
    doc, items = levelkit.level(content, n)
    named = {p["name"]: p for p in doc.get("pieces", [])}
    for name in pieces:
        levelkit.piece(doc, name)
    try:
        doc["panel"]["item"], doc["panel"]["pos"], doc["panel"]["slots"], doc["drag"]["file"]
    except (KeyError, TypeError) as e:
        raise kit.PictureError("level_%d.json: panel or drag entry %s missing" % (n, e))
    return doc, items, named


def every_level(content, levels, level_pictures):
    out = {}
    for n in sorted(levels):
        out.update(level_pictures(content, n))
    return out


def item_pictures(doc, items, panel_size, drag_size):
    out = levelkit.item_pictures(items, doc["panel"]["item"], panel_size)
    out.update(levelkit.item_pictures(items, doc["drag"]["file"], drag_size))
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
