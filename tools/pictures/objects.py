"""Object pictures: Noto Color Emoji where one reads well, cairo drawings in the
same flat, rounded style where none does (a yellow rubber duck, a yellow
school bus)."""
import math

import kit


def rubber_duck():
    surf, ctx = kit.new(128, 128)
    yel, orange = (1.0, 0.82, 0.10), (1.0, 0.52, 0.10)
    # body
    ctx.save()
    ctx.translate(62, 84)
    ctx.scale(50, 32)
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source(kit.vgrad(52, 116, [(0, (1.0, 0.90, 0.35)), (1, (0.98, 0.70, 0.05))]))
    ctx.fill()
    # tail
    ctx.move_to(14, 78)
    ctx.curve_to(4, 62, 8, 56, 12, 54)
    ctx.curve_to(20, 66, 26, 70, 32, 72)
    ctx.close_path()
    ctx.set_source_rgb(0.98, 0.74, 0.06)
    ctx.fill()
    # wing
    ctx.move_to(40, 80)
    ctx.curve_to(52, 66, 74, 70, 80, 82)
    ctx.curve_to(70, 98, 50, 98, 40, 80)
    ctx.set_source_rgb(0.97, 0.70, 0.04)
    ctx.fill()
    # head
    kit.circle(ctx, 84, 40, 27)
    ctx.set_source(kit.vgrad(13, 67, [(0, (1.0, 0.92, 0.40)), (1, yel)]))
    ctx.fill()
    # beak
    ctx.move_to(104, 40)
    ctx.curve_to(120, 36, 126, 44, 122, 50)
    ctx.curve_to(116, 56, 104, 54, 100, 50)
    ctx.close_path()
    ctx.set_source_rgb(*orange)
    ctx.fill()
    # eye and cheek
    kit.circle(ctx, 90, 34, 6)
    ctx.set_source_rgb(0.15, 0.10, 0.20)
    ctx.fill()
    kit.circle(ctx, 92, 32, 2)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    kit.circle(ctx, 80, 48, 5)
    ctx.set_source_rgba(1.0, 0.50, 0.30, 0.45)
    ctx.fill()
    kit.gloss(ctx, 76, 24, 12, 7, 0.6)
    return kit.to_pil(surf)


def school_bus():
    surf, ctx = kit.new(128, 96)
    yel = (1.0, 0.78, 0.05)
    # body
    kit.rounded_rect(ctx, 6, 14, 116, 60, 14)
    ctx.set_source(kit.vgrad(14, 74, [(0, (1.0, 0.88, 0.30)), (1, (0.98, 0.70, 0.02))]))
    ctx.fill()
    # bonnet
    kit.rounded_rect(ctx, 96, 40, 28, 34, 8)
    ctx.set_source_rgb(*yel)
    ctx.fill()
    # black stripe
    ctx.rectangle(6, 56, 118, 5)
    ctx.set_source_rgb(0.20, 0.16, 0.22)
    ctx.fill()
    # windows
    for i in range(4):
        kit.rounded_rect(ctx, 14 + i * 21, 22, 16, 18, 4)
        ctx.set_source_rgb(0.62, 0.85, 1.0)
        ctx.fill()
    kit.rounded_rect(ctx, 100, 22, 16, 18, 4)
    ctx.set_source_rgb(0.62, 0.85, 1.0)
    ctx.fill()
    # light and bumper
    kit.circle(ctx, 118, 66, 4)
    ctx.set_source_rgb(1.0, 0.45, 0.15)
    ctx.fill()
    # wheels
    for x in (32, 98):
        kit.circle(ctx, x, 76, 13)
        ctx.set_source_rgb(0.22, 0.20, 0.26)
        ctx.fill()
        kit.circle(ctx, x, 76, 5)
        ctx.set_source_rgb(0.80, 0.80, 0.86)
        ctx.fill()
    kit.gloss(ctx, 50, 18, 36, 3, 0.5)
    return kit.to_pil(surf)


DRAWN = {"rubber_duck": rubber_duck, "school_bus": school_bus}


def art(picture):
    """The raw (unfitted) picture for a content-table entry: an emoji, or
    'draw:NAME' for one of the drawings above."""
    if picture.startswith("draw:"):
        return kit.trim(DRAWN[picture[5:]]())
    return kit.emoji(picture)
