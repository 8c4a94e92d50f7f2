#!/usr/bin/python3
"""Ships the fonts the game loads by name, copied from Debian's font packages.

    /usr/bin/python3 tools/fonts/make_fonts.py --out DIR

Level 11 writes each body part's name under its picture in "GILUBLN.TTF":
Quicksand Bold (fonts-quicksand), round and friendly, easy for a parent to read
out. A missing package stops the build with one line naming it.
"""
import argparse
import os
import shutil
import sys

OFL_TEXT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "licenses",
                        "OFL-1.1.txt")

FONTS = {
    "GILUBLN.TTF": ("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", "fonts-quicksand"),
}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="folder for the font files")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    for name, (source, package) in sorted(FONTS.items()):
        if not os.path.isfile(source):
            print("make_fonts: error: %s not found: install the Debian package %s"
                  % (source, package), file=sys.stderr)
            return 1
        shutil.copyfile(source, os.path.join(args.out, name))
    # The font's licence travels with it.
    shutil.copyfile(OFL_TEXT, os.path.join(args.out, "OFL.txt"))
    print("fonts: %d written to %s" % (len(FONTS), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
