#!/usr/bin/python3
"""Remakes the README's pictures (docs/*.png) with the game itself: the program runs headless,
a script of touches plays it the way a child would, and the last frame is kept, made small.

    scripts/readme_pictures.py [--program build/release/pebblewick]

Level 1 is played blind, as a toddler plays it: each picture in the panel is tried on each
basket in turn; a wrong basket sends it back, the right one keeps it.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H = 1136, 640
SHOWN_W = 568  # kept small in the README


def screen(p):
    """Design point (origin bottom-left) to a screen pixel of the 1136 x 640 screen."""
    return p[0], H - p[1]


class Touches:
    def __init__(self):
        self.lines, self.frame = [], 0

    def wait(self, frames):
        self.frame += frames

    def tap(self, p):
        x, y = screen(p)
        self.lines += ["%d down %g %g" % (self.frame, x, y), "%d up %g %g" % (self.frame + 2, x, y)]
        self.frame += 3

    def drag(self, a, b, frames=8, lift=True):
        (ax, ay), (bx, by) = screen(a), screen(b)
        self.lines.append("%d down %g %g" % (self.frame, ax, ay))
        for i in range(1, frames + 1):
            t = i / frames
            self.lines.append("%d move %g %g" % (self.frame + i, ax + (bx - ax) * t, ay + (by - ay) * t))
        self.frame += frames + 1
        if lift:
            self.lines.append("%d up %g %g" % (self.frame, bx, by))
            self.frame += 1


def level_one():
    with open(os.path.join(ROOT, "resources", "content", "level_1.json")) as f:
        c = json.load(f)
    pieces = {p["name"]: p["pos"] for p in c["pieces"]}
    return c["panel"]["slots"], [pieces[b] for b in c["bins"]]


def start_level(t):
    """Level 1 straight away; the hint's close button is tapped until the hint has gone."""
    for _ in range(8):
        t.wait(20)
        t.tap((739, 441))
    t.wait(40)


def blind_rounds(t, slots, baskets, rounds):
    # The drag picture rides 60 points above the finger: the finger aims below the basket.
    for _ in range(rounds):
        for s in slots:
            for b in baskets:
                t.drag(s, (b[0], b[1] - 60))
                t.wait(40)


def shoot(program, name, frames, touches, workdir, level=False):
    script = os.path.join(workdir, name + ".input")
    with open(script, "w") as f:
        f.write("\n".join(touches.lines if touches else []) + "\n")
    big = os.path.join(workdir, name + ".png")
    args = [program, "--headless", "--size", "%dx%d" % (W, H), "--data-dir", os.path.join(workdir, name),
            "--frames", str(frames), "--screenshot", big, "--input", script]
    if level:
        args += ["--level", "1"]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, SDL_AUDIODRIVER="dummy", EGL_PLATFORM="surfaceless"))
    out = os.path.join(ROOT, "docs", name + ".png")
    img = Image.open(big).convert("RGB")
    img = img.resize((SHOWN_W, SHOWN_W * img.height // img.width), Image.LANCZOS)
    img.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(out, optimize=True)
    print("docs/%s.png" % name)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", default=os.path.join(ROOT, "build", "release", "pebblewick"))
    args = ap.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit("no program at %s: run scripts/setup.sh release first" % args.program)
    os.makedirs(os.path.join(ROOT, "docs"), exist_ok=True)
    slots, baskets = level_one()
    with tempfile.TemporaryDirectory() as work:
        shoot(args.program, "menu", 480, None, work)

        t = Touches()
        t.wait(420)
        t.tap((592, 219))  # play
        t.wait(420)
        shoot(args.program, "level-select", t.frame, t, work)

        t = Touches()
        start_level(t)
        blind_rounds(t, slots[:3], baskets, 1)
        t.drag(slots[3], (560, 420), lift=False)  # a picture on its way, the finger still down
        shoot(args.program, "level", t.frame + 1, t, work, level=True)

        t = Touches()
        start_level(t)
        blind_rounds(t, slots, baskets, 7)
        t.wait(150)
        shoot(args.program, "level-complete", t.frame, t, work, level=True)


if __name__ == "__main__":
    main()
