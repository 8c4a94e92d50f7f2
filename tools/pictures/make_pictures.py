#!/usr/bin/python3
"""Makes every PNG picture the game loads by name.

    /usr/bin/python3 tools/pictures/make_pictures.py --out DIR [--only NAME ...] [--jobs N]

Reads the content tables in resources/content/ and writes straight-alpha RGBA
PNGs, flat, into DIR. The output depends only on the inputs: the same sources
give the same bytes.
"""
import argparse
import csv
import json
import os
import sys
import time

# the build runs this from the source tree: leave no bytecode caches in it
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import kit  # noqa: E402

DEFAULT_CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "content"))


def load_content(folder):
    content = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        stem, ext = os.path.splitext(name)
        try:
            if ext == ".tsv":
                with open(path, encoding="utf-8", newline="") as f:
                    content[stem] = list(csv.DictReader(f, delimiter="\t"))
            elif ext == ".json":
                with open(path, encoding="utf-8") as f:
                    content[stem] = json.load(f)
        except (OSError, UnicodeDecodeError, ValueError) as e:
            raise kit.PictureError("cannot read %s: %s" % (name, e))
    return content


def registry(content):
    """Every picture name mapped to the function that draws it."""
    import effects
    import front
    import gate
    import level1
    import level2, level7, level11, level12  # noqa: E401
    import popups
    import strips, boards  # noqa: E401
    pics = {}
    for part in (front, effects, popups, gate, level1, level2, level7, level11, level12,
                 strips, boards):
        made = part.pictures(content)
        clash = set(made) & set(pics)
        if clash:
            raise kit.PictureError("picture drawn twice: %s" % sorted(clash))
        pics.update(made)
    return pics


_WORK = {}


def _init(content_dir, scale):
    kit.set_scale(scale)
    _WORK["pics"] = registry(load_content(content_dir))


# The sharp set has no twin wider or taller than this: what every GLES2 phone samples and what
# fits a page. The screen-wide scenery layers it leaves out are most of its bytes (a twin of a
# 1536 x 880 background alone is 21.6 MB of texture); the everyday picture stands in for them.
SHARP_MAX_SIDE = 2048


def _make(job):
    name, out = job
    img = _WORK["pics"][name]()
    if kit.SCALE != 1:
        w, h = (img.size if hasattr(img, "size") else (img.get_width(), img.get_height()))
        if max(w, h) > SHARP_MAX_SIDE:
            return None
    kit.save(img, os.path.join(out, name))
    return name


def main(argv=None):
    try:
        return run(argv)
    except kit.PictureError as e:
        print("make_pictures: error: %s" % e, file=sys.stderr)
        return 1


def run(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="folder for the PNG files")
    ap.add_argument("--content", default=DEFAULT_CONTENT, help="content tables folder")
    ap.add_argument("--only", nargs="*", help="make only these pictures")
    ap.add_argument("--list", action="store_true", help="print the picture names and stop")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    ap.add_argument("--scale", type=int, choices=(1, 2), default=1,
                    help="pixels a point gets: 2 draws the sharp set, each picture twice the size")
    args = ap.parse_args(argv)
    kit.set_scale(args.scale)

    kit.check_fonts()
    if not os.path.isdir(args.content):
        raise kit.PictureError("no content folder %s" % args.content)
    pics = registry(load_content(args.content))
    names = sorted(pics)
    if args.list:
        print("\n".join(names))
        return 0
    if args.only:
        unknown = sorted(set(args.only) - set(pics))
        if unknown:
            print("unknown pictures: %s" % ", ".join(unknown), file=sys.stderr)
            return 2
        names = sorted(set(args.only))
    os.makedirs(args.out, exist_ok=True)
    t0 = time.monotonic()
    jobs = [(n, args.out) for n in names]
    written = 0
    if args.jobs > 1 and len(names) > 1:
        import multiprocessing as mp
        # the slow backgrounds go first so the workers end together
        jobs.sort(key=lambda j: 0 if j[0].endswith(("Bg.png", "BG.png")) else 1)
        with mp.get_context("fork").Pool(args.jobs, _init, (args.content, args.scale)) as pool:
            for made in pool.imap_unordered(_make, jobs):
                written += made is not None
    else:
        _WORK["pics"] = pics
        for j in jobs:
            written += _make(j) is not None
    print("pictures: %d written to %s in %.1f s" % (written, args.out,
                                                     time.monotonic() - t0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
