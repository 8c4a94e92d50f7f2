"""The grown-ups' gate: a card in the rate popup's style with a number written out in words to
type on a digit pad, the well the typed digits show in, and the padlock shown after wrong
answers."""
import front
import kit

PANEL = (700, 530)          # the rate popup's card, taller for the pad
KEY = 96                    # a key a grown-up's finger meets easily
FIELD = (300, 92)
DIGIT_COLOURS = (kit.BLUE, kit.GREEN, kit.ORANGE, kit.PURPLE, kit.PINK)


def panel():
    w, h = PANEL
    # a soft well behind the written number (y counted from the top)
    return front.banded_card(PANEL, [(0, (0.92, 0.97, 1.0)), (1, (0.80, 0.90, 1.0))], kit.TEAL,
                             (40, 112, w - 80, 66, 0.8), band_lift=1.25)


def words(text, size, w, h, edge=None):
    surf, ctx = kit.new(w, h)
    kit.label(ctx, text, size, w / 2, h / 2, fill=kit.WHITE, edge=edge or kit.shade(kit.TEAL, 0.45),
              edge_w=size * 0.2)
    return kit.surf_with_shadow(surf, blur=2, offset=(0, 3), opacity=0.3)


def number(n):
    return words(str(n), 64, 80, 90, edge=kit.shade(kit.PURPLE, 0.45))


def key(text, colour, size=44):
    surf, ctx = kit.new(KEY + 10, KEY + 14)
    x, y, w, h = kit.candy_pill(ctx, 5, 5, KEY, KEY, colour)
    kit.label(ctx, text, size, 5 + KEY / 2, 5 + 0.46 * KEY, fill=kit.WHITE,
              edge=kit.shade(colour, 0.5), edge_w=size * 0.18)
    return kit.surf_with_shadow(surf, blur=3, offset=(0, 4), opacity=0.3)


def field():
    w, h = FIELD
    surf, ctx = kit.new(w + 8, h + 8)
    kit.rounded_rect(ctx, 4, 4, w, h, 24)
    ctx.set_source_rgb(*kit.shade(kit.TEAL, 0.55))
    ctx.fill()
    kit.rounded_rect(ctx, 9, 10, w - 10, h - 12, 20)
    ctx.set_source_rgb(1, 1, 1)
    ctx.fill()
    for k in range(3):  # one underline for each digit to type
        cx = 4 + w * (k + 0.5) / 3
        kit.rounded_rect(ctx, cx - 30, h - 14, 60, 7, 3.5)
        ctx.set_source_rgba(*kit.shade(kit.TEAL, 0.8), 0.6)
        ctx.fill()
    return surf


def lock():
    surf, ctx = kit.new(150, 150)
    kit.padlock(ctx, 75, 80, 52)
    return kit.surf_with_shadow(surf, blur=3, offset=(0, 4), opacity=0.3)


def pictures(content):
    out = {
        "Gate_Panel.png": panel,
        "Gate_Title.png": lambda: words("For grown-ups", 44, 420, 80),
        "Gate_Field.png": field,
        "Gate_Key_Ok.png": lambda: key("OK", kit.TEAL, 38),
        "Gate_Key_Delete.png": lambda: key("<", kit.RED),
        "Gate_Lock.png": lock,
    }
    for n in range(10):
        out["Gate_Number_%d.png" % n] = (lambda n=n: number(n))
        out["Gate_Key_%d.png" % n] = (lambda n=n: key(str(n), DIGIT_COLOURS[n % len(DIGIT_COLOURS)]))
    return out
