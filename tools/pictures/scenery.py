"""Full-screen backgrounds and their pieces.

A background is drawn centred on the screen at its own size, so it is larger
than the 1136 x 640 frame: it covers the widest (21:9 phones) and the tallest
(4:3 tablets) visible areas. `frame_y` turns a frame height (counted upwards,
as the game places things) into a picture row.
"""
import math

import cairo

import kit

BG_W, BG_H = 1536, 880
OX, OY = (BG_W - 1136) // 2, (BG_H - 640) // 2


def fx(x):
    return OX + x


def fy(y):
    return OY + 640 - y


def sky(ctx, top=(0.47, 0.78, 1.0), bottom=(0.80, 0.93, 1.0), y1=BG_H):
    ctx.rectangle(0, 0, BG_W, BG_H)
    ctx.set_source(kit.vgrad(0, y1, [(0, top), (1, bottom)]))
    ctx.fill()


def sun(ctx, cx, cy, r):
    g = cairo.RadialGradient(cx, cy, r * 0.6, cx, cy, r * 2.6)
    g.add_color_stop_rgba(0, 1, 0.95, 0.6, 0.55)
    g.add_color_stop_rgba(1, 1, 0.95, 0.6, 0)
    ctx.set_source(g)
    kit.circle(ctx, cx, cy, r * 2.6)
    ctx.fill()
    for i in range(12):
        a = i * math.pi / 6
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(a)
        kit.rounded_rect(ctx, r * 1.15, -r * 0.12, r * 0.5, r * 0.24, r * 0.12)
        ctx.set_source_rgba(1.0, 0.80, 0.20, 0.9)
        ctx.fill()
        ctx.restore()
    kit.circle(ctx, cx, cy, r)
    ctx.set_source(kit.vgrad(cy - r, cy + r, [(0, (1.0, 0.93, 0.40)), (1, (1.0, 0.72, 0.10))]))
    ctx.fill()


def hill(ctx, y, amp, waves, colour, phase=0.0, light=1.18):
    """A rolling hill filling everything below a wavy line at row y."""
    ctx.new_path()
    ctx.move_to(0, BG_H)
    steps = 96
    for i in range(steps + 1):
        x = BG_W * i / steps
        yy = y - amp * math.sin(phase + waves * math.pi * i / steps) \
            - amp * 0.35 * math.sin(phase * 1.7 + waves * 2.3 * math.pi * i / steps)
        ctx.line_to(x, yy)
    ctx.line_to(BG_W, BG_H)
    ctx.close_path()
    ctx.set_source(kit.vgrad(y - amp * 1.4, y + 260, [(0, kit.shade(colour, light)), (1, colour)]))
    ctx.fill()


def pebbles(ctx, r, area, count, size=(10, 22), palette=None):
    """Scattered round, glossy pebbles: the game's signature decoration."""
    palette = palette or [kit.RED, kit.ORANGE, kit.YELLOW, kit.TEAL, kit.BLUE,
                          kit.PURPLE, kit.PINK]
    x0, y0, x1, y1 = area
    for _ in range(count):
        x = r.uniform(x0, x1)
        y = r.uniform(y0, y1)
        s = r.uniform(*size)
        c = kit.shade(r.choice(palette), 1.25)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(r.uniform(-0.5, 0.5))
        ctx.scale(s * 1.3, s)
        kit.circle(ctx, 0, 0.25, 1)
        ctx.set_source_rgba(0.1, 0.1, 0.2, 0.18)
        ctx.fill()
        kit.circle(ctx, 0, 0, 1)
        ctx.set_source_rgb(*c)
        ctx.fill()
        ctx.restore()
        kit.gloss(ctx, x - s * 0.2, y - s * 0.4, s * 0.6, s * 0.3, 0.5)


def flowers(ctx, r, area, count, palette=None):
    palette = palette or [(1, 1, 1), (1.0, 0.85, 0.3), (1.0, 0.6, 0.8), (0.8, 0.7, 1.0)]
    x0, y0, x1, y1 = area
    for _ in range(count):
        x, y = r.uniform(x0, x1), r.uniform(y0, y1)
        s = r.uniform(5, 9)
        c = r.choice(palette)
        for k in range(5):
            a = k * 2 * math.pi / 5
            kit.circle(ctx, x + math.cos(a) * s, y + math.sin(a) * s, s * 0.7)
        ctx.set_source_rgb(*c)
        ctx.fill()
        kit.circle(ctx, x, y, s * 0.55)
        ctx.set_source_rgb(1.0, 0.75, 0.15)
        ctx.fill()


def clouds(ctx, r, count, band=(40, 300), size=(40, 80), alpha=0.95):
    for i in range(count):
        x = (i + r.uniform(0.1, 0.9)) * BG_W / count
        kit.cloud(ctx, x, r.uniform(*band), r.uniform(*size), alpha)


def bunting(ctx, y, sag, colours, flag=38):
    """A string of little flags hung across the top of a room."""
    ctx.new_path()
    n = int(BG_W / (flag * 1.25)) + 2
    pts = []
    for i in range(n):
        x = i * BG_W / (n - 1)
        t = (x % (BG_W / 3)) / (BG_W / 3)
        pts.append((x, y + sag * math.sin(math.pi * t)))
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.set_line_width(3)
    ctx.stroke()
    for i, (x, yy) in enumerate(pts[:-1]):
        ctx.move_to(x + 4, yy)
        ctx.line_to(x + flag - 4, yy + 1)
        ctx.line_to(x + flag / 2, yy + flag * 1.05)
        ctx.close_path()
        ctx.set_source_rgb(*colours[i % len(colours)])
        ctx.fill()


def polka(ctx, r, colour, spacing=70, rad=9, area=(0, 0, BG_W, BG_H)):
    x0, y0, x1, y1 = area
    j = 0
    y = y0 + spacing / 2
    while y < y1:
        x = x0 + (spacing / 2 if j % 2 else 0)
        while x < x1:
            kit.circle(ctx, x, y, rad)
            x += spacing
        y += spacing * 0.8
        j += 1
    ctx.set_source_rgba(*colour)
    ctx.fill()
