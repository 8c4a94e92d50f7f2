#!/usr/bin/python3
"""Checks the pictures of levels 2, 7, 11 and 12 against where the game puts
them, and the label font of level 11.

    /usr/bin/python3 tests/assets/check_level_layouts.py --pictures DIR

Positions come from each level's content file (the game reads the same file);
the sizes the layout needs are checked on the pictures' solid pixels.
"""
import os
import sys
import unittest

import numpy as np
from PIL import ImageFont

import level_assets as assets
from level_assets import FRAME, content, inside, overlap

LEVELS = (2, 7, 11, 12)
load = assets.picture_rgba


def items(n):
    return [int(row["item"]) for row in assets.level(n).items()]


def piece(data, name):
    return next(p for p in data["pieces"] if p["name"] == name)


def expected_names():
    """Every picture these four levels load."""
    names = []
    for n in LEVELS:
        data = content(n)
        names.append(data["background"]["file"])
        if data.get("panel", {}).get("file"):
            names.append(data["panel"]["file"])
        names += sorted({p["file"] for p in data["pieces"]})
    names += ["Level_2_Panel_Item_%d.png" % k for k in items(2)]
    objects = [int(o["object"]) for o in content(7)["rules"]["objects"]]
    names += ["Level_7_%s_Item_%d.png" % (form, k) for form in ("Main", "Panel") for k in objects]
    names += ["Level_11_Main_Item_%d.png" % k for k in items(11)]
    names += ["Level_12_Panel_Item_%d.png" % k for k in items(12)]
    return names


def solid(name, threshold=128):
    """Box (left, bottom, right, top) of a picture's solid pixels, lower-left origin."""
    img = load(name)
    ys, xs = np.nonzero(np.asarray(img.getchannel("A")) >= threshold)
    h = img.size[1]
    return xs.min(), h - ys.max() - 1, xs.max() + 1, h - ys.min()


def placed_box(name, pos, scale=1.0):
    """Design box of a picture's solid part when centred at pos with a scale."""
    w, h = load(name).size
    l, b, r, t = solid(name)
    return (pos[0] + (l - w / 2) * scale, pos[1] + (b - h / 2) * scale,
            pos[0] + (r - w / 2) * scale, pos[1] + (t - h / 2) * scale)


def frame_box(name, pos, scale=1.0):
    w, h = load(name).size
    return (pos[0] - w * scale / 2, pos[1] - h * scale / 2, pos[0] + w * scale / 2, pos[1] + h * scale / 2)


def alpha_at(name, pos, centre):
    """Alpha of a picture centred at `centre` at the design point `pos`."""
    img = load(name)
    w, h = img.size
    x, y = round(w / 2 + pos[0] - centre[0]), round(h / 2 - (pos[1] - centre[1]))
    if not (0 <= x < w and 0 <= y < h):
        return 0
    return img.getpixel((x, y))[3]


class Files(unittest.TestCase):
    def test_every_picture_exists_decodes_and_is_not_empty(self):
        for name in expected_names():
            with self.subTest(name=name):
                self.assertTrue(os.path.isfile(os.path.join(assets.PICTURES, name)), "missing")
                img = load(name)
                self.assertIsNotNone(img.getchannel("A").getbbox(), "empty")

    def test_no_two_items_of_a_level_share_a_picture(self):
        for n, fmt in ((2, "Level_2_Panel_Item_%d.png"), (11, "Level_11_Main_Item_%d.png"),
                       (12, "Level_12_Panel_Item_%d.png")):
            seen = {}
            for k in items(n):
                key = load(fmt % k).tobytes()
                with self.subTest(level=n, item=k):
                    self.assertNotIn(key, seen, "same picture as item %s" % seen.get(key))
                seen[key] = k


class Panels(unittest.TestCase):
    def check_slots(self, fmt, slots, scales=None):
        """The pictures of neighbouring slots never touch, and each sits on the screen."""
        boxes = [placed_box(fmt, s, (scales or {}).get(i, 1.0)) for i, s in enumerate(slots)]
        for i, b in enumerate(boxes):
            self.assertTrue(inside(b, (0, 0) + FRAME), "slot %d off the screen" % i)
            if i:
                self.assertFalse(overlap(b, boxes[i - 1]), "slots %d and %d touch" % (i - 1, i))

    def test_slot_pictures_stand_apart(self):
        for n, fmt in ((2, "Level_2_Panel_Item_1.png"), (12, "Level_12_Panel_Item_1.png")):
            with self.subTest(level=n):
                self.check_slots(fmt, content(n)["panel"]["slots"])
        # level 7: the biggest picture in any slot
        self.check_slots("Level_7_Panel_Item_1.png", content(7)["panel"]["slots"])

    def test_strip_holds_its_slot_pictures(self):
        for n, fmt in ((2, "Level_2_Panel_Item_%d.png"), (7, "Level_7_Panel_Item_%d.png")):
            p = content(n)["panel"]
            strip = frame_box(p["file"], p["pos"])
            for s in p["slots"]:
                with self.subTest(level=n, slot=s):
                    self.assertTrue(inside(placed_box(fmt % 1, s), strip))


class LevelTwo(unittest.TestCase):
    def test_pinned_pictures_lie_on_their_board(self):
        data = content(2)
        t = data["targets"]
        for k in items(2):
            cat = (k - 1) // 6
            board = piece(data, t["parents"][cat])
            w, h = load(board["file"]).size
            local = t["positions"][k - 1]
            pos = (board["pos"][0] - w / 2 + local[0], board["pos"][1] - h / 2 + local[1])
            with self.subTest(item=k):
                self.assertTrue(inside(placed_box(t["file"] % k, pos), placed_box(board["file"], board["pos"])))
                self.assertGreater(alpha_at(board["file"], pos, board["pos"]), 200, "on the face")

    def test_a_release_on_the_lower_board_misses_the_drop_area(self):
        """The board reaches below its drop area by more than a picture's height, so a picture
        can be let go over the board and still be refused."""
        data = content(2)
        item = load("Level_2_Panel_Item_1.png").size
        for k in (1, 2, 3):
            board = placed_box("Level_2_Board_%d.png" % k, piece(data, "board_%d" % k)["pos"])
            drop = frame_box("Level_2_Board_Dummy.png", piece(data, "drop_%d" % k)["pos"])
            with self.subTest(board=k):
                self.assertTrue(inside(drop, board), "the drop area lies on its board")
                self.assertGreater(drop[1] - board[1], item[1])
                # and the drop area is big enough to aim at: at least one picture wide
                self.assertGreaterEqual(drop[2] - drop[0], item[0])

    def test_boards_stand_between_the_top_and_the_panel(self):
        data = content(2)
        p = data["panel"]
        strip = placed_box(p["file"], p["pos"])
        for k in (1, 2, 3):
            b = placed_box("Level_2_Board_%d.png" % k, piece(data, "board_%d" % k)["pos"])
            with self.subTest(board=k):
                self.assertFalse(overlap(b, strip))
                self.assertLess(b[3], FRAME[1])


class LevelSeven(unittest.TestCase):
    def test_the_big_object_fits_inside_its_frame(self):
        data = content(7)
        for o in data["rules"]["objects"]:
            for k in (1, 2, 3):
                pos = piece(data, "board_%d" % k)["pos"]
                frame = placed_box("Level_7_Board.png", pos)
                with self.subTest(object=o["object"], board=k):
                    self.assertTrue(inside(placed_box("Level_7_Main_Item_%d.png" % o["object"], pos), frame))

    def test_an_object_is_one_size_on_the_shelf_and_in_its_frame(self):
        """The big one in the hand is the big one on its frame: a size reads as that size."""
        for o in content(7)["rules"]["objects"]:
            k = o["object"]
            with self.subTest(object=k):
                self.assertEqual(load("Level_7_Panel_Item_%d.png" % k).size, load("Level_7_Main_Item_%d.png" % k).size)

    def test_sizes_read_apart(self):
        """Big, middle and small differ by at least a fifth; the small one is still big
        enough for a small finger."""
        scales = content(7)["rules"]["scales"]
        self.assertEqual(scales, sorted(scales, reverse=True))
        for a, b in zip(scales, scales[1:]):
            self.assertGreaterEqual(a / b, 1.2)
        w = load("Level_7_Panel_Item_1.png").size[0]
        self.assertGreaterEqual(w * scales[-1], 80)

    def test_frames_lie_above_the_shelf(self):
        data = content(7)
        p = data["panel"]
        shelf = placed_box(p["file"], p["pos"])
        for k in (1, 2, 3):
            with self.subTest(board=k):
                self.assertFalse(overlap(placed_box("Level_7_Board.png", piece(data, "board_%d" % k)["pos"]), shelf))


class LevelEleven(unittest.TestCase):
    def test_the_upper_field_covers_the_frame_and_carries_the_name_plaque(self):
        data = content(11)
        self.assertEqual(load("Level_11_Bg_Up.png").size, FRAME)
        label = data["rules"]["label"]["pos"]
        up = piece(data, "up_bg")["pos"]
        for dx in (-100, 0, 100):
            self.assertGreater(alpha_at("Level_11_Bg_Up.png", (label[0] + dx, label[1]), up), 200)

    def test_placed_pictures_rest_inside_their_box(self):
        data = content(11)
        scale = data["rules"]["placed_scale"]
        for name, pos in data["rules"]["placed_pos"].items():
            box = placed_box("Level_11_Box.png", piece(data, name)["pos"])
            for k in items(11):
                with self.subTest(box=name, item=k):
                    self.assertTrue(inside(placed_box("Level_11_Main_Item_%d.png" % k, pos, scale), box))

    def test_the_picture_on_show_clears_the_name_and_the_boxes(self):
        data = content(11)
        show = data["rules"]["show_pos"]
        label = data["rules"]["label"]
        name_top = label["pos"][1] + label["size"]
        for k in items(11):
            b = placed_box("Level_11_Main_Item_%d.png" % k, show)
            with self.subTest(item=k):
                self.assertGreater(b[1], name_top)
                self.assertLess(b[3], FRAME[1])
                for box in ("box_left", "box_right"):
                    self.assertFalse(overlap(b, placed_box("Level_11_Box.png", piece(data, box)["pos"])))

    def test_the_label_font_is_round_bold_truetype_and_writes_every_name(self):
        path = os.path.join(assets.PICTURES, content(11)["rules"]["label"]["font"])
        with open(path, "rb") as f:
            self.assertIn(f.read(4), (b"\x00\x01\x00\x00", b"true", b"OTTO"))
        font = ImageFont.truetype(path, 40)
        self.assertIn("Bold", " ".join(font.getname()))
        tofu = font.getmask("\uffff").getbbox()
        for row in content(11)["items"]:
            with self.subTest(name=row["name"]):
                l, t, r, b = font.getbbox(row["name"])
                self.assertGreater(r - l, 20 * len(row["name"]) * 0.5)
                for ch in row["name"]:
                    self.assertNotEqual(font.getmask(ch).getbbox(), tofu, ch)


class LevelTwelve(unittest.TestCase):
    def test_each_placed_picture_shows_above_its_box_front_and_inside_its_box(self):
        data = content(12)
        t = data["targets"]
        for k in items(12):
            cat = data["categories"][(k - 1) // 10]
            scale = cat.get("target_scale", 1.0)
            k_box = (k - 1) // 10 + 1
            back = piece(data, "box_%d" % k_box)
            front = piece(data, "box_%d_front" % k_box)
            pos = t["positions"][k - 1]
            pic = placed_box(t["file"] % k, pos, scale)
            box = placed_box(back["file"], back["pos"])
            with self.subTest(item=k):
                # inside the box left to right, and its top half shows over the front rim
                self.assertGreaterEqual(pic[0], box[0] - 8)
                self.assertLessEqual(pic[2], box[2] + 8)
                top = (pos[0], (pos[1] + pic[3]) / 2)
                self.assertLess(alpha_at(front["file"], top, front["pos"]), 60)
                # and its bottom rests in the box: behind the front, or over the dark inside
                bottom = (pos[0], pic[1] + 4)
                self.assertGreater(max(alpha_at(front["file"], bottom, front["pos"]),
                                       alpha_at(back["file"], bottom, back["pos"])), 200)

    def test_boxes_stand_on_the_screen_below_the_slot_row(self):
        data = content(12)
        row_bottom = min(placed_box("Level_12_Panel_Item_%d.png" % 1, s)[1] for s in data["panel"]["slots"])
        for k in (1, 2, 3, 4):
            b = placed_box("Level_12_Box_%d_Front.png" % k, piece(data, "box_%d" % k)["pos"])
            with self.subTest(box=k):
                self.assertTrue(inside(b, (0, 0) + FRAME))
                self.assertLess(b[3], row_bottom)

    def test_no_box_covers_another(self):
        data = content(12)
        boxes = [placed_box("Level_12_Box_%d_Front.png" % k, piece(data, "box_%d" % k)["pos"]) for k in (1, 2, 3, 4)]
        for i in range(4):
            for j in range(i + 1, 4):
                with self.subTest(boxes=(i + 1, j + 1)):
                    self.assertFalse(overlap(boxes[i], boxes[j]))


if __name__ == "__main__":
    sys.exit(assets.main("check_level_layouts.py"))
