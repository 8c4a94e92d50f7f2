"""Pictures of the screens around the levels: loading, main menu, more-apps
icons, level select with its cards, and the rate popup."""
import math

import cairo

import ideas
import kit
import scenery as sc

TITLE_COLOURS = [kit.RED, kit.ORANGE, kit.YELLOW, kit.GREEN, kit.TEAL, kit.BLUE,
                 kit.PURPLE, kit.PINK, kit.ORANGE, kit.GREEN]

CARD = (232, 184)       # level cards sit 261 apart and 201 apart
BAR_BACK = (584, 64)
BAR_INNER = 10          # the fill covers the back minus this border
FRAME = (150, 166)      # more-apps frame; its icon sits at (0.5 w, 0.6 h)
FRAME_WINDOW = 102
APP_ICON = 112
RP_PANEL = (583, 400)


# ------------------------------------------------------------------ title

def title(w, h, size, word="Pebblewick", pebbles=False, name="title"):
    surf, ctx = kit.new(w, h)
    ctx.select_font_face(kit.TITLE_FAMILY, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)
    adv = [ctx.text_extents(ch).x_advance * 0.96 for ch in word]
    total = sum(adv)
    room = w - size * 0.55          # the outlines and the tilt need a margin
    if total > room:
        size = size * room / total * 0.98
        ctx.set_font_size(size)
        adv = [ctx.text_extents(ch).x_advance * 0.96 for ch in word]
        total = sum(adv)
    ext = ctx.text_extents(word)
    x = (w - total) / 2
    baseline = h * 0.5 - (ext.y_bearing + ext.height / 2) - (h * 0.04 if pebbles else 0)
    glyphs = []
    for i, ch in enumerate(word):
        bob = math.sin(i * 1.3) * size * 0.05
        rot = math.radians(5 if i % 2 else -4)
        glyphs.append((ch, x, baseline + bob, rot, TITLE_COLOURS[i % len(TITLE_COLOURS)]))
        x += adv[i]

    def glyph_path(ch, gx, gy, rot):
        e = ctx.text_extents(ch)
        ctx.save()
        ctx.translate(gx + e.x_advance / 2, gy - size * 0.35)
        ctx.rotate(rot)
        ctx.move_to(-e.x_advance / 2, size * 0.35)
        ctx.text_path(ch)
        ctx.restore()

    r = kit.rng(name)
    if pebbles:
        # a row of pebbles the letters stand on
        py = baseline + size * 0.16
        px = (w - total) / 2 - size * 0.1
        while px < (w + total) / 2 + size * 0.1:
            s = r.uniform(size * 0.08, size * 0.13)
            c = r.choice(TITLE_COLOURS)
            ctx.save()
            ctx.translate(px, py + r.uniform(-2, 4))
            ctx.scale(s * 1.35, s)
            kit.circle(ctx, 0, 0, 1)
            ctx.restore()
            ctx.set_source_rgb(*kit.shade(c, 1.2))
            ctx.fill_preserve()
            ctx.set_source_rgb(1, 1, 1)
            ctx.set_line_width(3)
            ctx.stroke()
            px += s * 2.4
    # dark outer edge, then the white sticker edge, then each letter
    for width, col in ((size * 0.30, kit.INK), (size * 0.20, kit.WHITE)):
        ctx.new_path()
        for ch, gx, gy, rot, c in glyphs:
            glyph_path(ch, gx, gy, rot)
        ctx.set_line_width(width)
        ctx.set_source_rgb(*col)
        ctx.stroke()
    for ch, gx, gy, rot, c in glyphs:
        ctx.new_path()
        glyph_path(ch, gx, gy, rot)
        path = ctx.copy_path()
        ctx.set_source(kit.vgrad(gy - size * 0.75, gy, [(0, kit.shade(c, 1.35)), (1, c)]))
        ctx.set_line_width(size * 0.06)
        ctx.stroke_preserve()
        ctx.fill()
        # glossy upper half
        ctx.save()
        ctx.new_path()
        ctx.append_path(path)
        ctx.set_line_width(size * 0.06)
        ctx.stroke_preserve()
        ctx.clip()
        ctx.rectangle(0, gy - size * 0.9, w, size * 0.42)
        ctx.set_source_rgba(1, 1, 1, 0.28)
        ctx.fill()
        ctx.restore()
    # a few twinkles around the word
    for tx, ty, tr in ((0.04, 0.22, 0.09), (0.96, 0.20, 0.08), (0.93, 0.82, 0.05)):
        kit.sparkle_path(ctx, w * tx, h * ty, size * tr, 0.2)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill_preserve()
        ctx.set_source_rgb(*kit.YELLOW)
        ctx.set_line_width(2)
        ctx.stroke()
    return kit.surf_with_shadow(surf, blur=5, offset=(0, 6), opacity=0.35)


# ------------------------------------------------------------ backgrounds

def loading_bg():
    r = kit.rng("Loading_BG")
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    sc.sky(ctx, (0.40, 0.72, 1.0), (0.85, 0.95, 1.0), sc.fy(120))
    # soft sunburst behind the title
    cx, cy = sc.fx(568), sc.fy(470)
    for i in range(16):
        a0 = i * math.pi / 8
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, 1400, a0, a0 + math.pi / 16)
        ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.fill()
    sc.clouds(ctx, r, 7, band=(sc.fy(600), sc.fy(420)), size=(34, 60), alpha=0.9)
    sc.hill(ctx, sc.fy(150), 26, 3.0, (0.52, 0.80, 0.40), 0.4)
    sc.hill(ctx, sc.fy(95), 20, 4.2, (0.36, 0.70, 0.28), 1.9)
    sc.flowers(ctx, r, (0, sc.fy(70), sc.BG_W, sc.BG_H - 20), 40)
    sc.pebbles(ctx, r, (0, sc.fy(40), sc.BG_W, sc.BG_H - 10), 26)
    return surf


def menu_bg():
    r = kit.rng("MS_Bg")
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    sc.sky(ctx, (0.38, 0.70, 1.0), (0.82, 0.94, 1.0), sc.fy(250))
    sc.sun(ctx, sc.fx(1010), sc.fy(560), 48)
    sc.clouds(ctx, r, 6, band=(sc.fy(620), sc.fy(430)), size=(36, 62))
    sc.hill(ctx, sc.fy(330), 40, 2.2, (0.60, 0.84, 0.45), 0.8, light=1.15)
    sc.hill(ctx, sc.fy(250), 30, 3.0, (0.45, 0.77, 0.33), 2.5)
    # trees on the far hills
    for tx, ty, s in ((60, 350, 1.0), (140, 335, 0.8), (770, 315, 0.9), (1200, 330, 1.1),
                      (-120, 320, 0.9)):
        _tree(ctx, sc.fx(tx), sc.fy(ty), 48 * s)
    sc.hill(ctx, sc.fy(150), 18, 2.6, (0.34, 0.68, 0.25), 4.1)
    # a winding path of pebbles to the play button
    ctx.new_path()
    ctx.move_to(sc.fx(520), sc.BG_H)
    ctx.curve_to(sc.fx(560), sc.fy(120), sc.fx(660), sc.fy(160), sc.fx(620), sc.fy(210))
    ctx.curve_to(sc.fx(660), sc.fy(160), sc.fx(760), sc.fy(80), sc.fx(700), sc.BG_H)
    ctx.close_path()
    ctx.set_source_rgba(1.0, 0.90, 0.70, 0.85)
    ctx.fill()
    sc.flowers(ctx, r, (0, sc.fy(230), sc.BG_W, sc.BG_H - 20), 70)
    sc.pebbles(ctx, r, (0, sc.fy(60), sc.BG_W, sc.BG_H - 10), 22)
    return surf


def _tree(ctx, x, y, s):
    ctx.rectangle(x - s * 0.1, y - s * 0.2, s * 0.2, s * 0.6)
    ctx.set_source_rgb(0.55, 0.36, 0.20)
    ctx.fill()
    for dx, dy, rr in ((0, -0.7, 0.55), (-0.35, -0.4, 0.42), (0.35, -0.4, 0.42)):
        kit.circle(ctx, x + dx * s, y + dy * s, rr * s)
    ctx.set_source(kit.vgrad(y - s * 1.3, y, [(0, (0.45, 0.80, 0.30)), (1, (0.25, 0.60, 0.20))]))
    ctx.fill()


def level_bg():
    r = kit.rng("Level_Bg")
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    sc.sky(ctx, (0.62, 0.55, 0.98), (0.80, 0.70, 1.0))
    # big soft rays from the middle
    cx, cy = sc.BG_W / 2, sc.BG_H / 2
    for i in range(18):
        a0 = i * math.pi / 9
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, 1200, a0, a0 + math.pi / 18)
        ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.fill()
    for _ in range(40):
        x, y = r.uniform(0, sc.BG_W), r.uniform(0, sc.BG_H)
        kit.star_path(ctx, x, y, r.uniform(6, 14), r.uniform(3, 5), rot=r.uniform(0, 1))
        ctx.set_source_rgba(1, 1, 1, r.uniform(0.25, 0.5))
        ctx.fill()
    sc.clouds(ctx, r, 5, band=(sc.BG_H - 60, sc.BG_H - 20), size=(70, 110), alpha=0.8)
    sc.pebbles(ctx, r, (0, sc.BG_H - 70, sc.BG_W, sc.BG_H - 15), 30)
    return surf


# --------------------------------------------------------------- loading

def bar_back():
    w, h = BAR_BACK
    surf, ctx = kit.new(w, h)
    kit.rounded_rect(ctx, 1, 1, w - 2, h - 2, h / 2 - 1)
    ctx.set_source_rgb(*kit.INK)
    ctx.fill()
    kit.rounded_rect(ctx, 4, 4, w - 8, h - 8, h / 2 - 4)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    b = BAR_INNER
    kit.rounded_rect(ctx, b, b, w - 2 * b, h - 2 * b, (h - 2 * b) / 2)
    ctx.set_source(kit.vgrad(b, h - b, [(0, (0.80, 0.76, 0.92)), (1, (0.92, 0.90, 0.98))]))
    ctx.fill()
    return surf


def bar_fill():
    w, h = BAR_BACK[0] - 2 * BAR_INNER, BAR_BACK[1] - 2 * BAR_INNER
    surf, ctx = kit.new(w, h)
    kit.rounded_rect(ctx, 0, 0, w, h, h / 2)
    ctx.clip()
    g = cairo.LinearGradient(0, 0, w, 0)
    for t, c in ((0, kit.PINK), (0.33, kit.ORANGE), (0.66, kit.YELLOW), (1, kit.GREEN)):
        g.add_color_stop_rgb(t, *c)
    ctx.set_source(g)
    ctx.paint()
    # candy stripes
    for i in range(-2, int(w / 28) + 2):
        x = i * 28
        ctx.move_to(x, h)
        ctx.line_to(x + 14, h)
        ctx.line_to(x + 14 + h * 0.6, 0)
        ctx.line_to(x + h * 0.6, 0)
        ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.fill()
    ctx.rectangle(0, h * 0.12, w, h * 0.25)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill()
    ctx.rectangle(0, h * 0.78, w, h * 0.22)
    ctx.set_source_rgba(0.3, 0.1, 0.3, 0.15)
    ctx.fill()
    return surf


def ad_size():
    # A placeholder that hangs below the screen: nothing to see.
    surf, _ = kit.new(728, 100)
    return surf


# ------------------------------------------------------------- main menu

def play_button():
    def tri(c, cx, cy, s):
        kit.icon_play(c, cx + s * 0.1, cy, s * 0.95)
    return kit.round_button(196, kit.GREEN, tri)


def more_frame():
    w, h = FRAME
    surf, ctx = kit.new(w, h)
    cx, cy = w / 2, h * 0.4        # 0.6 h from the bottom edge
    fw = FRAME_WINDOW
    outer = fw + 26
    kit.rounded_rect(ctx, cx - outer / 2, cy - outer / 2, outer, outer, 30)
    ctx.set_source(kit.vgrad(cy - outer / 2, cy + outer / 2,
                             [(0, kit.shade(kit.PURPLE, 1.3)), (1, kit.PURPLE)]))
    ctx.fill()
    kit.rounded_rect(ctx, cx - outer / 2 + 5, cy - outer / 2 + 5, outer - 10, outer - 10, 26)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    # the window the icon shows through
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    kit.rounded_rect(ctx, cx - fw / 2, cy - fw / 2, fw, fw, 20)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    # a ribbon with three stars below the window
    ry = cy + outer / 2 - 8
    rw, rh = w - 14, 34
    for sx in (-1, 1):
        ctx.move_to(w / 2 + sx * rw / 2, ry + 6)
        ctx.line_to(w / 2 + sx * (rw / 2 + 6), ry + rh + 6)
        ctx.line_to(w / 2 + sx * (rw / 2 - 14), ry + rh)
        ctx.close_path()
    ctx.set_source_rgb(*kit.shade(kit.ORANGE, 0.7))
    ctx.fill()
    kit.rounded_rect(ctx, w / 2 - rw / 2, ry, rw, rh, 12)
    ctx.set_source(kit.vgrad(ry, ry + rh, [(0, kit.shade(kit.ORANGE, 1.3)), (1, kit.ORANGE)]))
    ctx.fill()
    for i in (-1, 0, 1):
        kit.star_path(ctx, w / 2 + i * 30, ry + rh / 2 + 1, 11 if i == 0 else 9, 4.6 if i == 0 else 3.8)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill()
    return kit.surf_with_shadow(surf, blur=3, offset=(0, 3), opacity=0.35)


APPS = [
    ("🚀", kit.BLUE, "stars"), ("🧩", kit.GREEN, "dots"), ("🚗", kit.RED, "stripes"),
    ("🐠", kit.TEAL, "bubbles"), ("🧁", kit.PINK, "dots"), ("🦖", kit.ORANGE, "stripes"),
    ("🎨", kit.PURPLE, "bubbles"), ("🐧", (0.30, 0.62, 0.95), "stars"), ("🥁", kit.YELLOW, "stripes"),
]


def app_icon(k):
    ch, colour, pattern = APPS[k - 1]
    s = APP_ICON
    surf, ctx = kit.new(s, s)
    kit.rounded_rect(ctx, 0, 0, s, s, 22)
    ctx.clip()
    g = cairo.RadialGradient(s * 0.5, s * 0.35, 4, s * 0.5, s * 0.5, s * 0.8)
    g.add_color_stop_rgb(0, *kit.shade(colour, 1.45))
    g.add_color_stop_rgb(1, *kit.shade(colour, 0.85))
    ctx.set_source(g)
    ctx.paint()
    ctx.set_source_rgba(1, 1, 1, 0.22)
    if pattern == "stars":
        for i in range(9):
            kit.star_path(ctx, (i * 37) % s, (i * 53) % s, 7, 3)
        ctx.fill()
    elif pattern == "dots":
        for i in range(6):
            for j in range(6):
                kit.circle(ctx, i * 22 + (j % 2) * 11, j * 22, 4)
        ctx.fill()
    elif pattern == "stripes":
        for i in range(-4, 8):
            ctx.move_to(i * 24, s)
            ctx.line_to(i * 24 + 12, s)
            ctx.line_to(i * 24 + 12 + s, 0)
            ctx.line_to(i * 24 + s, 0)
            ctx.close_path()
        ctx.fill()
    else:
        for i in range(8):
            kit.circle(ctx, (i * 41) % s, (i * 29 + 10) % s, 5 + (i % 3) * 4)
        ctx.fill()
    art = kit.sticker(kit.emoji(ch), 84, border=4)
    aw, ah = kit.size_pt(art)
    kit.paint_image(ctx, art, (s - aw) / 2, (s - ah) / 2 + 2)
    return surf


def sound_button(on):
    return kit.round_button(100, kit.BLUE if on else (0.62, 0.62, 0.72),
                            kit.icon_sound_on if on else kit.icon_sound_off)


# ---------------------------------------------------------- level select

def level_card(n, content):
    level = ideas.level_entry(content, n)
    w, h = CARD
    surf, ctx = kit.new(w, h)
    m, r = 5, 28
    cw, chh = w - 2 * m, h - 2 * m - 3
    colour = ideas.level_colour(n)
    kit.rounded_rect(ctx, m, m, cw, chh, r)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    ix, iy, iw, ih = m + 9, m + 9, cw - 18, chh - 18
    ctx.save()
    kit.rounded_rect(ctx, ix, iy, iw, ih, r - 8)
    ctx.clip()
    ctx.rectangle(ix, iy, iw, ih)
    ctx.set_source(kit.vgrad(iy, iy + ih, [(0, kit.shade(colour, 1.75)), (1, kit.shade(colour, 1.45))]))
    ctx.fill()
    ideas.scene(ctx, level, ix, iy, iw, ih)
    ctx.restore()
    kit.rounded_rect(ctx, ix, iy, iw, ih, r - 8)
    ctx.set_source_rgba(*kit.shade(colour, 0.8), 0.6)
    ctx.set_line_width(3)
    ctx.stroke()
    # level number badge in the top-left corner
    bx, by = m + 22, m + 22
    kit.circle(ctx, bx, by, 21)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.circle(ctx, bx, by, 17)
    ctx.set_source(kit.vgrad(by - 17, by + 17, [(0, kit.shade(colour, 1.3)), (1, colour)]))
    ctx.fill()
    kit.label(ctx, str(n), 20 if n < 10 else 17, bx, by, edge=kit.shade(colour, 0.5), edge_w=4)
    return kit.surf_with_shadow(surf, blur=3, offset=(0, 3), opacity=0.35)


def level_lock():
    """Same size as a card: a dim veil over the card and a padlock."""
    w, h = CARD
    surf, ctx = kit.new(w, h)
    m = 5
    kit.rounded_rect(ctx, m, m, w - 2 * m, h - 2 * m - 3, 28)
    ctx.set_source_rgba(0.16, 0.12, 0.30, 0.55)
    ctx.fill()
    lock, lctx = kit.new(120, 120)
    kit.padlock(lctx, 60, 64, 36)
    img = kit.with_shadow(kit.to_pil(lock), blur=3, offset=(0, 4), opacity=0.45)
    kit.paint_image(ctx, img, (w - 120) / 2, (h - 120) / 2 - 2)
    return surf


def page_button(direction):
    return kit.round_button(108, kit.ORANGE,
                            lambda c, x, y, s: kit.icon_arrow(c, x + direction * s * 0.05, y, s, direction))


# ------------------------------------------------------------ rate popup

RP_BACKDROP = (1900, 1100)


def rp_backdrop():
    # The popup puts it at (568, 320) from the screen's lower-left corner, not
    # at the centre of the screen, so it reaches far enough right and up for
    # the widest and the tallest screens.
    surf, ctx = kit.new(*RP_BACKDROP)
    # drawn at opacity 150 of 255, so this ends up as a dim of about 55 %
    ctx.set_source_rgba(0.05, 0.04, 0.16, 0.94)
    ctx.paint()
    return surf


def banded_card(size, card_stops, band, well, band_lift=1.3):
    """The rate popup's card: a framed card with a scalloped title band across the top and one
    soft white well (x, y from the top, w, h, alpha). The grown-ups' gate uses it too."""
    w, h = size
    surf, ctx = kit.new(w, h)
    x, y, cw, chh = 12, 10, w - 24, h - 28
    inner = kit.framed_card(ctx, x, y, cw, chh, 40, 10, 32, card_stops)
    ctx.save()
    kit.rounded_rect(ctx, *inner)
    ctx.clip()
    ctx.rectangle(0, 0, w, y + 98)
    ctx.set_source(kit.vgrad(0, y + 98, [(0, kit.shade(band, band_lift)), (1, band)]))
    ctx.fill()
    for i in range(12):
        kit.circle(ctx, 30 + i * 48, y + 98, 18)
    ctx.fill()
    ctx.restore()
    wx, wy, ww, wh, alpha = well
    kit.rounded_rect(ctx, wx, wy, ww, wh, wh / 2)
    ctx.set_source_rgba(1, 1, 1, alpha)
    ctx.fill()
    return kit.surf_with_shadow(surf, blur=6, offset=(0, 8), opacity=0.4)


def rp_panel():
    w, h = RP_PANEL
    # soft wells behind the five stars (x = 93.5 + 99 k, 0.55 h from the bottom)
    sy = h - 0.55 * h
    return banded_card(RP_PANEL, [(0, (1.0, 0.97, 0.86)), (1, (1.0, 0.90, 0.70))], kit.PURPLE,
                       (40, sy - 52, w - 80, 104, 0.75))


def rp_title():
    surf, ctx = kit.new(340, 86)
    kit.label(ctx, "Rate us!", 50, 170, 43, fill=kit.WHITE, edge=kit.shade(kit.PURPLE, 0.5),
              edge_w=10)
    return kit.surf_with_shadow(surf, blur=2, offset=(0, 3), opacity=0.3)


def close_button(size=68):
    return kit.round_button(size, kit.RED, kit.icon_close)


def rp_star(on):
    s = 92
    surf, ctx = kit.new(s, s)
    cx, cy = s / 2, s / 2 + 2
    kit.star_path(ctx, cx, cy + 3, 42, 21)
    ctx.set_source_rgba(0.3, 0.15, 0.1, 0.25)
    ctx.fill()
    kit.star_path(ctx, cx, cy, 42, 21)
    ctx.set_line_width(7)
    ctx.set_source_rgb(1, 1, 1)
    ctx.stroke_preserve()
    if on:
        ctx.set_source(kit.vgrad(cy - 42, cy + 36, [(0, (1.0, 0.92, 0.35)), (1, (1.0, 0.62, 0.05))]))
    else:
        ctx.set_source(kit.vgrad(cy - 42, cy + 36, [(0, (0.86, 0.84, 0.92)), (1, (0.72, 0.70, 0.80))]))
    ctx.fill()
    kit.star_path(ctx, cx, cy - 2, 26, 13)
    ctx.set_source_rgba(1, 1, 1, 0.35 if on else 0.3)
    ctx.fill()
    return surf


def rp_wide_button(text, colour, icon):
    w, h = 264, 84
    surf, ctx = kit.new(w, h)
    x, y, bw, bh = kit.candy_pill(ctx, 4, 4, w - 8, h - 12, colour)
    kit.icon_ink(ctx, lambda c: icon(c, x + 36, y + bh / 2, 20), colour)
    kit.label(ctx, text, 28, x + bw / 2 + 20, y + bh / 2, fill=kit.WHITE,
              edge=kit.shade(colour, 0.5), edge_w=6)
    return kit.surf_with_shadow(surf, blur=3, offset=(0, 4), opacity=0.35)


def pictures(content):
    pics = {
        "Loading_BG.png": loading_bg,
        "Loading_Title.png": lambda: title(660, 190, 118, name="Loading_Title"),
        "Loading_Progress_back.png": bar_back,
        "Loading_Progress.png": bar_fill,
        "Ad_Size.png": ad_size,
        "MS_Bg.png": menu_bg,
        "MS_Title.png": lambda: title(680, 220, 122, pebbles=True, name="MS_Title"),
        "mainscreen_Play_1.png": play_button,
        "mainscreen_Sound_On.png": lambda: sound_button(True),
        "mainscreen_Sound_Off.png": lambda: sound_button(False),
        "More_App_Icon_0.png": more_frame,
        "Level_Bg.png": level_bg,
        "Level_Lock.png": level_lock,
        "Level_Next.png": lambda: page_button(1),
        "Level_Previous.png": lambda: page_button(-1),
        "Setting_Home.png": lambda: kit.round_button(92, kit.ORANGE, kit.icon_home),
        "RP_BG.png": rp_backdrop,
        "RP_Back_Panel.png": rp_panel,
        "RP_Rate_Us.png": rp_title,
        "Rate_Close_Button.png": lambda: close_button(60),
        "RP_Star_Off.png": lambda: rp_star(False),
        "RP_Star_On.png": lambda: rp_star(True),
        "RP_Contect.png": lambda: rp_wide_button("Contact", kit.BLUE, kit.icon_mail),
        "RP_Rate.png": lambda: rp_wide_button("Rate", kit.GREEN, kit.icon_star),
    }
    for k in range(1, 10):
        pics["More_App_Icon_%d.png" % k] = (lambda k=k: app_icon(k))
    for n in range(1, 13):
        pics["Level_Main_%d.png" % n] = (lambda n=n: level_card(n, content))
    return pics
