#!/usr/bin/python3
"""Contact sheet and screen mock-ups of the generated pictures, for looking
at the art without running the game.

    /usr/bin/python3 tools/pictures/preview.py --pictures DIR --out DIR

Writes sheet.png (every picture on a checkerboard) and one mock-up per
screen at 1136 x 640, composed at the places the game uses.
"""
import argparse
import glob
import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content as level_content  # noqa: E402

W, H = 1136, 640


class Screen:
    def __init__(self, pics, size=(W, H)):
        self.pics = pics
        self.w, self.h = size
        self.img = Image.new("RGBA", size, (0, 0, 0, 255))

    def pic(self, name):
        return Image.open(os.path.join(self.pics, name)).convert("RGBA")

    def put(self, name_or_img, x, y, anchor=(0.5, 0.5), opacity=1.0, base=None):
        """Places a picture as the game does: (x, y) counted from the lower left."""
        img = self.pic(name_or_img) if isinstance(name_or_img, str) else name_or_img
        if opacity < 1:
            a = img.getchannel("A").point(lambda v: int(v * opacity))
            img = img.copy()
            img.putalpha(a)
        base = base or self.img
        bh = base.size[1]
        left = round(x - img.size[0] * anchor[0])
        top = round(bh - y - img.size[1] * (1 - anchor[1]))
        base.alpha_composite(img, (left, top)) if left >= 0 and top >= 0 else \
            _paste_clipped(base, img, left, top)

    def save(self, path):
        self.img.convert("RGB").save(path)


def _paste_clipped(base, img, left, top):
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    layer.paste(img, (left, top))
    base.alpha_composite(layer)


def sheet(pics, out):
    names = sorted(n for n in os.listdir(pics) if n.endswith(".png"))
    cell, cols = 170, 10
    rows = (len(names) + cols - 1) // cols
    img = Image.new("RGBA", (cell * cols, cell * rows), (255, 255, 255, 255))
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 10)
    for i, n in enumerate(names):
        x, y = (i % cols) * cell, (i // cols) * cell
        for cy in range(0, cell - 14, 10):
            for cx in range(0, cell, 10):
                if (cx + cy) // 10 % 2:
                    d.rectangle([x + cx, y + cy, x + cx + 9, y + cy + 9], fill=(225, 225, 232))
        p = Image.open(os.path.join(pics, n)).convert("RGBA")
        w, h = p.size
        k = min((cell - 8) / w, (cell - 22) / h, 1.0)
        p = p.resize((max(1, int(w * k)), max(1, int(h * k))), Image.LANCZOS)
        img.alpha_composite(p, (x + (cell - p.size[0]) // 2, y + 2))
        d.text((x + 3, y + cell - 13), "%s %dx%d" % (n[:-4][:20], w, h), fill=(0, 0, 0), font=font)
    img.convert("RGB").save(os.path.join(out, "sheet.png"))


def level(pics, out, lv):
    """A level as it opens, laid out from its content file: the field, the panel
    with its first pictures, and (where the level has them) every target shown,
    as at the end of the level."""
    s = Screen(pics)
    bg = lv.data["background"]
    if not bg.get("hidden"):
        s.put(bg["file"], W / 2, H / 2)
    panel = lv.panel()
    # what the game layer holds, in the order it is made: (z, order, draw)
    layer, order = [], 0

    def add(z, draw):
        nonlocal order
        layer.append((z, order, draw))
        order += 1

    children = {}   # piece name -> pictures drawn onto it, in its own space
    if "targets" in lv.data:
        t = lv.data["targets"]
        for n in range(1, lv.item_count() + 1):
            (tx, ty), parent = lv.target(n)
            children.setdefault(parent, []).append((t["file"] % n, tx, ty))

    def piece_draw(p):
        def draw():
            img = s.pic(p["file"])
            for name, x, y in children.get(p["name"], []):
                s.put(name, x, y, base=img)
            if not p.get("hidden"):
                s.put(img, *p["pos"], anchor=tuple(p.get("anchor", (0.5, 0.5))))
        return draw

    pieces = [p for p in lv.pieces() if not p.get("parent")]
    for p in pieces:
        if p.get("early"):
            add(p.get("z", 0), piece_draw(p))
    if panel.get("file"):
        add(panel.get("z", 0), lambda: s.put(panel["file"], *lv.panel_pos()))
    for i, (x, y) in enumerate(lv.slots()):
        n = 1 + (i * 7) % lv.item_count()
        add(panel.get("item_z", 0), lambda n=n, x=x, y=y: s.put(panel["item"] % n, x, y))
    for p in pieces:
        if not p.get("early"):
            add(p.get("z", 0), piece_draw(p))
    for name, x, y in children.get(None, []):
        add(lv.data["targets"].get("z", 0), lambda name=name, x=x, y=y: s.put(name, x, y))
    for _, _, draw in sorted(layer, key=lambda e: (e[0], e[1])):
        draw()
    s.put("Setting_2.png", 56, 592)
    s.save(os.path.join(out, "mock_level_%d.png" % lv.number))


def loading(pics, out):
    s = Screen(pics)
    s.put("Loading_BG.png", W / 2, H / 2)
    s.put("Loading_Title.png", 568, 387, anchor=(0.5, 0.0))
    s.put("Loading_Progress_back.png", 568, 189)
    fill = s.pic("Loading_Progress.png")
    s.put(fill.crop((0, 0, int(fill.size[0] * 0.6), fill.size[1])),
          568 - fill.size[0] / 2, 189, anchor=(0.0, 0.5))
    s.save(os.path.join(out, "mock_loading.png"))


def menu(pics, out):
    s = Screen(pics)
    s.put("MS_Bg.png", W / 2, H / 2)
    s.put("MS_Title.png", 582, 383, anchor=(0.5, 0.0))
    s.put("mainscreen_Play_1.png", 592, 219)
    s.put("mainscreen_Sound_On.png", 1084, 52)
    frame = s.pic("More_App_Icon_0.png")
    fw, fh = frame.size
    s.put("More_App_Icon_3.png", 82 - fw / 2 + 0.5 * fw, 550 - fh / 2 + 0.6 * fh)
    s.put(frame, 82, 550)
    s.save(os.path.join(out, "mock_menu.png"))


def level_select(pics, out, unlocked=2):
    s = Screen(pics)
    s.put("Level_Bg.png", W / 2, H / 2)
    places = [(307, 411), (568, 411), (831, 411), (307, 210), (568, 210), (831, 210)]
    for page in (0, 1):
        s2 = Screen(pics) if page else s
        if page:
            s2.put("Level_Bg.png", W / 2, H / 2)
        for k, (x, y) in enumerate(places):
            n = page * 6 + k + 1
            s2.put("Level_Main_%d.png" % n, x, y)
            if n > unlocked:
                s2.put("Level_Lock.png", x, y)
        s2.put("Level_Next.png", 1031, 309, opacity=150 / 255 if page else 1)
        s2.put("Level_Previous.png", 103, 309, opacity=1 if page else 150 / 255)
        s2.put("Setting_Home.png", 56, 592)
        s2.save(os.path.join(out, "mock_level_select_%d.png" % (page + 1)))


def popups(pics, out):
    for n in range(1, 13):
        s = Screen(pics)
        s.put("Level_1_Bg.png", W / 2, H / 2)
        s.put("Black_Bg.png", W / 2, H / 2)
        s.put("Common_Hint_Popup.png", 568, 320)
        s.put("Common_Hint_%d.png" % n, 568, 320)
        s.put("Setting_Close.png", 739, 441)
        s.save(os.path.join(out, "mock_hint_%d.png" % n))
    s = Screen(pics)
    s.put("Level_1_Bg.png", W / 2, H / 2)
    s.put("Black_Bg.png", W / 2, H / 2)
    s.put("Level_Complated_Popup.png", 568, 320)
    for k, x in enumerate((378, 508, 639, 760), 1):
        s.put("Level_Complated_Btn_%d.png" % k, x, 243)
    s.save(os.path.join(out, "mock_level_complete.png"))
    s = Screen(pics)
    s.put("MS_Bg.png", W / 2, H / 2)
    s.put("RP_BG.png", W / 2, H / 2, opacity=150 / 255)
    panel = s.pic("RP_Back_Panel.png")
    pw, ph = panel.size
    s.put("RP_Rate_Us.png", 0.5 * pw, 0.83 * ph, base=panel)
    s.put("Rate_Close_Button.png", 537, 368, base=panel)
    for k in range(5):
        star = s.pic("RP_Star_Off.png")
        if k < 4:
            s.put("RP_Star_On.png", 0.5 * star.size[0], 0.49 * star.size[1], base=star)
        s.put(star, 93.5 + 99 * k, 0.55 * ph, base=panel)
    s.put("RP_Rate.png", 0.5 * pw, 0.25 * ph, base=panel)
    s.put(panel, W / 2, H / 2)
    s.save(os.path.join(out, "mock_rate.png"))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pictures", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    sheet(args.pictures, args.out)
    for path in sorted(glob.glob(os.path.join(level_content.CONTENT_DIR, "level_*.json"))):
        with open(path, encoding="utf-8") as f:
            level(args.pictures, args.out, level_content.Level(json.load(f)))
    loading(args.pictures, args.out)
    menu(args.pictures, args.out)
    level_select(args.pictures, args.out)
    popups(args.pictures, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
