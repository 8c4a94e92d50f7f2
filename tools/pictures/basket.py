"""The wicker basket of level 1, drawn in a 316 x 222 reference box.

The game draws a basket as two pictures of the same size at the same place:
the back (behind the placed pictures) and the front rim and wall (above them),
so the pictures look as if they sit in the basket. The same drawing, scaled,
shows up on the level card and the hint picture.
"""
import math

import cairo

import kit

W, H = 316, 222
CX = W / 2
RIM_Y = 98          # centre of the opening ellipse (picture coordinates)
RIM_RX, RIM_RY = 142, 18
RIM_RY_BACK = 25    # the back edge rises a little higher: pictures at the back rest on it
BOTTOM_Y = 208
BOTTOM_HALF = 112
BAND = 15           # thickness of the rim band


def _ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def _body_path(ctx):
    """The front wall: the lower half of the opening, down to a rounded base."""
    ctx.new_path()
    ctx.save()
    ctx.translate(CX, RIM_Y)
    ctx.scale(RIM_RX, RIM_RY)
    # from the right end along the front edge (y grows downwards) to the left
    ctx.arc(0, 0, 1, 0, math.pi)
    ctx.restore()
    r = 30
    lx, rx_ = CX - BOTTOM_HALF, CX + BOTTOM_HALF
    ctx.line_to(lx - 2, BOTTOM_Y - r)
    ctx.curve_to(lx, BOTTOM_Y - 4, lx + 6, BOTTOM_Y, lx + r, BOTTOM_Y)
    ctx.line_to(rx_ - r, BOTTOM_Y)
    ctx.curve_to(rx_ - 6, BOTTOM_Y, rx_, BOTTOM_Y - 4, rx_ + 2, BOTTOM_Y - r)
    ctx.close_path()


def _weave(ctx, colour):
    """Wicker: rows of soft bands with staggered stitches, clipped to the body."""
    dark = kit.shade(colour, 0.80)
    light = kit.shade(colour, 1.25)
    top = RIM_Y - RIM_RY
    row = 24
    y = top + 6
    k = 0
    while y < BOTTOM_Y + row:
        ctx.rectangle(0, y, W, 3.5)
        ctx.set_source_rgba(*dark, 0.55)
        ctx.fill()
        step = 30
        off = (k % 2) * step / 2
        x = off - step
        while x < W + step:
            kit.rounded_rect(ctx, x + 4, y + 7, step - 12, row - 12, (row - 12) / 2)
            ctx.set_source_rgba(*light, 0.38)
            ctx.fill()
            x += step
        y += row
        k += 1


def draw_back(ctx, colour):
    """Inside of the basket, its back rim and the side loops (reference box)."""
    edge = kit.shade(colour, 0.55)
    # soft floor shadow
    _ellipse(ctx, CX, BOTTOM_Y + 3, BOTTOM_HALF + 26, 9)
    ctx.set_source_rgba(0.12, 0.08, 0.25, 0.22)
    ctx.fill()
    # side loops
    for sx in (-1, 1):
        ctx.new_path()
        ctx.arc(CX + sx * (RIM_RX + 2), RIM_Y + 14, 15, 0, 2 * math.pi)
        ctx.set_line_width(9)
        ctx.set_source_rgb(*edge)
        ctx.stroke_preserve()
        ctx.set_line_width(5)
        ctx.set_source_rgb(*kit.shade(colour, 0.95))
        ctx.stroke()
    # whole body (the front covers it; alone it still reads as a basket)
    _body_path(ctx)
    ctx.set_source_rgb(*kit.shade(colour, 0.85))
    ctx.fill_preserve()
    ctx.set_line_width(5)
    ctx.set_source_rgb(*edge)
    ctx.stroke()
    # opening: the dark inner back wall
    _opening(ctx)
    g = kit.vgrad(RIM_Y - RIM_RY_BACK, RIM_Y + RIM_RY,
                  [(0, kit.shade(colour, 0.45)), (1, kit.shade(colour, 0.70))])
    ctx.set_source(g)
    ctx.fill()
    # back half of the rim band
    _rim_band(ctx, colour, front=False)


def _opening(ctx):
    ctx.new_path()
    for ry, a0, a1 in ((RIM_RY, 0, math.pi), (RIM_RY_BACK, math.pi, 2 * math.pi)):
        ctx.save()
        ctx.translate(CX, RIM_Y)
        ctx.scale(RIM_RX, ry)
        ctx.arc(0, 0, 1, a0, a1)
        ctx.restore()
    ctx.close_path()


def _rim_band(ctx, colour, front):
    edge = kit.shade(colour, 0.55)
    ctx.save()
    ctx.translate(CX, RIM_Y)
    ctx.new_path()
    if front:
        ctx.scale(RIM_RX, RIM_RY)
        ctx.arc(0, 0, 1, 0, math.pi)
    else:
        ctx.scale(RIM_RX, RIM_RY_BACK)
        ctx.arc(0, 0, 1, math.pi, 2 * math.pi)
    ctx.restore()
    path = ctx.copy_path()
    for width, col in ((BAND + 5, edge), (BAND, kit.shade(colour, 1.05)),
                       (BAND * 0.35, kit.shade(colour, 1.45))):
        ctx.new_path()
        ctx.append_path(path)
        ctx.set_line_width(width)
        ctx.set_source_rgb(*col)
        ctx.stroke()


def draw_front(ctx, colour):
    """The front wall and front rim, drawn above the placed pictures."""
    edge = kit.shade(colour, 0.55)
    _body_path(ctx)
    g = kit.vgrad(RIM_Y, BOTTOM_Y, [(0, kit.shade(colour, 1.12)), (0.5, colour),
                                    (1, kit.shade(colour, 0.80))])
    ctx.set_source(g)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    _weave(ctx, colour)
    # a soft vertical shine on the left of the wall
    kit.rounded_rect(ctx, CX - 108, RIM_Y + 22, 18, BOTTOM_Y - RIM_Y - 40, 9)
    ctx.set_source_rgba(1, 1, 1, 0.28)
    ctx.fill()
    ctx.restore()
    _body_path(ctx)
    ctx.set_line_width(5)
    ctx.set_source_rgb(*edge)
    ctx.stroke()
    _rim_band(ctx, colour, front=True)


def draw_whole(ctx, colour, x, y, w, peek=()):
    """A complete basket of width w with its top-left at (x, y), for cards and
    hints; `peek` holds (picture, size, dx, dy) sitting in it (reference box)."""
    k = w / W
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(k, k)
    draw_back(ctx, colour)
    for img, size, dx, dy in peek:
        kit.paint_image(ctx, img, CX + dx - size / 2, RIM_Y + dy - size / 2, size, size)
    draw_front(ctx, colour)
    ctx.restore()
    return H * k


def picture(colour, part):
    surf, ctx = kit.new(W, H)
    (draw_back if part == "back" else draw_front)(ctx, colour)
    return surf
