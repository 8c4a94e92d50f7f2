"""The application icon at the usual hicolor sizes, drawn with the pictures' own kit:
a sky tile with a hill, a basket and three candy pebbles dropping into it.

    make_icons.py --out DIR     writes DIR/hicolor/NxN/apps/pebblewick.png
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "pictures"))

import kit  # noqa: E402
from PIL import Image  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
MASTER = 1024


def master():
    s = MASTER
    surf, ctx = kit.new(s, s)
    m = s * 0.04  # room for the tile's shadow
    tile = (m, m * 0.6, s - 2 * m, s - 2 * m)
    radius = s * 0.21
    # The sky.
    kit.rounded_rect(ctx, *tile, radius)
    ctx.set_source(kit.vgrad(tile[1], tile[1] + tile[3],
                             [(0, (0.45, 0.78, 1.0)), (0.7, (0.72, 0.90, 1.0)), (1, (0.80, 0.94, 1.0))]))
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    kit.cloud(ctx, s * 0.25, s * 0.20, s * 0.09)
    kit.cloud(ctx, s * 0.80, s * 0.15, s * 0.06)
    # The hill.
    ctx.move_to(tile[0], s * 0.70)
    ctx.curve_to(s * 0.30, s * 0.60, s * 0.65, s * 0.62, tile[0] + tile[2], s * 0.67)
    ctx.line_to(tile[0] + tile[2], tile[1] + tile[3])
    ctx.line_to(tile[0], tile[1] + tile[3])
    ctx.close_path()
    ctx.set_source(kit.vgrad(s * 0.6, s, [(0, kit.shade(kit.GREEN, 1.25)), (1, kit.shade(kit.GREEN, 0.85))]))
    ctx.fill()
    ctx.restore()
    # Pebbles on their way into the basket.
    for cx, cy, r, colour in ((0.30, 0.40, 0.105, kit.RED), (0.52, 0.27, 0.095, kit.YELLOW),
                              (0.72, 0.42, 0.10, kit.BLUE)):
        kit.candy_disc(ctx, s * cx, s * cy, s * r, colour)
    art = kit.to_pil(surf)
    basket = kit.sticker(kit.emoji("\U0001F9FA"), int(s * 0.50), border=int(s * 0.012))
    art.alpha_composite(basket, (int(s * 0.25), int(s * 0.45)))
    return kit.with_shadow(art, blur=s * 0.012, offset=(0, int(s * 0.012)), opacity=0.35)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    kit.check_fonts()
    art = master()
    for n in SIZES:
        d = os.path.join(args.out, "hicolor", "%dx%d" % (n, n), "apps")
        os.makedirs(d, exist_ok=True)
        art.resize((n, n), Image.LANCZOS).save(os.path.join(d, "pebblewick.png"), optimize=True)


if __name__ == "__main__":
    main()
