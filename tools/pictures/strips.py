"""Levels 3 to 6: two target strips with a forbidden band between (or, in level
6, above) them, and the panel on the right.

The band is judged on its visible pixels, so it is opaque only between its two
wavy edges and clear everywhere else. Each target strip is judged on its box
only: its inner edge reaches into the band, so a picture that is accepted by
the box of the wrong side is always over the band and refused first.
"""
import math

import cairo

import field
import kit
import scenery as sc

PANEL_ITEM = 88
DRAG_ITEM = 86
PANEL_W, PANEL_H = 132, 572

# Per level: the rows (y up) between which the band is visible, and where each
# target strip's edge towards the band lies; the far edges follow from the
# strips' positions in the content file.
LOOK = {
    3: {"band": (226, 328), "inner": (274, 250), "panel": (0.36, 0.66, 0.98)},
    4: {"band": (340, 420), "inner": (380, 346), "panel": (0.55, 0.38, 0.22)},
    5: {"band": (348, 440), "inner": (384, 428), "panel": (0.35, 0.60, 0.92)},
    6: {"band": (578, 800), "inner": (596, 345), "panel": (0.58, 0.40, 0.26)},
}


def wave_path(p, y_of_x, down_to):
    """Closed path between a wavy edge y_of_x and the straight row down_to."""
    ctx = p.ctx
    ctx.new_path()
    x0, x1 = p.left - 2, p.left + p.w + 2
    ctx.move_to(p.X(x0), p.Y(down_to))
    steps = 160
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        ctx.line_to(p.X(x), p.Y(y_of_x(x)))
    ctx.line_to(p.X(x1), p.Y(down_to))
    ctx.close_path()


def waves(base, amp, period, phase=0.0):
    return lambda x: base + amp * math.sin(2 * math.pi * x / period + phase)


def fill_grad(p, y_top, y_bottom, stops):
    p.ctx.set_source(kit.vgrad(p.Y(y_top), p.Y(y_bottom), stops))
    p.ctx.fill()


def sky_fill(p, top=(0.36, 0.68, 1.0), bottom=(0.80, 0.93, 1.0)):
    p.ctx.rectangle(0, 0, p.w, p.h)
    fill_grad(p, p.top, p.bottom, [(0, top), (1, bottom)])


def clouds(p, r, count, band, size):
    for i in range(count):
        x = p.left + (i + r.uniform(0.15, 0.85)) * p.w / count
        kit.cloud(p.ctx, p.X(x), p.Y(r.uniform(*band)), r.uniform(*size), 0.95)


def tufts(p, r, y, count, colour, height=(10, 18)):
    """Little grass blades standing on the row y."""
    ctx = p.ctx
    for _ in range(count):
        x = p.X(r.uniform(p.left, p.left + p.w))
        hgt = r.uniform(*height)
        ctx.move_to(x - 6, p.Y(y))
        ctx.curve_to(x - 3, p.Y(y + hgt * 0.5), x - 1, p.Y(y + hgt), x, p.Y(y + hgt))
        ctx.curve_to(x + 1, p.Y(y + hgt * 0.6), x + 3, p.Y(y + 2), x + 6, p.Y(y))
        ctx.close_path()
    ctx.set_source_rgb(*colour)
    ctx.fill()


def dots(p, r, area, count, rad, colour):
    x0, y0, x1, y1 = area
    for _ in range(count):
        kit.circle(p.ctx, p.X(r.uniform(x0, x1)), p.Y(r.uniform(y0, y1)), r.uniform(*rad))
    p.ctx.set_source_rgba(*colour)
    p.ctx.fill()


def little_flowers(p, r, area, count):
    x0, y0, x1, y1 = area
    sc.flowers(p.ctx, r, (p.X(x0), p.Y(y1), p.X(x1), p.Y(y0)), count)


# ------------------------------------------------------------------ level 3

def l3_sky(p, r):
    sky_fill(p)
    sc.sun(p.ctx, p.X(812), p.Y(566), 34)
    clouds(p, r, 6, (380, 700), (34, 56))


def l3_water(p, r):
    ctx = p.ctx
    ctx.rectangle(0, 0, p.w, p.h)
    fill_grad(p, p.top, p.bottom, [(0, (0.20, 0.66, 0.96)), (0.6, (0.10, 0.44, 0.84)),
                                   (1, (0.06, 0.30, 0.68))])
    for k, (y, a) in enumerate(((214, 0.45), (150, 0.30), (80, 0.22), (10, 0.16))):
        wave_path(p, waves(y, 5, 110, k * 1.3), y - 3)
        ctx.set_source_rgba(1, 1, 1, a)
        ctx.set_line_width(4)
        ctx.stroke()
    # sandy floor and seaweed, seen at the bottom of the screen
    wave_path(p, waves(-40, 12, 360, 0.4), p.bottom)
    fill_grad(p, -30, p.bottom, [(0, (0.98, 0.86, 0.55)), (1, (0.90, 0.70, 0.40))])
    for x in (-120, 90, 260, 520, 700, 940, 1180):
        h = r.uniform(120, 170)
        for k, side in enumerate((-1, 1, -1)):
            bx = x + (k - 1) * 14
            ctx.move_to(p.X(bx), p.Y(-60))
            ctx.curve_to(p.X(bx + side * 26), p.Y(-60 + h * 0.35), p.X(bx - side * 22),
                         p.Y(-60 + h * 0.65), p.X(bx + side * 8), p.Y(-60 + h * (0.8 + 0.1 * k)))
            ctx.set_source_rgb(*((0.20, 0.70, 0.42) if k != 1 else (0.14, 0.56, 0.36)))
            ctx.set_line_width(11)
            ctx.stroke()
    for _ in range(26):
        x, y, rad = r.uniform(p.left, p.left + p.w), r.uniform(-20, 200), r.uniform(3, 8)
        kit.circle(ctx, p.X(x), p.Y(y), rad)
        ctx.set_source_rgba(1, 1, 1, 0.35)
        ctx.set_line_width(2)
        ctx.stroke()


def band_between(p, lower, upper):
    """Closed path between two wavy edges, each a function of x (y up)."""
    ctx = p.ctx
    ctx.new_path()
    x0, x1 = p.left - 2, p.left + p.w + 2
    steps = 160
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        ctx.line_to(p.X(x), p.Y(lower(x)))
    for i in range(steps + 1):
        x = x1 - (x1 - x0) * i / steps
        ctx.line_to(p.X(x), p.Y(upper(x)))
    ctx.close_path()


def l3_land(p, r):
    ctx = p.ctx
    lo, hi = LOOK[3]["band"]
    top = lambda x: hi - 12 + 10 * math.sin(x / 83.0) + 4 * math.sin(x / 23.0 + 1)
    # a sandy shore along the water, then the grassy land over it
    band_between(p, lambda x: lo + 3 + 3 * math.sin(x / 41.0), lambda x: lo + 36 + 4 * math.sin(x / 57.0))
    fill_grad(p, lo + 40, lo, [(0, (1.0, 0.90, 0.62)), (1, (0.96, 0.78, 0.46))])
    dots(p, r, (p.left, lo + 10, p.left + p.w, lo + 28), 60, (2, 4), (1, 1, 1, 0.6))
    wave_path(p, top, lo + 30)
    fill_grad(p, hi, lo + 30, [(0, (0.52, 0.84, 0.32)), (1, (0.28, 0.62, 0.20))])
    wave_path(p, lambda x: top(x) - 6, lo + 30)
    ctx.set_source_rgba(0.20, 0.45, 0.12, 0.18)
    ctx.fill()
    little_flowers(p, r, (p.left + 10, lo + 44, p.left + p.w - 10, hi - 30), 46)


# ------------------------------------------------------------------ level 4

def l4_bg(p, r):
    sky_fill(p, (0.42, 0.74, 1.0), (0.86, 0.95, 1.0))
    sc.sun(p.ctx, p.X(860), p.Y(700), 40)
    clouds(p, r, 5, (600, 740), (30, 46))


def tree_crown(ctx, cx, cy, rad, colour):
    puffs = [(0, 0, 1.0), (-0.72, 0.18, 0.70), (0.72, 0.18, 0.70), (-0.38, -0.48, 0.66),
             (0.40, -0.46, 0.66), (0, -0.62, 0.6)]
    for dark, dy in ((0.70, 0.10), (1.0, 0.0)):
        ctx.new_path()
        for px, py, pr in puffs:
            kit.circle(ctx, cx + px * rad, cy + (py + dy) * rad, pr * rad)
        ctx.set_source_rgb(*kit.shade(colour, dark))
        ctx.fill()
    kit.gloss(ctx, cx - rad * 0.2, cy - rad * 0.55, rad * 0.5, rad * 0.25, 0.30)


def l4_trees(p, r):
    ctx = p.ctx
    xs = [p.left + 40 + i * 190 + r.uniform(-20, 20) for i in range(9)]
    for x in xs:
        kit.rounded_rect(ctx, p.X(x) - 16, p.Y(560), 32, 560 - p.bottom + 4, 10)
        ctx.set_source(kit.vgrad(0, p.h, [(0, (0.58, 0.38, 0.20)), (1, (0.45, 0.28, 0.14))]))
        ctx.fill()
    greens = [(0.26, 0.66, 0.22), (0.36, 0.74, 0.26), (0.22, 0.58, 0.24)]
    for i, x in enumerate(xs):
        tree_crown(ctx, p.X(x), p.Y(r.uniform(522, 534)), r.uniform(80, 88), greens[i % 3])
    for i, x in enumerate(xs[:-1]):
        tree_crown(ctx, p.X(x + 95), p.Y(r.uniform(452, 466)), r.uniform(60, 68),
                   greens[(i + 1) % 3])
    dots(p, r, (p.left, 430, p.left + p.w, 630), 90, (3, 6), (0.70, 0.95, 0.45, 0.45))


def l4_ground(p, r):
    ctx = p.ctx
    ctx.rectangle(0, 0, p.w, p.h)
    fill_grad(p, p.top, p.bottom, [(0, (0.55, 0.86, 0.34)), (0.5, (0.40, 0.76, 0.26)),
                                   (1, (0.30, 0.62, 0.20))])
    for y in (300, 230, 150, 60):
        wave_path(p, waves(y, 6, 300 + y, y / 40.0), y - 26)
        ctx.set_source_rgba(1, 1, 1, 0.07)
        ctx.fill()
    tufts(p, r, 250, 40, (0.62, 0.90, 0.40))
    tufts(p, r, 120, 40, (0.62, 0.90, 0.40))
    tufts(p, r, 10, 40, (0.62, 0.90, 0.40))
    little_flowers(p, r, (p.left, -40, p.left + p.w, 320), 40)
    sc.pebbles(ctx, r, (p.X(p.left), p.Y(200), p.X(p.left + p.w), p.Y(-60)), 14,
               size=(6, 11), palette=[(0.80, 0.80, 0.86), (0.85, 0.76, 0.62)])


def l4_fence(p, r):
    ctx = p.ctx
    lo, hi = LOOK[4]["band"]
    wood, dark = (0.93, 0.78, 0.56), (0.62, 0.44, 0.26)
    for y in (lo + 22, hi - 30):
        ctx.rectangle(0, p.Y(y + 12), p.w, 24)
        fill_grad(p, y + 12, y - 12, [(0, kit.shade(wood, 0.92)), (1, kit.shade(wood, 0.78))])
    x = p.left - 10
    while x < p.left + p.w + 10:
        w = 34
        ctx.new_path()
        ctx.move_to(p.X(x + 2), p.Y(lo + 6))
        ctx.line_to(p.X(x + 2), p.Y(hi - 14))
        ctx.line_to(p.X(x + w / 2), p.Y(hi - 1))
        ctx.line_to(p.X(x + w - 2), p.Y(hi - 14))
        ctx.line_to(p.X(x + w - 2), p.Y(lo + 6))
        ctx.close_path()
        ctx.set_source(kit.vgrad(p.Y(hi), p.Y(lo), [(0, kit.shade(wood, 1.12)), (1, wood)]))
        ctx.fill_preserve()
        ctx.set_source_rgb(*dark)
        ctx.set_line_width(3)
        ctx.stroke()
        kit.circle(ctx, p.X(x + w / 2), p.Y(hi - 24), 2.6)
        kit.circle(ctx, p.X(x + w / 2), p.Y(lo + 28), 2.6)
        ctx.set_source_rgb(*dark)
        ctx.fill()
        x += w - 1
    # grass growing at the foot of the fence
    wave_path(p, lambda x: lo + 12 + 5 * math.sin(x / 9.0) + 3 * math.sin(x / 31.0), lo)
    ctx.set_source_rgb(0.40, 0.74, 0.26)
    ctx.fill()


# ------------------------------------------------------------------ level 5

def l5_bg(p, r):
    sky_fill(p, (0.50, 0.76, 1.0), (0.88, 0.95, 1.0))
    clouds(p, r, 5, (640, 760), (30, 44))


def l5_snow(p, r):
    ctx = p.ctx
    far = lambda x: p.top - 30 + 22 * math.sin(x / 150.0 + 0.5) + 8 * math.sin(x / 47.0)
    wave_path(p, far, p.bottom)
    fill_grad(p, p.top, p.bottom, [(0, (0.86, 0.92, 1.0)), (1, (0.72, 0.82, 0.98))])
    for x in (-60, 170, 430, 700, 900, 1230):
        s = r.uniform(0.8, 1.0)
        base = p.top - 140
        for k in range(3):
            w, t = 40 * s * (1 - k * 0.22), base + 26 * s * k
            ctx.move_to(p.X(x - w), p.Y(t))
            ctx.line_to(p.X(x), p.Y(t + 50 * s))
            ctx.line_to(p.X(x + w), p.Y(t))
            ctx.close_path()
            ctx.set_source_rgb(0.16, 0.50, 0.40)
            ctx.fill()
            ctx.move_to(p.X(x - w * 0.45), p.Y(t + 50 * s * 0.55))
            ctx.line_to(p.X(x), p.Y(t + 50 * s))
            ctx.line_to(p.X(x + w * 0.45), p.Y(t + 50 * s * 0.55))
            ctx.close_path()
            ctx.set_source_rgb(1, 1, 1)
            ctx.fill()
    near = lambda x: p.top - 110 + 26 * math.sin(x / 120.0 + 2.0) + 10 * math.sin(x / 40.0)
    wave_path(p, near, p.bottom)
    fill_grad(p, p.top - 80, p.bottom, [(0, (1, 1, 1)), (1, (0.86, 0.92, 1.0))])
    for y, a in ((p.bottom + 60, 0.5), (p.bottom + 20, 0.6)):
        wave_path(p, waves(y, 12, 260, y), p.bottom)
        ctx.set_source_rgba(0.72, 0.82, 0.98, a)
        ctx.fill()
    for _ in range(60):
        x, y = r.uniform(p.left, p.left + p.w), r.uniform(p.bottom + 10, p.top - 10)
        kit.sparkle_path(ctx, p.X(x), p.Y(y), r.uniform(3, 6), 0.3)
    ctx.set_source_rgba(1, 1, 1, 0.9)
    ctx.fill()


def l5_road(p, r):
    ctx = p.ctx
    lo, hi = LOOK[5]["band"]
    kit.rounded_rect(ctx, -10, p.Y(hi), p.w + 20, hi - lo, 6)
    ctx.set_source_rgb(0.86, 0.86, 0.92)
    ctx.fill()
    ctx.rectangle(-10, p.Y(hi - 8), p.w + 20, hi - lo - 16)
    fill_grad(p, hi - 8, lo + 8, [(0, (0.42, 0.44, 0.54)), (1, (0.34, 0.36, 0.46))])
    x = p.left + 10
    while x < p.left + p.w:
        kit.rounded_rect(ctx, p.X(x), p.Y((lo + hi) / 2 + 4), 54, 8, 4)
        x += 96
    ctx.set_source_rgb(1.0, 0.92, 0.55)
    ctx.fill()
    for y in (hi - 4, lo + 4):
        x = p.left
        while x < p.left + p.w:
            ctx.rectangle(p.X(x), p.Y(y + 4), 24, 8)
            x += 48
        ctx.set_source_rgb(0.95, 0.36, 0.32)
        ctx.fill()


def l5_beach(p, r):
    ctx = p.ctx
    sand_top = LOOK[5]["band"][0] + 4
    edge = lambda x: sand_top - 3 + 3 * math.sin(x / 70.0)
    wave_path(p, edge, p.bottom)
    fill_grad(p, sand_top, p.bottom, [(0, (1.0, 0.88, 0.52)), (0.5, (0.99, 0.80, 0.42)),
                                      (1, (0.96, 0.70, 0.34))])
    dots(p, r, (p.left, 40, p.left + p.w, sand_top - 10), 140, (1.5, 3), (0.85, 0.60, 0.28, 0.5))
    # the sea along the bottom of the screen
    wave_path(p, waves(34, 8, 180), p.bottom)
    fill_grad(p, 42, p.bottom, [(0, (0.20, 0.80, 0.90)), (1, (0.08, 0.55, 0.85))])
    wave_path(p, waves(34, 8, 180), 24)
    ctx.set_source_rgba(1, 1, 1, 0.8)
    ctx.fill()
    sc.sun(ctx, p.X(60), p.Y(270), 30)
    for _ in range(9):
        x, y = r.uniform(p.left + 150, p.left + p.w), r.uniform(70, 300)
        kit.star_path(ctx, p.X(x), p.Y(y), 9, 4.2, rot=r.uniform(0, 1))
        ctx.set_source_rgb(1.0, 0.55, 0.40)
        ctx.fill()
    for _ in range(9):
        x, y = r.uniform(p.left, p.left + p.w), r.uniform(70, 300)
        ctx.save()
        ctx.translate(p.X(x), p.Y(y))
        ctx.scale(8, 6)
        kit.circle(ctx, 0, 0, 1)
        ctx.restore()
        ctx.set_source_rgb(1.0, 0.95, 0.90)
        ctx.fill()


# ------------------------------------------------------------------ level 6

def l6_bg(p, r):
    sky_fill(p)


def l6_sky(p, r):
    ctx = p.ctx
    lo = LOOK[6]["band"][0]
    bottom = lambda x: lo + 14 + 12 * abs(math.sin(x / 46.0))
    wave_path(p, lambda x: p.top, lo)
    ctx.new_path()
    x0, x1 = p.left - 2, p.left + p.w + 2
    ctx.move_to(p.X(x0), p.Y(p.top))
    ctx.line_to(p.X(x1), p.Y(p.top))
    for i in range(161):
        x = x1 - (x1 - x0) * i / 160
        ctx.line_to(p.X(x), p.Y(bottom(x)))
    ctx.close_path()
    fill_grad(p, p.top, lo, [(0, (0.34, 0.64, 1.0)), (1, (0.62, 0.84, 1.0))])
    # a row of clouds makes the lower edge of the sky
    x = p.left - 20
    while x < p.left + p.w + 40:
        kit.cloud(ctx, p.X(x), p.Y(lo + 30 + r.uniform(0, 10)), r.uniform(26, 32))
        x += r.uniform(70, 90)
    sc.sun(ctx, p.X(800), p.Y(664), 24)
    clouds(p, r, 4, (650, 760), (24, 34))


def l6_garden(p, r):
    ctx = p.ctx
    ground = LOOK[6]["inner"][1]
    ctx.rectangle(0, 0, p.w, p.h)
    fill_grad(p, p.top, ground, [(0, (0.72, 0.90, 1.0)), (1, (0.86, 0.96, 1.0))])
    hill = lambda x: ground + 150 + 26 * math.sin(x / 170.0 + 1) + 10 * math.sin(x / 53.0)
    wave_path(p, hill, p.bottom)
    fill_grad(p, ground + 180, ground, [(0, (0.62, 0.88, 0.40)), (1, (0.40, 0.76, 0.28))])
    lawn = lambda x: ground + 80 + 8 * math.sin(x / 90.0)
    wave_path(p, lawn, p.bottom)
    fill_grad(p, ground + 90, ground, [(0, (0.48, 0.82, 0.30)), (1, (0.34, 0.68, 0.22))])
    little_flowers(p, r, (p.left, ground + 20, p.left + p.w, ground + 70), 40)
    tufts(p, r, ground + 96, 30, (0.52, 0.84, 0.32))


def l6_soil(p, r):
    ctx = p.ctx
    top = p.top
    wave_path(p, lambda x: top - 14 + 3 * math.sin(x / 33.0), p.bottom)
    fill_grad(p, top, p.bottom, [(0, (0.62, 0.42, 0.26)), (0.5, (0.50, 0.32, 0.19)),
                                 (1, (0.38, 0.24, 0.14))])
    for y in (200, 90, -30):
        wave_path(p, waves(y, 10, 240, y), y - 40)
        ctx.set_source_rgba(0.30, 0.18, 0.10, 0.25)
        ctx.fill()
    sc.pebbles(ctx, r, (p.X(p.left), p.Y(top - 40), p.X(p.left + p.w), p.Y(-60)), 30,
               size=(6, 12), palette=[(0.75, 0.62, 0.50), (0.70, 0.70, 0.75), (0.85, 0.70, 0.55)])
    for _ in range(8):
        x = r.uniform(p.left, p.left + p.w)
        ctx.move_to(p.X(x), p.Y(top - 14))
        ctx.curve_to(p.X(x + 14), p.Y(top - 50), p.X(x - 16), p.Y(top - 70), p.X(x + 6),
                     p.Y(top - 100))
        ctx.set_source_rgba(0.82, 0.68, 0.48, 0.8)
        ctx.set_line_width(3)
        ctx.stroke()
    # the grass edge of the ground
    ctx.rectangle(0, 0, p.w, 16)
    ctx.set_source(kit.vgrad(0, 16, [(0, (0.46, 0.80, 0.28)), (1, (0.32, 0.64, 0.20))]))
    ctx.fill()
    wave_path(p, lambda x: top - 14 - 4 * abs(math.sin(x / 7.0)), top - 22)
    ctx.set_source_rgb(0.32, 0.64, 0.20)
    ctx.fill()


DRAW = {
    3: {"bg": l3_sky, "forbidden": l3_land, "strip_1": l3_sky, "strip_2": l3_water},
    4: {"bg": l4_bg, "forbidden": l4_fence, "strip_1": l4_trees, "strip_2": l4_ground},
    5: {"bg": l5_bg, "forbidden": l5_road, "strip_1": l5_snow, "strip_2": l5_beach},
    6: {"bg": l6_bg, "forbidden": l6_sky, "strip_1": l6_garden, "strip_2": l6_soil},
}


# -------------------------------------------------------------------- pieces

def band_piece(n, pos):
    lo, hi = LOOK[n]["band"]
    h = 2 * max(pos[1] - lo, hi - pos[1]) + 8
    return field.Piece(pos, field.covering_width(pos[0]), h)


def strip_piece(n, pos, band_pos, k):
    """Target strip k (1 or 2): from its edge towards the band to the far edge."""
    inner = LOOK[n]["inner"][k - 1]
    h = 2 * abs(pos[1] - inner)
    below = pos[1] < band_pos[1]
    if (inner > pos[1]) != below:
        raise kit.PictureError("level %d: strip %d's edge towards the band is on the wrong side"
                               % (n, k))
    return field.Piece(pos, 1536, h)


def drawn(n, name, piece):
    def draw():
        p = piece()
        DRAW[n][name](p, kit.rng("Level_%d_%s" % (n, name)))
        return p.surf
    return draw


def panel(n, doc):
    px, py = doc["panel"]["pos"]
    colour = LOOK[n]["panel"]
    surf, ctx = field.tray(PANEL_W, PANEL_H, colour)
    for sx, sy in doc["panel"]["slots"]:
        cx, cy = PANEL_W / 2 + sx - px, PANEL_H / 2 - (sy - py)
        kit.circle(ctx, cx, cy + 2, 47)
        ctx.set_source_rgba(*kit.shade(colour, 0.5), 0.45)
        ctx.fill()
        kit.circle(ctx, cx, cy, 46)
        ctx.set_source(kit.vgrad(cy - 46, cy + 46, [(0, kit.shade(colour, 1.75)),
                                                    (1, kit.shade(colour, 1.92))]))
        ctx.fill()
    return kit.surf_with_shadow(surf, blur=4, offset=(0, 4), opacity=0.35)


def level_pictures(content, n):
    doc, items, named = field.level(content, n, ("forbidden", "strip_1", "strip_2"))
    band_pos = named["forbidden"]["pos"]
    pieces = {
        "forbidden": lambda: band_piece(n, band_pos),
        "strip_1": lambda: strip_piece(n, named["strip_1"]["pos"], band_pos, 1),
        "strip_2": lambda: strip_piece(n, named["strip_2"]["pos"], band_pos, 2),
        "bg": lambda: field.Piece((568, 320), sc.BG_W, sc.BG_H),
    }
    out = {named[k]["file"]: drawn(n, k, pieces[k]) for k in ("forbidden", "strip_1", "strip_2")}
    out[doc["background"]["file"]] = drawn(n, "bg", pieces["bg"])
    out[doc["panel"]["file"]] = lambda: panel(n, doc)
    out.update(field.item_pictures(doc, items, PANEL_ITEM, DRAG_ITEM))
    return out


def pictures(content):
    return field.every_level(content, LOOK, level_pictures)
