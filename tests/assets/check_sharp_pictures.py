#!/usr/bin/python3
"""Checks the sharp set (PICTURES/2x) against the everyday pictures it stands in for.

    /usr/bin/python3 tests/assets/check_sharp_pictures.py --pictures DIR

Every everyday picture that fits a 2048-texel texture at twice its size has a twin of exactly
twice its size; the twin, halved, is the same picture; drawn shapes are crisper than the
everyday picture enlarged; and no twin is bigger than 2048 texels on a side.
"""
import argparse
import os
import subprocess
import sys
import unittest

import numpy as np
from PIL import Image

ARGS = None
MAX_SIDE = 2048
ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATOR = os.path.join(ROOT, "tools", "pictures", "make_pictures.py")


def size_of(path):
    with Image.open(path) as im:
        return im.size


def premultiplied(path):
    with Image.open(path) as im:
        a = np.asarray(im.convert("RGBA"), np.float32)
    a[:, :, :3] *= a[:, :, 3:4] / 255.0
    return a


def halved(a):
    h, w = a.shape[0] // 2, a.shape[1] // 2
    return a.reshape(h, 2, w, 2, 4).mean(axis=(1, 3))


def edge_energy(alpha):
    """Mean squared step between neighbouring texels: a crisp edge packs it into few texels."""
    dx = np.diff(alpha, axis=1)
    dy = np.diff(alpha, axis=0)
    return float((dx ** 2).mean() + (dy ** 2).mean())


class SharpSet(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.one = ARGS.pictures
        cls.two = os.path.join(ARGS.pictures, "2x")
        # the picture generator's own pictures (the skeletons' pages have no twins)
        listed = subprocess.run(["/usr/bin/python3", GENERATOR, "--out", cls.two, "--list"],
                                check=True, capture_output=True, text=True).stdout
        cls.names = sorted(listed.split())
        cls.twins = sorted(n for n in os.listdir(cls.two) if n.endswith(".png"))

    def test_every_picture_that_fits_has_a_twin_twice_its_size(self):
        self.assertGreater(len(self.twins), 400)
        for n in self.names:
            w, h = size_of(os.path.join(self.one, n))
            fits = max(w, h) * 2 <= MAX_SIDE
            path = os.path.join(self.two, n)
            with self.subTest(picture=n):
                self.assertEqual(os.path.exists(path), fits)
                if fits:
                    self.assertEqual(size_of(path), (2 * w, 2 * h))
        self.assertEqual(set(self.twins) - set(self.names), set(), "no twin without its picture")

    def test_a_twin_halved_is_its_everyday_picture(self):
        worst = []
        for n in self.twins:
            one = premultiplied(os.path.join(self.one, n))
            two = halved(premultiplied(os.path.join(self.two, n)))
            diff = np.abs(two - one)
            with self.subTest(picture=n):
                # the same picture: a small mean difference (edges fall a little apart when drawn
                # at another size) and the same shown area
                self.assertLess(float(diff.mean()), 10.0)
                shown1 = float((one[:, :, 3] > 127).mean())
                shown2 = float((two[:, :, 3] > 127).mean())
                h, w = one.shape[:2]
                # a tiny picture's edge ring is a big part of it
                self.assertLess(abs(shown1 - shown2), max(0.03, (w + h) / (w * h)))
            worst.append((float(diff.mean()), n))
        worst.sort()
        print("twins halved against their pictures: median %.2f, worst %.2f (%s)"
              % (worst[len(worst) // 2][0], worst[-1][0], worst[-1][1]))

    def test_drawn_shapes_are_crisper_than_the_everyday_picture_enlarged(self):
        # buttons, a panel, a board piece, the gate keys: drawn by cairo, crisp at any size
        for n in ("mainscreen_Play_1.png", "Setting_2.png", "Level_Next.png", "Gate_Key_5.png",
                  "Level_8_Bg_Left.png", "Common_Hint_Popup.png"):
            with self.subTest(picture=n):
                with Image.open(os.path.join(self.one, n)) as im:
                    one = im.convert("RGBA")
                with Image.open(os.path.join(self.two, n)) as im:
                    two = im.convert("RGBA")
                enlarged = one.resize(two.size, Image.BILINEAR)
                a_two = np.asarray(two.getchannel("A"), np.float32)
                a_big = np.asarray(enlarged.getchannel("A"), np.float32)
                self.assertGreater(edge_energy(a_two), 1.4 * edge_energy(a_big))


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--pictures", required=True)
    ARGS, rest = ap.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
