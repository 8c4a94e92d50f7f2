#!/usr/bin/python3
"""Checks the generated pictures against what the screens need of them.

    /usr/bin/python3 tests/assets/check_pictures.py [--pictures DIR]

With --pictures it checks an existing picture folder (the build's resources);
without, it runs the generator into a temporary folder first. The layout
numbers below are the places where the game draws each picture (design
points, y counted upwards), written down here independently of the generator.
"""
import colorsys
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

import level_assets as assets
from level_assets import ROOT, overlap, picture as load, pixels as rgba
import check_level_layouts

GENERATOR = os.path.join(ROOT, "tools", "pictures", "make_pictures.py")
CONTENT = assets.level_content.CONTENT_DIR
PYTHON = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable

FRAME = (1136, 640)
WIDEST_VISIBLE = (1500, 860)   # 21:9 phones are ~1490 wide, 4:3 tablets 852 high

EXPECTED = (
    ["Loading_BG.png", "Loading_Title.png", "Loading_Progress_back.png", "Loading_Progress.png",
     "Ad_Size.png", "MS_Bg.png", "MS_Title.png", "mainscreen_Play_1.png",
     "mainscreen_Sound_On.png", "mainscreen_Sound_Off.png", "Level_Bg.png", "Level_Lock.png",
     "Level_Next.png", "Level_Previous.png", "Setting_Home.png", "RP_BG.png",
     "RP_Back_Panel.png", "RP_Rate_Us.png", "Rate_Close_Button.png", "RP_Star_Off.png",
     "RP_Star_On.png", "RP_Contect.png", "RP_Rate.png", "hand_indigation.png",
     "particle_hint.png", "Particle_Sparkle.png", "Particle_Confetti.png", "Setting_2.png",
     "Black_Bg.png", "Common_Hint_Popup.png", "Setting_Close.png",
     "Level_Complated_Popup.png"]
    + ["More_App_Icon_%d.png" % k for k in range(0, 10)]
    + ["Level_Main_%d.png" % n for n in range(1, 13)]
    + ["Common_Hint_%d.png" % n for n in range(1, 13)]
    + ["Level_Complated_Btn_%d.png" % k for k in range(1, 5)]
    + ["Gate_Panel.png", "Gate_Title.png", "Gate_Field.png", "Gate_Key_Ok.png",
       "Gate_Key_Delete.png", "Gate_Lock.png"]
    + ["Gate_Number_%d.png" % n for n in range(0, 10)]
    + ["Gate_Key_%d.png" % n for n in range(0, 10)]
)


def level_pictures(lv):
    """Every picture a level's content file makes the game load."""
    names = {lv.data["background"]["file"]}
    panel = lv.panel()
    if panel.get("file"):
        names.add(panel["file"])
    patterns = [panel.get("item"), lv.data.get("drag", {}).get("file"),
                lv.data.get("targets", {}).get("file")]
    for pattern in filter(None, patterns):
        names.update(pattern % n for n in range(1, lv.item_count() + 1))
    names.update(p["file"] for p in lv.pieces())
    return names


LEVELS = {n: assets.level(n) for n in sorted(
    int(re.search(r"level_(\d+)\.json$", f).group(1))
    for f in glob.glob(os.path.join(CONTENT, "level_*.json")))}
EXPECTED = sorted(set(EXPECTED).union(*(level_pictures(lv) for lv in LEVELS.values()),
                                     check_level_layouts.expected_names()))

# Level 1's layout, as its content file gives it
L1 = LEVELS[1]
LEVEL_1_TARGETS = {n: L1.target(n)[0] for n in range(1, L1.item_count() + 1)}
BASKETS = {k: tuple(L1.piece("basket_%d" % k)["pos"]) for k in (1, 2, 3)}
PANEL_POS = L1.panel_pos()
SLOTS = L1.slots()
CARD_PLACES = [(307, 411), (568, 411), (831, 411), (307, 210), (568, 210), (831, 210)]
DONE_BUTTONS = [(378, 243), (508, 243), (639, 243), (760, 243)]


def alpha_at(img, x, y_up):
    """Alpha of a picture at a point given from its lower-left corner."""
    a = np.asarray(img.getchannel("A"))
    h = a.shape[0]
    return int(a[int(round(h - y_up)) if y_up > 0 else h - 1, int(round(x))])


def box(name, x, y, anchor=(0.5, 0.5)):
    return assets.box(name, (x, y), anchor)


def opaque_box(name, threshold=200):
    """Box of the solid part of a picture, in its own lower-left coordinates."""
    img = load(name).convert("RGBA")
    a = np.asarray(img.getchannel("A")) >= threshold
    ys, xs = np.nonzero(a)
    h = img.size[1]
    return xs.min(), h - ys.max() - 1, xs.max() + 1, h - ys.min()


def hue_share(name):
    """Share of a picture's colourful pixels that are red, yellow and green."""
    px = rgba(name).reshape(-1, 4) / 255.0
    px = px[(px[:, 3] > 0.5)]
    counts = {"red": 0, "yellow": 0, "green": 0, "other": 0}
    for r, g, b, _ in px[:: max(1, len(px) // 4000)]:
        h, s, v = colorsys.rgb_to_hsv(r, g, b)
        if s < 0.35 or v < 0.35:
            continue
        deg = h * 360
        if deg >= 340 or deg < 18:
            counts["red"] += 1
        elif 36 <= deg < 66:
            counts["yellow"] += 1
        elif 72 <= deg < 170:
            counts["green"] += 1
        else:
            counts["other"] += 1
    total = sum(counts.values()) or 1
    return {k: v / total for k, v in counts.items()}


class Files(unittest.TestCase):
    def test_every_picture_exists_and_decodes_as_rgba(self):
        for name in EXPECTED:
            with self.subTest(name=name):
                path = os.path.join(assets.PICTURES, name)
                self.assertTrue(os.path.isfile(path), "missing")
                with Image.open(path) as img:
                    img.load()
                    self.assertEqual(img.format, "PNG")
                    self.assertEqual(img.mode, "RGBA")

    def test_no_picture_is_empty(self):
        for name in EXPECTED:
            if name in ("Ad_Size.png", "Black_Bg.png"):   # see the backdrop test
                continue
            with self.subTest(name=name):
                self.assertGreater(rgba(name)[:, :, 3].max(), 200)


class Sizes(unittest.TestCase):
    def test_backgrounds_cover_the_widest_visible_area(self):
        for name in ["Loading_BG.png", "MS_Bg.png", "Level_Bg.png", "Level_1_Bg.png",
                     "RP_BG.png", "Black_Bg.png"]:
            with self.subTest(name=name):
                w, h = load(name).size
                self.assertGreaterEqual(w, WIDEST_VISIBLE[0])
                self.assertGreaterEqual(h, WIDEST_VISIBLE[1])
                self.assertEqual(rgba(name)[:, :, 3].min(), rgba(name)[:, :, 3].max(),
                                 "a background has no holes")

    def test_size_limits(self):
        # name: (min w, max w, min h, max h)
        limits = {"Particle_Sparkle.png": (24, 40, 24, 40),
                  "Particle_Confetti.png": (12, 20, 7, 13),
                  "Ad_Size.png": (700, 760, 80, 120),
                  "RP_Back_Panel.png": (560, 600, 380, 420)}
        for n in range(1, 25):
            limits["Level_1_Panel_Item_%d.png" % n] = (60, 90, 60, 90)
            limits["Level_1_Main_Item_%d.png" % n] = (70, 80, 70, 80)
        for n in range(1, 13):
            limits["Level_Main_%d.png" % n] = (180, 240, 140, 190)
        for k in range(1, 5):
            limits["Level_Complated_Btn_%d.png" % k] = (70, 110, 70, 110)
        for name, (w0, w1, h0, h1) in limits.items():
            with self.subTest(name=name):
                w, h = load(name).size
                self.assertTrue(w0 <= w <= w1 and h0 <= h <= h1, "%dx%d" % (w, h))

    def test_same_size_pairs(self):
        pairs = [("Level_Lock.png", "Level_Main_%d.png" % n) for n in range(1, 13)]
        pairs += [("Level_1_Basket_%d_Back.png" % k, "Level_1_Basket_%d_Up.png" % k)
                  for k in (1, 2, 3)]
        pairs += [("mainscreen_Sound_On.png", "mainscreen_Sound_Off.png"),
                  ("RP_Star_Off.png", "RP_Star_On.png"), ("RP_Contect.png", "RP_Rate.png"),
                  ("Level_Next.png", "Level_Previous.png")]
        pairs += [("More_App_Icon_1.png", "More_App_Icon_%d.png" % k) for k in range(2, 10)]
        for a, b in pairs:
            with self.subTest(a=a, b=b):
                self.assertEqual(load(a).size, load(b).size)

    def test_bar_fill_is_the_inner_area_of_its_back(self):
        bw, bh = load("Loading_Progress_back.png").size
        fw, fh = load("Loading_Progress.png").size
        self.assertGreater(bw - fw, 0)
        self.assertEqual(bw - fw, bh - fh, "the border is the same all round")
        back = rgba("Loading_Progress_back.png")
        bx, by = (bw - fw) // 2, (bh - fh) // 2
        self.assertEqual(back[by + fh // 2, bx + 2, 3], 255, "the track lies under the fill")


class Screens(unittest.TestCase):
    def test_corner_and_edge_controls_stay_on_the_frame(self):
        cases = [("Setting_Home.png", 56, 592), ("Setting_2.png", 56, 592),
                 ("mainscreen_Sound_On.png", 1084, 52), ("Level_Next.png", 1031, 309),
                 ("Level_Previous.png", 103, 309), ("mainscreen_Play_1.png", 592, 219)]
        for name, x, y in cases:
            with self.subTest(name=name):
                l, b, r, t = box(name, x, y)
                self.assertTrue(l >= 0 and b >= 0 and r <= FRAME[0] and t <= FRAME[1],
                                (l, b, r, t))

    def test_titles_fit_above_the_bar_and_below_the_top(self):
        for name, x, y, below in [("Loading_Title.png", 568, 387, "Loading_Progress_back.png"),
                                  ("MS_Title.png", 582, 383, "mainscreen_Play_1.png")]:
            with self.subTest(name=name):
                l, b, r, t = box(name, x, y, anchor=(0.5, 0.0))
                self.assertLessEqual(t, FRAME[1])
                self.assertGreaterEqual(l, 0)
                self.assertLessEqual(r, FRAME[0])
                under = box(below, 568 if below.startswith("Loading") else 592,
                            189 if below.startswith("Loading") else 219)
                self.assertLess(under[3], b, "the title clears what lies below it")

    def test_level_cards_and_page_buttons_do_not_overlap(self):
        boxes = [box("Level_Main_1.png", x, y) for x, y in CARD_PLACES]
        boxes += [box("Level_Next.png", 1031, 309), box("Level_Previous.png", 103, 309)]
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                with self.subTest(i=i, j=j):
                    self.assertFalse(overlap(boxes[i], boxes[j]))

    def test_level_complete_buttons_sit_apart_on_the_panel(self):
        pw, ph = load("Level_Complated_Popup.png").size
        l, b, r, t = opaque_box("Level_Complated_Popup.png")
        boxes = []
        for k, (x, y) in enumerate(DONE_BUTTONS, 1):
            bx = box("Level_Complated_Btn_%d.png" % k, x, y)
            # in the panel's own coordinates (it is centred at (568, 320))
            px0, py0 = bx[0] - (568 - pw / 2), bx[1] - (320 - ph / 2)
            px1, py1 = bx[2] - (568 - pw / 2), bx[3] - (320 - ph / 2)
            with self.subTest(button=k):
                self.assertTrue(l <= px0 and px1 <= r and b <= py0 and py1 <= t,
                                "button %d lies on the panel" % k)
            boxes.append(bx)
        for i in range(3):
            self.assertFalse(overlap(boxes[i], boxes[i + 1]))

    def test_hint_close_button_sits_on_the_popup_corner(self):
        pw, ph = load("Common_Hint_Popup.png").size
        l, b, r, t = opaque_box("Common_Hint_Popup.png")
        corner = (r - pw / 2 + 568, t - ph / 2 + 320)
        cw, ch = load("Setting_Close.png").size
        dist = ((corner[0] - 739) ** 2 + (corner[1] - 441) ** 2) ** 0.5
        self.assertLess(dist, min(cw, ch) / 2, "the corner lies under the close button")
        for n in range(1, 13):
            with self.subTest(hint=n):
                hw, hh = load("Common_Hint_%d.png" % n).size
                self.assertLessEqual(hw, r - l)
                self.assertLessEqual(hh, t - b)

    def test_rate_panel_holds_its_close_button_stars_and_buttons(self):
        panel = load("RP_Back_Panel.png")
        pw, ph = panel.size
        cw, chh = load("Rate_Close_Button.png").size
        self.assertLessEqual(537 + cw / 2, pw)
        self.assertLessEqual(368 + chh / 2, ph)
        self.assertGreater(alpha_at(panel, 537, 368), 200, "the close button sits on the card")
        sw, sh = load("RP_Star_Off.png").size
        self.assertLessEqual(sw, 99, "neighbouring stars do not overlap")
        for k in range(5):
            x, y = 93.5 + 99 * k, 0.55 * ph
            with self.subTest(star=k + 1):
                self.assertGreater(alpha_at(panel, x, y), 200)
                self.assertGreaterEqual(x - sw / 2, 0)
                self.assertLessEqual(x + sw / 2, pw)
        bw, bh = load("RP_Rate.png").size
        self.assertLess(0.25 * ph + bh / 2, 0.55 * ph - sh / 2, "button below the stars")
        tw, th = load("RP_Rate_Us.png").size
        self.assertLess(0.55 * ph + sh / 2, 0.83 * ph - th / 2 + 8, "title above the stars")
        self.assertLessEqual(0.83 * ph + th / 2, ph)

    def test_more_apps_frame_shows_the_icon_through_its_window_only(self):
        frame = rgba("More_App_Icon_0.png")[:, :, 3]
        fh, fw = frame.shape
        cx, cy = int(0.5 * fw), int(fh - 0.6 * fh)      # icon centre, picture rows
        self.assertEqual(frame[cy, cx], 0, "window is transparent")
        for k in range(1, 10):
            icon = rgba("More_App_Icon_%d.png" % k)[:, :, 3]
            ih, iw = icon.shape
            x0, y0 = cx - iw // 2, cy - ih // 2
            with self.subTest(icon=k):
                self.assertTrue(x0 >= 0 and y0 >= 0 and x0 + iw <= fw and y0 + ih <= fh)
                under = frame[y0:y0 + ih, x0:x0 + iw]
                # every icon pixel is inside the window or hidden under the frame
                self.assertEqual(int(((icon > 128) & (under < 8) & ~_window(frame, cx, cy)
                                      [y0:y0 + ih, x0:x0 + iw]).sum()), 0)
                self.assertGreater((icon[ih // 2 - 20:ih // 2 + 20, iw // 2 - 20:iw // 2 + 20]
                                    > 250).mean(), 0.99, "the icon fills the window")

    def test_rate_backdrop_covers_every_screen_from_its_off_centre_place(self):
        # placed at (568, 320) from the screen's lower-left corner, centred on that point
        w, h = load("RP_BG.png").size
        self.assertGreaterEqual(w / 2, 568)
        self.assertGreaterEqual(w / 2, WIDEST_VISIBLE[0] - 568)
        self.assertGreaterEqual(h / 2, WIDEST_VISIBLE[1] - 320)

    def test_translucent_backdrops(self):
        black = rgba("Black_Bg.png")
        self.assertTrue(140 <= black[:, :, 3].mean() <= 166, "about 60 % black")
        self.assertLess(black[:, :, :3].max(), 20)
        rp = rgba("RP_BG.png")
        dim = rp[:, :, 3].mean() / 255 * 150 / 255      # drawn at opacity 150
        self.assertTrue(0.4 <= dim <= 0.7, dim)
        self.assertLess(rp[:, :, :3].mean(), 60)
        self.assertLessEqual(rgba("Ad_Size.png")[:, :, 3].max(), 16)

    def test_particle_textures_are_white_with_straight_alpha(self):
        for name in ["Particle_Sparkle.png", "Particle_Confetti.png"]:
            px = rgba(name).reshape(-1, 4)
            soft = px[(px[:, 3] > 10) & (px[:, 3] < 200)]
            with self.subTest(name=name):
                if len(soft):
                    # premultiplied pixels would darken towards the edge
                    self.assertGreater(soft[:, :3].min(), 200)
                self.assertGreater(px[px[:, 3] > 200][:, :3].min(), 200)

    def test_hand_fingertip_is_at_its_anchor(self):
        hand = rgba("hand_indigation.png")[:, :, 3]
        h, w = hand.shape
        ys, xs = np.nonzero(hand > 128)
        i = np.argmin(xs + ys)                  # the hand's most upper-left point
        self.assertLess(abs(xs[i] - 0.1 * w), 0.08 * w)
        self.assertLess(abs(ys[i] - 0.1 * h), 0.08 * h)
        # nothing of the hand is cut off by the picture's edges
        edges = [hand[0], hand[-1], hand[:, 0], hand[:, -1]]
        self.assertLessEqual(max(int(e.max()) for e in edges), 16)


def _window(alpha, cx, cy):
    """The transparent region connected to (cx, cy) (the frame's window)."""
    h, w = alpha.shape
    clear = alpha < 8
    seen = np.zeros_like(clear)
    stack = [(cy, cx)]
    while stack:
        y, x = stack.pop()
        if 0 <= y < h and 0 <= x < w and clear[y, x] and not seen[y, x]:
            seen[y, x] = True
            stack.extend(((y + 1, x), (y - 1, x), (y, x + 1), (y, x - 1)))
    return seen


class LevelOne(unittest.TestCase):
    def test_every_target_sits_in_its_basket_and_shows_above_the_rim(self):
        for n, (tx, ty) in LEVEL_1_TARGETS.items():
            k = (n - 1) // 8 + 1
            back = load("Level_1_Basket_%d_Back.png" % k)
            up = load("Level_1_Basket_%d_Up.png" % k)
            item = load("Level_1_Main_Item_%d.png" % n)
            mw, mh = item.size
            ys = np.nonzero(np.asarray(item.getchannel("A")).max(axis=1) > 128)[0]
            lowest = ty - mh / 2 + (mh - 1 - ys.max())     # lowest visible row, basket coords
            with self.subTest(item=n):
                # the bottom of the picture rests on the basket, it does not float above it
                self.assertGreater(alpha_at(back, tx, lowest + 4), 128, "rests in the basket")
                bw, bh = back.size
                self.assertTrue(tx - mw / 2 >= 0 and tx + mw / 2 <= bw
                                and ty - mh / 2 >= 0 and ty + mh / 2 <= bh,
                                "the placed picture is not cut off by its basket")
                self.assertEqual(alpha_at(up, tx, ty + 26), 0,
                                 "the top of the placed picture shows above the front rim")

    def test_front_rim_covers_the_bottom_of_the_front_pictures(self):
        # the lowest target sits in the basket, its bottom behind the front wall
        for n in (5, 10, 18):
            tx, ty = LEVEL_1_TARGETS[n]
            k = (n - 1) // 8 + 1
            with self.subTest(item=n):
                self.assertGreater(alpha_at(load("Level_1_Basket_%d_Up.png" % k), tx, ty - 30),
                                   200)

    def test_baskets_stay_on_the_frame_and_clear_of_the_panel(self):
        panel = box("Level_1_Panel.png", *PANEL_POS)
        for k, (x, y) in BASKETS.items():
            b = box("Level_1_Basket_%d_Back.png" % k, x, y)
            with self.subTest(basket=k):
                self.assertFalse(overlap(b, panel))
                self.assertTrue(b[0] >= 0 and b[1] >= 0 and b[3] <= FRAME[1])
        # the drag picture flies to 50 points above a basket's centre: onto the pile
        xs = [p[0] for p in LEVEL_1_TARGETS.values()]
        ys = [p[1] for p in LEVEL_1_TARGETS.values()]
        for k in BASKETS:
            w, h = load("Level_1_Basket_%d_Back.png" % k).size
            with self.subTest(flight=k):
                self.assertTrue(min(xs) <= w / 2 <= max(xs) and min(ys) <= h / 2 + 50 <= max(ys))

    def test_panel_holds_every_slot(self):
        panel = load("Level_1_Panel.png")
        pw, ph = panel.size
        iw, ih = load("Level_1_Panel_Item_1.png").size
        for x, y in SLOTS:
            lx, ly = x - PANEL_POS[0] + pw / 2, y - PANEL_POS[1] + ph / 2
            with self.subTest(slot=(x, y)):
                self.assertGreater(alpha_at(panel, lx, ly), 200)
                self.assertTrue(lx - iw / 2 >= 0 and lx + iw / 2 <= pw
                                and ly - ih / 2 >= 0 and ly + ih / 2 <= ph)
        gaps = [SLOTS[i][1] - SLOTS[i + 1][1] for i in range(4)]
        self.assertLessEqual(ih, min(gaps), "neighbouring slot pictures do not overlap")

    def test_items_show_their_category_colour(self):
        for n in range(1, 25):
            colour = ("red", "yellow", "green")[(n - 1) // 8]
            for kind in ("Panel", "Main"):
                name = "Level_1_%s_Item_%d.png" % (kind, n)
                share = hue_share(name)
                with self.subTest(name=name, share=share):
                    self.assertEqual(max(share, key=share.get), colour)
                    self.assertGreater(share[colour], 0.4)

    def test_baskets_are_red_yellow_green(self):
        for k, colour in ((1, "red"), (2, "yellow"), (3, "green")):
            for part in ("Back", "Up"):
                name = "Level_1_Basket_%d_%s.png" % (k, part)
                share = hue_share(name)
                with self.subTest(name=name):
                    self.assertGreater(share[colour], 0.8)


class Generator(unittest.TestCase):
    """Runs the generator itself on a few pictures."""
    SOME = ["Level_1_Main_Item_1.png", "Level_1_Basket_2_Up.png", "Level_Main_7.png",
            "Common_Hint_3.png", "Loading_Title.png"]

    def run_gen(self, out, content=CONTENT, only=SOME):
        return subprocess.run([PYTHON, GENERATOR, "--out", out, "--content", content,
                               "--jobs", "1", "--only"] + list(only),
                              capture_output=True, text=True)

    def test_same_inputs_give_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            self.assertEqual(self.run_gen(a).returncode, 0)
            self.assertEqual(self.run_gen(b).returncode, 0)
            for name in self.SOME:
                with self.subTest(name=name):
                    with open(os.path.join(a, name), "rb") as fa, \
                            open(os.path.join(b, name), "rb") as fb:
                        self.assertEqual(fa.read(), fb.read())

    def _content_copy(self, tmp, edit):
        """A copy of the content folder with level 1's file changed by edit(data)."""
        folder = os.path.join(tmp, "content")
        shutil.copytree(CONTENT, folder)
        path = os.path.join(folder, "level_1.json")
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        edit(data)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False)
        return folder

    @staticmethod
    def _item(n, **changes):
        def edit(data):
            data["items"][n - 1].update(changes)
        return edit

    def test_the_content_table_decides_the_picture(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = self._content_copy(tmp, self._item(1, picture="🌶️", name="chilli"))
            out_a, out_b = os.path.join(tmp, "a"), os.path.join(tmp, "b")
            self.assertEqual(self.run_gen(out_a, only=["Level_1_Main_Item_1.png"]).returncode, 0)
            self.assertEqual(self.run_gen(out_b, folder, ["Level_1_Main_Item_1.png"]).returncode,
                             0)
            a, b = (np.asarray(Image.open(os.path.join(out, "Level_1_Main_Item_1.png")).convert("RGBA"))
                    for out in (out_a, out_b))
            self.assertGreater(np.abs(a.astype(int) - b.astype(int)).mean(), 5)

    def test_bad_tables_are_refused_with_a_message(self):
        def drop_last(data):
            data["items"].pop()

        def no_colour(data):
            data["categories"][2]["colour"] = "plaid"

        cases = {
            "item in the wrong category": self._item(9, category=1),
            "item missing": drop_last,
            "unknown drawing": self._item(16, picture="draw:rocket"),
            "picture the emoji font lacks": self._item(10, picture="Q"),
            "basket of no colour": no_colour,
        }
        for what, edit in cases.items():
            with self.subTest(case=what), tempfile.TemporaryDirectory() as tmp:
                folder = self._content_copy(tmp, edit)
                names = ["Level_1_Main_Item_%d.png" % n for n in range(1, 25)]
                res = self.run_gen(os.path.join(tmp, "out"), folder, names)
                self.assertEqual(res.returncode, 1, res.stderr)
                self.assertIn("error:", res.stderr)
                self.assertNotIn("Traceback", res.stderr)

    def test_unknown_picture_name_is_refused(self):
        with tempfile.TemporaryDirectory() as tmp:
            res = self.run_gen(tmp, only=["No_Such_Picture.png"])
            self.assertNotEqual(res.returncode, 0)
            self.assertIn("No_Such_Picture.png", res.stderr)

    def test_generator_lists_exactly_the_expected_pictures(self):
        res = subprocess.run([PYTHON, GENERATOR, "--out", "unused", "--list"],
                             capture_output=True, text=True)
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertEqual(sorted(res.stdout.split()), sorted(EXPECTED))


def make_pictures(folder):
    """Runs the generator into folder; False, with its errors, when it fails."""
    res = subprocess.run([PYTHON, GENERATOR, "--out", folder], capture_output=True, text=True)
    if res.returncode != 0:
        print(res.stderr, file=sys.stderr)
    return res.returncode == 0


if __name__ == "__main__":
    sys.exit(assets.main("check_pictures.py [--pictures DIR]", make_pictures))
