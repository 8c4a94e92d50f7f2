"""The grown-ups' gate: a card in the rate popup's style with a sum to solve,
three answer buttons, the numbers, and the padlock shown after wrong answers."""
import front
import kit

PANEL = (583, 400)          # the same card as the rate popup, close button included
NUMBERS = range(0, 22)      # sums of 2..9 and 1..9, and the wrong answers beside them
ANSWER = 118
ANSWER_COLOURS = (kit.BLUE, kit.GREEN, kit.ORANGE)


def panel():
    w, h = PANEL
    # a soft well behind the sum (0.55 h from the bottom)
    sy = h - 0.55 * h
    return front.banded_card(PANEL, [(0, (0.92, 0.97, 1.0)), (1, (0.80, 0.90, 1.0))], kit.TEAL,
                             (60, sy - 46, w - 120, 92, 0.8), band_lift=1.25)


def words(text, size, w, h, edge=None):
    surf, ctx = kit.new(w, h)
    kit.label(ctx, text, size, w / 2, h / 2, fill=kit.WHITE, edge=edge or kit.shade(kit.TEAL, 0.45),
              edge_w=size * 0.2)
    return kit.surf_with_shadow(surf, blur=2, offset=(0, 3), opacity=0.3)


def number(n):
    return words(str(n), 64, 110, 90, edge=kit.shade(kit.PURPLE, 0.45))


def sign(text):
    return words(text, 64, 70, 90, edge=kit.shade(kit.PURPLE, 0.45))


def answer(colour):
    surf, ctx = kit.new(ANSWER + 12, ANSWER + 16)
    kit.candy_disc(ctx, (ANSWER + 12) / 2, (ANSWER + 12) / 2, ANSWER / 2, colour)
    return kit.surf_with_shadow(surf, blur=4, offset=(0, 5), opacity=0.35)


def lock():
    surf, ctx = kit.new(150, 150)
    kit.padlock(ctx, 75, 80, 52)
    return kit.surf_with_shadow(surf, blur=3, offset=(0, 4), opacity=0.3)


def pictures(content):
    out = {
        "Gate_Panel.png": panel,
        "Gate_Title.png": lambda: words("For grown-ups", 44, 420, 80),
        "Gate_Wait.png": lambda: words("Try again in a minute", 34, 470, 64),
        "Gate_Plus.png": lambda: sign("+"),
        "Gate_Equals.png": lambda: sign("="),
        "Gate_Question.png": lambda: sign("?"),
        "Gate_Lock.png": lock,
    }
    for n in NUMBERS:
        out["Gate_Number_%d.png" % n] = (lambda n=n: number(n))
    for k, colour in enumerate(ANSWER_COLOURS, 1):
        out["Gate_Answer_%d.png" % k] = (lambda c=colour: answer(c))
    return out
