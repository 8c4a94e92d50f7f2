#!/usr/bin/python3
"""Makes the main menu's characters: for each of Tiger, Girl, Cow and Bird one atlas page
(NAME.png + NAME.atlas) and a skeleton file NAME.json with its animations.

    /usr/bin/python3 tools/skeletons/make_skeletons.py --out DIR [--preview FILE]

--preview also writes a picture of the four in their setup pose, for a quick look."""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402

import bird  # noqa: E402
import cow  # noqa: E402
import girl  # noqa: E402
import tiger  # noqa: E402
from rig import RigError  # noqa: E402

CHARACTERS = (tiger, girl, cow, bird)


def preview(rigs, path):
    w, h, gap = 1200, 300, 20
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0.80, 0.92, 1.0)
    ctx.paint()
    ctx.set_source_rgb(0.55, 0.80, 0.42)
    ctx.rectangle(0, h - 40, w, 40)
    ctx.fill()
    x = gap
    for r in rigs:
        x0, y0, x1, y1 = r.bounds()
        ox = x - x0
        for p in r.parts:
            alpha = [s[3] for s in r.slots if s[0] == p.slot][0]
            if alpha <= 0:
                continue
            cx, cy = p.centre
            ctx.set_source_surface(p.surface, ox + cx - p.width / 2.0, (h - 40) - (cy + p.height / 2.0))
            ctx.paint_with_alpha(alpha)
        x += (x1 - x0) + gap
    surf.write_to_png(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--preview")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rigs = []
    try:
        for module in CHARACTERS:
            r = module.build()
            r.write(args.out)
            rigs.append(r)
    except RigError as e:
        print("make_skeletons: %s" % e, file=sys.stderr)
        return 1
    if args.preview:
        preview(rigs, args.preview)
    return 0


if __name__ == "__main__":
    sys.exit(main())
