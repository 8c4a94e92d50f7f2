"""Each level's idea as a small picture: its bins with an example of what goes
in each. The level cards and the hint pictures are both built from it, so a
child sees the same baskets, boards and places on the card, in the hint and
in the level."""
import math

import cairo

import basket
import kit

LEVEL_COLOURS = [kit.RED, kit.ORANGE, kit.BLUE, kit.GREEN, kit.TEAL, kit.BROWN,
                 kit.PURPLE, (0.25, 0.30, 0.65), kit.ORANGE, kit.PINK, kit.BLUE, kit.PURPLE]


def level_entry(content, n):
    """Level n's entry of levels.json, checked enough to draw it."""
    try:
        levels = content["levels"]["levels"]
    except (KeyError, TypeError):
        raise kit.PictureError("content table levels.json not found or has no 'levels'")
    found = [lv for lv in levels if lv.get("level") == n]
    if len(found) != 1:
        raise kit.PictureError("levels.json: level %d must be listed once" % n)
    lv = found[0]
    if lv.get("layout") not in ("columns", "rows") or not lv.get("bins"):
        raise kit.PictureError("levels.json: level %d needs a layout and bins" % n)
    for b in lv["bins"]:
        if b.get("kind") not in BIN_KINDS or not b.get("example"):
            raise kit.PictureError("levels.json: level %d: bad bin %r" % (n, b))
    return lv


BIN_KINDS = ("basket", "shape", "zone", "board", "size", "frame", "count", "box")


def level_colour(n):
    return LEVEL_COLOURS[(n - 1) % len(LEVEL_COLOURS)]


def example(ch, size):
    return kit.sticker(kit.emoji(ch), int(size), border=max(2, int(size) // 18),
                       shadow=size >= 40)


def put(ctx, ch, cx, cy, size):
    img = example(ch, size)
    iw, ih = kit.size_pt(img)
    kit.paint_image(ctx, img, cx - iw / 2, cy - ih / 2)


def _clip_round(ctx, x, y, w, h, r):
    kit.rounded_rect(ctx, x, y, w, h, r)
    ctx.clip()


# --------------------------------------------------------------- zones

def zone(ctx, name, x, y, w, h):
    """A habitat band (sky, water, ...) filling the rectangle."""
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    if name == "sky":
        ctx.rectangle(x, y, w, h)
        ctx.set_source(kit.vgrad(y, y + h, [(0, (0.42, 0.75, 1.0)), (1, (0.78, 0.92, 1.0))]))
        ctx.fill()
        kit.cloud(ctx, x + w * 0.25, y + h * 0.45, h * 0.32)
        kit.cloud(ctx, x + w * 0.78, y + h * 0.30, h * 0.24)
    elif name == "water":
        ctx.rectangle(x, y, w, h)
        ctx.set_source(kit.vgrad(y, y + h, [(0, (0.20, 0.62, 0.95)), (1, (0.07, 0.36, 0.78))]))
        ctx.fill()
        _waves(ctx, x, y + h * 0.12, w, h * 0.08, (1, 1, 1, 0.55))
        _waves(ctx, x, y + h * 0.55, w, h * 0.06, (1, 1, 1, 0.25))
    elif name == "treetop":
        ctx.rectangle(x, y, w, h)
        ctx.set_source_rgb(0.70, 0.88, 1.0)
        ctx.fill()
        ctx.rectangle(x + w * 0.46, y + h * 0.5, w * 0.08, h * 0.5)
        ctx.set_source_rgb(*kit.BROWN)
        ctx.fill()
        for px, py, pr in ((0.5, 0.45, 0.42), (0.22, 0.55, 0.30), (0.78, 0.55, 0.30),
                           (0.35, 0.25, 0.28), (0.66, 0.25, 0.28), (0.08, 0.25, 0.2),
                           (0.93, 0.3, 0.2)):
            kit.circle(ctx, x + w * px, y + h * py, min(w, h * 2) * pr * 0.5)
        ctx.set_source(kit.vgrad(y, y + h, [(0, (0.45, 0.82, 0.30)), (1, (0.20, 0.58, 0.18))]))
        ctx.fill()
    elif name == "grass":
        ctx.rectangle(x, y, w, h)
        ctx.set_source(kit.vgrad(y, y + h, [(0, (0.55, 0.85, 0.35)), (1, (0.30, 0.66, 0.22))]))
        ctx.fill()
        for i in range(int(w / 9)):
            bx = x + i * 9 + 4
            ctx.move_to(bx - 3, y + 2)
            ctx.line_to(bx, y - h * 0.12)
            ctx.line_to(bx + 3, y + 2)
        ctx.set_source_rgb(0.55, 0.85, 0.35)
        ctx.fill()
        for i in range(5):
            kit.circle(ctx, x + w * (0.1 + 0.2 * i), y + h * (0.55 + 0.2 * (i % 2)), 3)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    elif name == "snow":
        ctx.rectangle(x, y, w, h)
        ctx.set_source(kit.vgrad(y, y + h, [(0, (0.62, 0.80, 1.0)), (1, (0.85, 0.93, 1.0))]))
        ctx.fill()
        ctx.move_to(x, y + h)
        ctx.curve_to(x + w * 0.3, y + h * 0.35, x + w * 0.6, y + h * 0.30, x + w, y + h * 0.6)
        ctx.line_to(x + w, y + h)
        ctx.close_path()
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
        for i in range(9):
            kit.circle(ctx, x + w * ((i * 0.37) % 1), y + h * (0.12 + 0.3 * ((i * 0.61) % 1)), 2.5)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    elif name == "beach":
        ctx.rectangle(x, y, w, h)
        ctx.set_source_rgb(0.30, 0.72, 0.98)
        ctx.fill()
        ctx.move_to(x, y + h * 0.45)
        ctx.curve_to(x + w * 0.3, y + h * 0.30, x + w * 0.7, y + h * 0.55, x + w, y + h * 0.35)
        ctx.line_to(x + w, y + h)
        ctx.line_to(x, y + h)
        ctx.close_path()
        ctx.set_source(kit.vgrad(y, y + h, [(0, (1.0, 0.88, 0.55)), (1, (0.98, 0.76, 0.40))]))
        ctx.fill()
        _mini_sun(ctx, x + w * 0.88, y + h * 0.2, h * 0.14)
    elif name == "garden":
        ctx.rectangle(x, y, w, h)
        ctx.set_source_rgb(0.72, 0.90, 1.0)
        ctx.fill()
        ctx.rectangle(x, y + h * 0.62, w, h * 0.38)
        ctx.set_source_rgb(0.45, 0.80, 0.30)
        ctx.fill()
        for i in range(6):
            kit.circle(ctx, x + w * (0.08 + 0.17 * i), y + h * 0.62, h * 0.08)
        ctx.set_source_rgb(0.45, 0.80, 0.30)
        ctx.fill()
    elif name == "soil":
        ctx.rectangle(x, y, w, h)
        ctx.set_source(kit.vgrad(y, y + h, [(0, (0.58, 0.38, 0.22)), (1, (0.40, 0.25, 0.14))]))
        ctx.fill()
        for i in range(10):
            px = x + w * ((i * 0.43 + 0.05) % 1)
            py = y + h * (0.2 + 0.65 * ((i * 0.29) % 1))
            ctx.save()
            ctx.translate(px, py)
            ctx.scale(5, 3.5)
            kit.circle(ctx, 0, 0, 1)
            ctx.restore()
        ctx.set_source_rgba(0.85, 0.70, 0.55, 0.6)
        ctx.fill()
    ctx.restore()


def _waves(ctx, x, y, w, a, colour):
    ctx.new_path()
    n = max(3, int(w / 26))
    ctx.move_to(x, y)
    for i in range(n):
        x0 = x + w * i / n
        ctx.curve_to(x0 + w / n * 0.25, y - a, x0 + w / n * 0.75, y - a, x0 + w / n, y)
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(max(2, a * 0.5))
    ctx.stroke()


def _mini_sun(ctx, cx, cy, r):
    for i in range(8):
        a = i * math.pi / 4
        ctx.move_to(cx + math.cos(a) * r * 1.2, cy + math.sin(a) * r * 1.2)
        ctx.line_to(cx + math.cos(a) * r * 1.65, cy + math.sin(a) * r * 1.65)
    ctx.set_source_rgb(1.0, 0.78, 0.15)
    ctx.set_line_width(max(2, r * 0.3))
    ctx.stroke()
    kit.circle(ctx, cx, cy, r)
    ctx.set_source_rgb(1.0, 0.85, 0.2)
    ctx.fill()


def _moon(ctx, cx, cy, r):
    ctx.push_group()
    kit.circle(ctx, cx, cy, r)
    ctx.set_source_rgb(1.0, 0.93, 0.55)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    kit.circle(ctx, cx + r * 0.5, cy - r * 0.3, r * 0.85)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    ctx.pop_group_to_source()
    ctx.paint()


# --------------------------------------------------------------- boards

def board_frame(ctx, x, y, w, h, colour, r=None):
    r = r if r is not None else min(w, h) * 0.16
    kit.rounded_rect(ctx, x, y + 3, w, h, r)
    ctx.set_source_rgba(0.1, 0.05, 0.2, 0.25)
    ctx.fill()
    kit.rounded_rect(ctx, x, y, w, h, r)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    b = max(3, min(w, h) * 0.05)
    kit.rounded_rect(ctx, x + b, y + b, w - 2 * b, h - 2 * b, r - b)
    ctx.set_source(kit.vgrad(y, y + h, [(0, kit.shade(colour, 1.3)), (1, colour)]))
    ctx.fill()
    return x + b, y + b, w - 2 * b, h - 2 * b, r - b


def board(ctx, theme, x, y, w, h):
    bx, by, bw, bh, br = board_frame(ctx, x, y, w, h, (0.9, 0.9, 0.95))
    ctx.save()
    _clip_round(ctx, bx, by, bw, bh, br)
    if theme == "night":
        ctx.rectangle(bx, by, bw, bh)
        ctx.set_source(kit.vgrad(by, by + bh, [(0, (0.10, 0.14, 0.40)), (1, (0.25, 0.25, 0.60))]))
        ctx.fill()
        _moon(ctx, bx + bw * 0.72, by + bh * 0.25, bh * 0.14)
        for i in range(7):
            kit.star_path(ctx, bx + bw * ((i * 0.37 + 0.1) % 1), by + bh * (0.1 + 0.5 * ((i * 0.53) % 1)),
                          3.5, 1.5)
        ctx.set_source_rgb(1, 0.95, 0.6)
        ctx.fill()
    elif theme == "day":
        ctx.rectangle(bx, by, bw, bh)
        ctx.set_source(kit.vgrad(by, by + bh, [(0, (0.45, 0.78, 1.0)), (1, (0.82, 0.94, 1.0))]))
        ctx.fill()
        _mini_sun(ctx, bx + bw * 0.75, by + bh * 0.24, bh * 0.11)
        kit.cloud(ctx, bx + bw * 0.25, by + bh * 0.25, bh * 0.12)
    elif theme == "wild":
        ctx.rectangle(bx, by, bw, bh)
        ctx.set_source(kit.vgrad(by, by + bh, [(0, (1.0, 0.80, 0.45)), (1, (0.95, 0.62, 0.28))]))
        ctx.fill()
        ctx.rectangle(bx, by + bh * 0.7, bw, bh * 0.3)
        ctx.set_source_rgb(0.85, 0.65, 0.25)
        ctx.fill()
        # acacia tree
        ctx.rectangle(bx + bw * 0.80, by + bh * 0.32, bw * 0.04, bh * 0.42)
        ctx.set_source_rgb(0.45, 0.28, 0.15)
        ctx.fill()
        ctx.save()
        ctx.translate(bx + bw * 0.82, by + bh * 0.30)
        ctx.scale(bw * 0.2, bh * 0.07)
        kit.circle(ctx, 0, 0, 1)
        ctx.restore()
        ctx.set_source_rgb(0.35, 0.55, 0.18)
        ctx.fill()
    elif theme == "farm":
        ctx.rectangle(bx, by, bw, bh)
        ctx.set_source_rgb(0.72, 0.90, 1.0)
        ctx.fill()
        ctx.rectangle(bx, by + bh * 0.66, bw, bh * 0.34)
        ctx.set_source_rgb(0.50, 0.80, 0.30)
        ctx.fill()
        # red barn
        ux, uy, uw, uh = bx + bw * 0.62, by + bh * 0.26, bw * 0.32, bh * 0.44
        ctx.move_to(ux - uw * 0.08, uy + uh * 0.35)
        ctx.line_to(ux + uw / 2, uy)
        ctx.line_to(ux + uw * 1.08, uy + uh * 0.35)
        ctx.close_path()
        ctx.set_source_rgb(0.70, 0.15, 0.15)
        ctx.fill()
        ctx.rectangle(ux, uy + uh * 0.33, uw, uh * 0.67)
        ctx.set_source_rgb(0.88, 0.25, 0.22)
        ctx.fill()
        ctx.rectangle(ux + uw * 0.32, uy + uh * 0.6, uw * 0.36, uh * 0.4)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    elif theme == "fruit":
        ctx.rectangle(bx, by, bw, bh)
        ctx.set_source_rgb(1.0, 0.90, 0.78)
        ctx.fill()
        _bowl(ctx, bx + bw / 2, by + bh * 0.78, bw * 0.42, bh * 0.22)
    elif theme == "veg":
        ctx.rectangle(bx, by, bw, bh)
        ctx.set_source_rgb(0.88, 0.95, 0.80)
        ctx.fill()
        _crate(ctx, bx + bw * 0.12, by + bh * 0.60, bw * 0.76, bh * 0.34)
    ctx.restore()


def _bowl(ctx, cx, cy, rx, ry):
    ctx.new_path()
    ctx.move_to(cx - rx, cy - ry * 0.6)
    ctx.curve_to(cx - rx, cy + ry * 1.0, cx + rx, cy + ry * 1.0, cx + rx, cy - ry * 0.6)
    ctx.close_path()
    ctx.set_source(kit.vgrad(cy - ry, cy + ry, [(0, (0.35, 0.75, 0.95)), (1, (0.15, 0.50, 0.85))]))
    ctx.fill()
    ctx.save()
    ctx.translate(cx, cy - ry * 0.6)
    ctx.scale(rx, ry * 0.25)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source_rgb(0.55, 0.85, 1.0)
    ctx.fill()


def _crate(ctx, x, y, w, h):
    kit.rounded_rect(ctx, x, y, w, h, 4)
    ctx.set_source_rgb(0.80, 0.58, 0.32)
    ctx.fill()
    for i in range(3):
        ctx.rectangle(x + 3, y + 3 + i * h / 3, w - 6, h / 3 - 6)
        ctx.set_source_rgb(0.92, 0.72, 0.45)
        ctx.fill()


def shape_board(ctx, shape, colour, x, y, w, h):
    bx, by, bw, bh, br = board_frame(ctx, x, y, w, h, (1.0, 0.93, 0.80))
    cx, cy = bx + bw / 2, by + bh * 0.56
    s = min(bw, bh) * 0.34
    ctx.new_path()
    if shape == "circle":
        kit.circle(ctx, cx, cy, s)
    elif shape == "square":
        kit.rounded_rect(ctx, cx - s * 0.9, cy - s * 0.9, s * 1.8, s * 1.8, s * 0.2)
    else:
        ctx.move_to(cx, cy - s * 1.05)
        ctx.line_to(cx + s * 1.1, cy + s * 0.85)
        ctx.line_to(cx - s * 1.1, cy + s * 0.85)
        ctx.close_path()
    path = ctx.copy_path()
    ctx.set_source(kit.vgrad(cy - s, cy + s, [(0, kit.shade(colour, 1.25)), (1, colour)]))
    ctx.fill()
    ctx.append_path(path)
    ctx.set_source_rgb(1, 1, 1)
    ctx.set_line_width(max(2, s * 0.12))
    ctx.set_dash([s * 0.25, s * 0.22])
    ctx.stroke()
    ctx.set_dash([])


def size_board(ctx, size, colour, x, y, w, h):
    """Boards of three sizes: the board itself shrinks with the size."""
    side = min(w, h) * (0.40 + 0.60 * size)
    bw, bh = side, side
    bx, by = x + (w - bw) / 2, y + h - bh
    ix, iy, iw, ih, _ = board_frame(ctx, bx, by, bw, bh, colour)
    return ix, iy, iw, ih


FRAME_W, FRAME_H = 300, 282   # Level 7's frames (level7.py)


def size_frame(ctx, x, y, w, h):
    """Level 7's frames, all alike: wood round a cream inside, standing on the
    rectangle's bottom. Returns the inside (x, y, w, h), where the object shows
    in its size."""
    fw = min(w, h * FRAME_W / FRAME_H)
    fh = fw * FRAME_H / FRAME_W
    bx, by = x + (w - fw) / 2, y + h - fh
    wood, dark = (0.86, 0.58, 0.32), (0.58, 0.36, 0.18)
    kit.rounded_rect(ctx, bx, by, fw, fh, fw * 0.11)
    ctx.set_source(kit.vgrad(by, by + fh, [(0, kit.shade(wood, 1.2)), (1, wood)]))
    ctx.fill_preserve()
    ctx.set_source_rgb(*dark)
    ctx.set_line_width(max(2, fw * 0.013))
    ctx.stroke()
    m = fw * 0.075
    ix, iy, iw, ih = bx + m, by + m, fw - 2 * m, fh - 2 * m
    kit.rounded_rect(ctx, ix, iy, iw, ih, fw * 0.06)
    ctx.set_source(kit.vgrad(iy, iy + ih, [(0, (1.0, 0.99, 0.94)), (1, (1.0, 0.93, 0.80))]))
    ctx.fill_preserve()
    ctx.set_source_rgb(*dark)
    ctx.set_line_width(max(1.5, fw * 0.01))
    ctx.stroke()
    return ix, iy, iw, ih


def count_box(ctx, count, colour, x, y, w, h):
    bx, by, bw, bh, br = board_frame(ctx, x, y, w, h, colour)
    ctx.save()
    kit.label(ctx, str(count), bh * 0.42, bx + bw / 2, by + bh * 0.36, fill=kit.WHITE,
              edge=kit.shade(colour, 0.55))
    for i in range(count):
        dx = (i - (count - 1) / 2) * bw * 0.28
        kit.circle(ctx, bx + bw / 2 + dx, by + bh * 0.78, bh * 0.09)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    ctx.restore()


def toy_box(ctx, colour, badge, x, y, w, h):
    """An open box seen from the front, its category printed on it."""
    lid = h * 0.16
    ctx.save()
    ctx.translate(x + w / 2, y + lid)
    ctx.scale(w / 2, lid)
    kit.circle(ctx, 0, 0, 1)
    ctx.restore()
    ctx.set_source_rgb(*kit.shade(colour, 0.5))
    ctx.fill()
    ctx.move_to(x, y + lid)
    ctx.curve_to(x, y + lid * 2.3, x + w, y + lid * 2.3, x + w, y + lid)
    ctx.line_to(x + w, y + h - w * 0.08)
    ctx.curve_to(x + w, y + h, x + w, y + h, x + w * 0.92, y + h)
    ctx.line_to(x + w * 0.08, y + h)
    ctx.curve_to(x, y + h, x, y + h, x, y + h - w * 0.08)
    ctx.close_path()
    ctx.set_source(kit.vgrad(y + lid, y + h, [(0, kit.shade(colour, 1.2)), (1, kit.shade(colour, 0.9))]))
    ctx.fill_preserve()
    ctx.set_source_rgb(*kit.shade(colour, 0.6))
    ctx.set_line_width(2)
    ctx.stroke()
    s = min(w * 0.62, (h - lid * 2) * 0.7)
    my = y + lid * 2 + (h - lid * 2) / 2
    kit.circle(ctx, x + w / 2, my, s * 0.62)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    put(ctx, badge, x + w / 2, my, s * 0.95)


# ------------------------------------------------------------ composition

def draw_bin(ctx, b, x, y, w, h, with_example=False):
    """Draws one bin in the rectangle; returns the box (x, y, w, h) where its
    example picture sits."""
    kind = b["kind"]
    if kind == "basket":
        bw = min(w * 1.12, h * basket.W / basket.H)
        bh = bw * basket.H / basket.W
        top = y + h - bh
        peek = ()
        if with_example:
            size = bw * 0.62
            peek = ((example(b["example"], size / (bw / basket.W)), size / (bw / basket.W),
                     0, -28),)
        basket.draw_whole(ctx, kit.NAMED_COLOURS[b["colour"]], x + (w - bw) / 2, top, bw, peek)
        return (x, top, w, bh)
    if kind == "shape":
        shape_board(ctx, b["shape"], kit.NAMED_COLOURS[b["colour"]], x, y, w, h)
        return (x, y, w, h)
    if kind == "zone":
        zone(ctx, b["zone"], x, y, w, h)
        return (x, y, w, h)
    if kind == "board":
        board(ctx, b["theme"], x, y, w, h)
        return (x, y, w, h)
    if kind == "size":
        ix, iy, iw, ih = size_board(ctx, b["size"], kit.NAMED_COLOURS[b["colour"]], x, y, w, h)
        return (ix, iy, iw, ih)
    if kind == "frame":
        return size_frame(ctx, x, y, w, h)
    if kind == "count":
        count_box(ctx, b["count"], kit.NAMED_COLOURS[b["colour"]], x, y, w, h)
        return (x, y, w, h)
    if kind == "box":
        toy_box(ctx, kit.NAMED_COLOURS[b["colour"]], b["badge"], x, y, w, h)
        return (x, y, w, h)
    raise ValueError("unknown bin kind %r" % kind)


def example_size(b, base):
    if b["kind"] == "frame":
        return base * b["size"]
    return base * (0.55 + 0.45 * b["size"]) if b["kind"] == "size" else base


def scene(ctx, level, x, y, w, h, with_examples=True):
    """The level's idea filling a rectangle: bins side by side or stacked,
    each example resting in its bin (used on the level cards)."""
    bins = level["bins"]
    n = len(bins)
    if level["layout"] == "rows":
        bh = h / n
        for i, b in enumerate(bins):
            draw_bin(ctx, b, x, y + i * bh, w, bh)
        ctx.rectangle(x, y + bh - 1.5, w, 3)
        ctx.set_source_rgba(1, 1, 1, 0.8)
        ctx.fill()
        if with_examples:
            for i, b in enumerate(bins):
                put(ctx, b["example"], x + w * (0.3 + 0.4 * i), y + i * bh + bh * 0.52, bh * 0.8)
        return
    if level.get("card_layout") == "triangle" and n == 3:
        bw = w * 0.47
        for b, (px, py) in zip(bins, ((0.28, 0.09), (0.72, 0.09), (0.5, 0.49))):
            draw_bin(ctx, b, x + w * px - bw / 2, y + h * py, bw, bw * basket.H / basket.W * 1.02,
                     with_example=with_examples)
        return
    gap = w * 0.03
    cw = (w - gap * (n + 1)) / n
    for i, b in enumerate(bins):
        cx = x + gap + i * (cw + gap)
        top = y + h * (0.30 if b["kind"] != "basket" else 0.12)
        box = draw_bin(ctx, b, cx, top, cw, y + h - top - gap,
                       with_example=with_examples and b["kind"] == "basket")
        if with_examples and b["kind"] != "basket":
            size = example_size(b, min(cw * 0.8, h * 0.42))
            bx, by, bw_, bh_ = box
            if b["kind"] in ("size", "frame"):
                if b["kind"] == "frame":
                    size = min(bw_, bh_) * 0.92 * b["size"]
                put(ctx, b["example"], bx + bw_ / 2, by + bh_ / 2, min(size, bw_ * 0.9))
            else:
                put(ctx, b["example"], cx + cw / 2, y + h * 0.24, size)


def arrow(ctx, x0, y0, x1, y1, colour=kit.ORANGE, width=7):
    """A chunky curved arrow from (x0, y0) to (x1, y1)."""
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    dx, dy = x1 - x0, y1 - y0
    ln = math.hypot(dx, dy) or 1
    nx, ny = -dy / ln, dx / ln
    bend = ln * 0.18
    c1 = (mx + nx * bend, my + ny * bend)
    ang = math.atan2(y1 - c1[1], x1 - c1[0])
    head = width * 2.4
    ex, ey = x1 - math.cos(ang) * head * 0.6, y1 - math.sin(ang) * head * 0.6
    for col, extra in (((1, 1, 1), width * 0.9), (colour, 0)):
        ctx.new_path()
        ctx.move_to(x0, y0)
        ctx.curve_to(c1[0], c1[1], c1[0], c1[1], ex, ey)
        ctx.set_source_rgb(*col)
        ctx.set_line_width(width + extra)
        ctx.stroke()
        ctx.new_path()
        ctx.move_to(x1 + math.cos(ang) * extra * 0.5, y1 + math.sin(ang) * extra * 0.5)
        ctx.line_to(x1 - math.cos(ang - 0.55) * (head + extra * 0.5),
                    y1 - math.sin(ang - 0.55) * (head + extra * 0.5))
        ctx.line_to(x1 - math.cos(ang + 0.55) * (head + extra * 0.5),
                    y1 - math.sin(ang + 0.55) * (head + extra * 0.5))
        ctx.close_path()
        ctx.fill_preserve()
        ctx.set_line_width(3)
        ctx.stroke()


def hint(ctx, level, x, y, w, h):
    """What goes where, without words: each example with an arrow into its bin."""
    bins = level["bins"]
    n = len(bins)
    if level["layout"] == "rows":
        zx = x + w * 0.40
        zw = w - (zx - x)
        bh = h / n
        ctx.save()
        _clip_round(ctx, zx, y, zw, h, 18)
        for i, b in enumerate(bins):
            draw_bin(ctx, b, zx, y + i * bh, zw, bh)
        ctx.restore()
        kit.rounded_rect(ctx, zx, y, zw, h, 18)
        ctx.set_source_rgb(1, 1, 1)
        ctx.set_line_width(4)
        ctx.stroke()
        for i, b in enumerate(bins):
            cy = y + i * bh + bh / 2
            size = min(bh * 0.78, w * 0.24)
            put(ctx, b["example"], x + size * 0.55, cy, size)
            arrow(ctx, x + size * 1.15, cy, zx + zw * 0.45, cy, width=6)
        return
    gap = w * 0.04
    cw = (w - gap * (n - 1)) / n
    for i, b in enumerate(bins):
        cx = x + i * (cw + gap)
        size = example_size(b, min(cw * 0.70, h * 0.40))
        bin_top = y + h * 0.50
        box = draw_bin(ctx, b, cx, bin_top, cw, y + h - bin_top)
        if b["kind"] == "frame":
            # The same object in the same size on its frame as above it, as in the level.
            bx, by, bw_, bh_ = box
            size = min(size, min(bw_, bh_) * 0.92 * b["size"])
            put(ctx, b["example"], bx + bw_ / 2, by + bh_ / 2, size)
        put(ctx, b["example"], cx + cw / 2, y + h * 0.19, size)
        arrow(ctx, cx + cw / 2, y + h * 0.19 + size * 0.45 + 2, cx + cw / 2,
              bin_top + (4 if b["kind"] != "basket" else h * 0.1), width=5)
