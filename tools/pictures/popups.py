"""Pictures of the level framework: the in-level button, the dim backdrop,
the hint popup with one hint picture per level, and the level-complete popup
with its four buttons."""
import math

import cairo

import ideas
import kit
import scenery as sc

HINT_POPUP = (384, 288)
HINT_CARD = (360, 260)      # the close button at (739, 441) sits on its corner
HINT_PICTURE = (320, 200)
DONE_POPUP = (680, 520)
DONE_BUTTON = 104

BUTTONS = [
    (kit.ORANGE, kit.icon_home),      # 1: main menu
    (kit.PURPLE, kit.icon_grid),      # 2: level select
    (kit.BLUE, kit.icon_replay),      # 3: play again
    (kit.PINK, kit.icon_camera),      # 4: take a picture
]


def black_bg():
    surf, ctx = kit.new(sc.BG_W, sc.BG_H)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.paint()
    return surf


def hint_popup():
    w, h = HINT_POPUP
    cw, chh = HINT_CARD
    surf, ctx = kit.new(w, h)
    x, y = (w - cw) / 2, (h - chh) / 2
    inner = kit.framed_card(ctx, x, y, cw, chh, 34, 8, 28, [(0, (0.88, 0.96, 1.0)), (1, (0.76, 0.89, 1.0))])
    ctx.save()
    kit.rounded_rect(ctx, *inner)
    ctx.clip()
    for i in range(9):
        kit.circle(ctx, x + 20 + i * 42, y + chh - 4, 20)
    ctx.set_source_rgba(1, 1, 1, 0.6)
    ctx.fill()
    ctx.restore()
    return kit.surf_with_shadow(surf, blur=5, offset=(0, 6), opacity=0.4)


def hint_picture(n, content):
    level = ideas.level_entry(content, n)
    w, h = HINT_PICTURE
    surf, ctx = kit.new(w, h)
    ideas.hint(ctx, level, 6, 4, w - 12, h - 8)
    return surf


def done_popup():
    w, h = DONE_POPUP
    surf, ctx = kit.new(w, h)
    r = kit.rng("Level_Complated_Popup")
    cx = w / 2
    x, y, cw, chh = 50, 70, w - 100, 365
    inner = kit.framed_card(ctx, x, y, cw, chh, 44, 10, 36, [(0, (1.0, 0.96, 0.80)), (1, (1.0, 0.84, 0.62))])
    ctx.save()
    kit.rounded_rect(ctx, *inner)
    ctx.clip()
    # sunburst behind the trophy
    ty = 205
    for i in range(14):
        a0 = i * math.pi / 7
        ctx.move_to(cx, ty)
        ctx.arc(cx, ty, 420, a0, a0 + math.pi / 14)
        ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 0.45)
    ctx.fill()
    # confetti
    for _ in range(46):
        px, py = r.uniform(x + 14, x + cw - 14), r.uniform(y + 50, y + chh - 120)
        if abs(px - cx) < 90 and py < 290:
            continue
        ctx.save()
        ctx.translate(px, py)
        ctx.rotate(r.uniform(0, math.pi))
        kit.rounded_rect(ctx, -6, -3.5, 12, 7, 2.5)
        ctx.restore()
        ctx.set_source_rgb(*r.choice([kit.RED, kit.YELLOW, kit.GREEN, kit.BLUE, kit.PINK,
                                      kit.PURPLE, kit.ORANGE]))
        ctx.fill()
    # a soft shelf for the buttons
    kit.rounded_rect(ctx, x + 40, 283, cw - 80, 108, 54)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()
    ctx.restore()
    # ribbon across the top
    ry, rh = 52, 62
    for sx in (-1, 1):
        ctx.move_to(cx + sx * 250, ry + 14)
        ctx.line_to(cx + sx * 300, ry + 22)
        ctx.line_to(cx + sx * 282, ry + rh / 2 + 18)
        ctx.line_to(cx + sx * 300, ry + rh + 18)
        ctx.line_to(cx + sx * 250, ry + rh + 10)
        ctx.close_path()
    ctx.set_source_rgb(*kit.shade(kit.RED, 0.75))
    ctx.fill()
    kit.rounded_rect(ctx, cx - 262, ry, 524, rh, 20)
    ctx.set_source(kit.vgrad(ry, ry + rh, [(0, kit.shade(kit.RED, 1.3)), (1, kit.RED)]))
    ctx.fill()
    ctx.rectangle(cx - 250, ry + 8, 500, 3)
    ctx.rectangle(cx - 250, ry + rh - 11, 500, 3)
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.fill()
    # three golden stars on the ribbon
    for dx, dy, s in ((-120, 50, 30), (120, 50, 30), (0, 40, 40)):
        sx, sy = cx + dx, ry + dy - 8
        kit.star_path(ctx, sx, sy + 3, s, s * 0.5)
        ctx.set_source_rgba(0.4, 0.1, 0.1, 0.3)
        ctx.fill()
        kit.star_path(ctx, sx, sy, s, s * 0.5)
        ctx.set_line_width(6)
        ctx.set_source_rgb(1, 1, 1)
        ctx.stroke_preserve()
        ctx.set_source(kit.vgrad(sy - s, sy + s, [(0, (1.0, 0.93, 0.40)), (1, (1.0, 0.65, 0.05))]))
        ctx.fill()
    # the trophy
    cup = kit.sticker(kit.emoji("🏆"), 132, border=6)
    kit.paint_image(ctx, cup, cx - 66, ty - 72)
    for tx, tyy, tr in ((-110, 170, 16), (112, 150, 12), (95, 240, 10), (-95, 245, 9)):
        kit.sparkle_path(ctx, cx + tx, tyy, tr, 0.2)
        ctx.set_source_rgb(1, 1, 1)
        ctx.fill_preserve()
        ctx.set_source_rgb(*kit.YELLOW)
        ctx.set_line_width(2)
        ctx.stroke()
    return kit.surf_with_shadow(surf, blur=6, offset=(0, 8), opacity=0.4)


def pictures(content):
    pics = {
        "Setting_2.png": lambda: kit.round_button(92, kit.PURPLE, kit.icon_grid),
        "Black_Bg.png": black_bg,
        "Common_Hint_Popup.png": hint_popup,
        "Setting_Close.png": lambda: kit.round_button(68, kit.RED, kit.icon_close),
        "Level_Complated_Popup.png": done_popup,
    }
    for n in range(1, 13):
        pics["Common_Hint_%d.png" % n] = (lambda n=n: hint_picture(n, content))
    for k, (colour, icon) in enumerate(BUTTONS, 1):
        pics["Level_Complated_Btn_%d.png" % k] = (
            lambda c=colour, i=icon: kit.round_button(DONE_BUTTON, c, i))
    return pics
