"""The level content files and the built pictures, as the picture checks read
them: each file read once, the content through tools/pictures/content.py (the
same files the game reads, so every position is written once).

    import level_assets as assets
    assets.level(3)                 # content.Level of resources/content/level_3.json
    assets.content(3)               # its parsed JSON
    assets.picture(name)            # a picture of the --pictures folder, as decoded
    assets.picture_rgba(name)       # the same in RGBA
    assets.pixels(name)             # its RGBA as a float array (0 to 255, rows top-down)
    assets.alpha(name)              # its alpha from 0 to 1
    assets.box(name, pos)           # (left, bottom, right, top) placed at pos, y up
    sys.exit(assets.main("check_x.py"))
"""
import functools
import os
import shutil
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "pictures"))
sys.dont_write_bytecode = True
import content as level_content  # noqa: E402

FRAME = (1136, 640)
PICTURES = None  # the picture folder the checks look at, set by main()


@functools.lru_cache(maxsize=None)
def level(n):
    return level_content.load(n)


def content(n):
    return level(n).data


@functools.lru_cache(maxsize=None)
def picture(name):
    """As decoded, with its format and mode (loading a one-frame picture closes its file)."""
    img = Image.open(os.path.join(PICTURES, name))
    img.load()
    return img


@functools.lru_cache(maxsize=None)
def picture_rgba(name):
    return picture(name).convert("RGBA")


def pixels(name):
    return np.asarray(picture_rgba(name), np.float32)


@functools.lru_cache(maxsize=None)
def alpha(name):
    return pixels(name)[:, :, 3] / 255.0


def size(name):
    return picture(name).size


def box(name, pos, anchor=(0.5, 0.5)):
    """(left, bottom, right, top) of a picture placed at pos, in design points."""
    w, h = size(name)
    left, bottom = pos[0] - anchor[0] * w, pos[1] - anchor[1] * h
    return left, bottom, left + w, bottom + h


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def inside(a, b):
    return a[0] >= b[0] and a[1] >= b[1] and a[2] <= b[2] and a[3] <= b[3]


def main(usage, make_pictures=None):
    """Runs the checks of the calling script on the folder given with --pictures, or, with
    make_pictures, on a temporary folder it fills (it returns False when it cannot)."""
    global PICTURES
    argv = sys.argv[1:]
    tmp = None
    if "--pictures" in argv:
        i = argv.index("--pictures")
        PICTURES = argv[i + 1]
        del argv[i:i + 2]
    elif make_pictures:
        tmp = PICTURES = tempfile.mkdtemp(prefix="pictures-")
    else:
        print("usage: %s --pictures DIR" % usage, file=sys.stderr)
        return 2
    try:
        if tmp and not make_pictures(tmp):
            return 1
        prog = unittest.main(module="__main__", argv=[sys.argv[0]] + argv, exit=False, verbosity=1)
        result = prog.result
        failed = len(result.failures) + len(result.errors)
        print("%d passed, %d failed" % (result.testsRun - failed, failed))
        return 0 if result.wasSuccessful() else 1
    finally:
        if tmp:
            shutil.rmtree(tmp, ignore_errors=True)
