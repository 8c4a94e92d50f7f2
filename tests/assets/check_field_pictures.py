#!/usr/bin/python3
"""Checks the pictures of the strip levels (3 to 6) and the board levels (8 to 10)
against the drop rules that judge them on their visible pixels.

    /usr/bin/python3 tests/assets/check_field_pictures.py --pictures DIR

Every drop is played on the pictures' alpha: the dragged picture is laid at a
grid of finger positions over the field and judged as the level judges it (the
forbidden band, the line and the band by their pixels, the strips by their
boxes, the boards by their pixels and tags). The clear areas below are written
down here, apart from the generator: where each band may show, and so where a
child may put a picture.
"""
import functools
import sys
import unittest

import numpy as np

import level_assets as assets
from level_assets import FRAME, alpha, box, content, size

WIDEST = (-182, -110, 1318, 750)      # the field seen on 21:9 phones and 4:3 tablets
STRIP_LEVELS = (3, 4, 5, 6)
BOARD_LEVELS = (8, 9, 10)
# Rows (y up) outside which each level's forbidden band is clear.
BAND_ROWS = {3: (220, 335), 4: (334, 426), 5: (342, 446), 6: (570, 10000)}
LINE_HALF_WIDTH = 30   # the dividing line shows only this close to the seam of the boards
BAND_TOP = 160         # the bottom band shows only below this row
# the world canvas the pieces are laid on, in design points
X0, Y0, X1, Y1 = -420, -320, 1560, 840
ALPHA_LIMIT = 50 / 255.0
STEP = 12


@functools.lru_cache(maxsize=None)
def world(n, piece_name):
    """A piece's alpha laid on the world canvas; rows count down from Y1."""
    piece = pieces(n)[piece_name]
    out = np.zeros((Y1 - Y0, X1 - X0), np.float32)
    left, _, _, top = box(piece["file"], piece["pos"], piece.get("anchor", (0.5, 0.5)))
    a = alpha(piece["file"])
    c, r = int(round(left - X0)), int(round(Y1 - top))
    out[r:r + a.shape[0], c:c + a.shape[1]] = a
    return out


def pieces(n):
    return {p["name"]: p for p in content(n)["pieces"]}


def tag_of(n, item):
    k = assets.level(n).category_of(item)
    if not k:
        raise AssertionError("item %d has no category" % item)
    return content(n)["categories"][k - 1]["tag"]


def drag_file(n, item):
    return content(n)["drag"]["file"] % item


def patch(n, item, centre):
    """The dragged picture's alpha and where it lies on the world canvas."""
    a = alpha(drag_file(n, item))
    h, w = a.shape
    c = int(round(centre[0] - w / 2 - X0))
    r = int(round(Y1 - (centre[1] + h / 2)))
    return a, r, c


def touches(n, piece_name, item, centre):
    a, r, c = patch(n, item, centre)
    b = world(n, piece_name)[r:r + a.shape[0], c:c + a.shape[1]]
    return bool(np.any((a > 0) & (b > 0) & (a * a + b * b > ALPHA_LIMIT)))


def visible_rows_cols(n, item, centre):
    """Design rows and columns covered by the dragged picture's visible pixels."""
    a, _, _ = patch(n, item, centre)
    ys, xs = np.nonzero(a > 0)
    h, w = a.shape
    left, top = centre[0] - w / 2, centre[1] + h / 2
    return top - ys, left + xs


def strip_verdict(n, item, finger):
    """The strip that takes the drop, or None: the level's own rule."""
    doc = content(n)
    rules = doc["rules"]
    x, y = finger
    centre = (x, y + 60)
    if any(touches(n, name, item, centre) for name in rules["refuse"]):
        return None
    fx, fy, fw, fh = rules["finger_rect"]
    rect = (x + fx, y + fy, x + fx + fw, y + fy + fh)
    for name in doc["bins"]:
        p = pieces(n)[name]
        l, b, r, t = box(p["file"], p["pos"])
        if not (l <= rect[2] and rect[0] <= r and b <= rect[3] and rect[1] <= t):
            continue
        if x > rules["max_x"] or p["tag"] != tag_of(n, item):
            continue
        if y < rules.get("min_y", {}).get(name, -1e9) or y > rules.get("max_y", {}).get(name, 1e9):
            continue
        return name
    return None


def board_verdict(n, item, finger):
    doc = content(n)
    centre = (finger[0], finger[1] + 60)
    if any(touches(n, name, item, centre) for name in doc["rules"]["refuse"]):
        return None
    for name in doc["bins"]:
        if pieces(n)[name]["tag"] == tag_of(n, item) and touches(n, name, item, centre):
            return name
    return None


def sample_items(n):
    """Per category the widest and the tallest picture: the hardest to fit."""
    out = []
    for cat in content(n)["categories"]:
        nums = range(cat["first"], cat["last"] + 1)
        out.append(max(nums, key=lambda k: size(drag_file(n, k))[0]))
        out.append(max(nums, key=lambda k: size(drag_file(n, k))[1]))
    return sorted(set(out))


def fingers(n, item):
    """Finger positions where the whole dragged picture is on the 1136 x 640 screen."""
    w, h = size(drag_file(n, item))
    for x in range(int(w / 2), int(FRAME[0] - w / 2) + 1, STEP):
        for y in range(int(h / 2) - 60, int(FRAME[1] - h / 2) - 60 + 1, STEP):
            yield x, y


def upper_and_lower(n):
    doc = content(n)
    band_y = pieces(n)["forbidden"]["pos"][1]
    return {name: pieces(n)[name]["pos"][1] > band_y for name in doc["bins"]}


class Files(unittest.TestCase):
    def test_every_picture_a_level_names_exists_as_rgba(self):
        for n in STRIP_LEVELS + BOARD_LEVELS:
            doc = content(n)
            names = [doc["background"]["file"], doc["panel"]["file"]]
            names += [p["file"] for p in doc["pieces"]]
            for it in doc["items"]:
                names += [doc["panel"]["item"] % it["item"], doc["drag"]["file"] % it["item"]]
            for name in names:
                with self.subTest(level=n, name=name):
                    img = assets.picture(name)
                    self.assertEqual((img.format, img.mode), ("PNG", "RGBA"))
                    self.assertGreater(np.asarray(img)[:, :, 3].max(), 200)

    def test_panel_pictures_fit_their_slots_and_panel(self):
        for n in STRIP_LEVELS + BOARD_LEVELS:
            doc = content(n)
            slots = doc["panel"]["slots"]
            gap = min(abs(a[0] - b[0]) + abs(a[1] - b[1]) for a, b in zip(slots, slots[1:]))
            panel = box(doc["panel"]["file"], doc["panel"]["pos"])
            for it in doc["items"]:
                name = doc["panel"]["item"] % it["item"]
                w, h = size(name)
                with self.subTest(level=n, name=name):
                    self.assertLessEqual(max(w, h), gap, "slot pictures do not overlap")
                    for s in slots:
                        l, b, r, t = box(name, s)
                        self.assertTrue(panel[0] <= l and r <= panel[2] and panel[1] <= b
                                        and t <= panel[3], "inside the panel")

    def test_the_same_item_reads_the_same_in_panel_and_hand(self):
        for n in STRIP_LEVELS + BOARD_LEVELS:
            doc = content(n)
            for it in doc["items"]:
                pw, _ = size(doc["panel"]["item"] % it["item"])
                dw, _ = size(doc["drag"]["file"] % it["item"])
                with self.subTest(level=n, item=it["item"]):
                    self.assertTrue(70 <= dw <= pw <= 100, (dw, pw))


class Strips(unittest.TestCase):
    def test_the_band_is_clear_outside_its_rows_and_closed_across_the_field(self):
        for n in STRIP_LEVELS:
            lo, hi = BAND_ROWS[n]
            band = world(n, "forbidden")
            rows = Y1 - np.arange(Y1 - Y0)
            with self.subTest(level=n):
                outside = (rows < lo) | (rows > hi)
                self.assertEqual(float(band[outside].max()), 0.0, "clear outside its rows")
                cols = slice(WIDEST[0] - X0, WIDEST[2] - X0)
                solid = (band[:, cols] > 0.99).any(axis=0)
                self.assertTrue(solid.all(), "no column of the field lets a picture through")

    def test_the_field_has_no_hole_where_the_background_is_hidden(self):
        for n in STRIP_LEVELS:
            if not content(n)["background"].get("hidden"):
                continue
            cover = np.zeros((Y1 - Y0, X1 - X0), np.float32)
            for name in pieces(n):
                cover = np.maximum(cover, world(n, name))
            view = cover[Y1 - WIDEST[3]:Y1 - WIDEST[1], WIDEST[0] - X0:WIDEST[2] - X0]
            with self.subTest(level=n):
                self.assertGreater(float(view.min()), 0.99)

    def test_drops_on_every_part_of_a_strip(self):
        """A picture wholly on its own side of the band and left of the panel is taken by its
        strip; no picture is ever taken by a strip on the other side of the band."""
        for n in STRIP_LEVELS:
            lo, hi = BAND_ROWS[n]
            upper = upper_and_lower(n)
            rules = content(n)["rules"]
            for item in sample_items(n):
                own = [name for name in content(n)["bins"]
                       if pieces(n)[name]["tag"] == tag_of(n, item)][0]
                taken = missed = 0
                for finger in fingers(n, item):
                    got = strip_verdict(n, item, finger)
                    rows, _ = visible_rows_cols(n, item, (finger[0], finger[1] + 60))
                    above, below = rows.min() > hi, rows.max() < lo
                    on_own_side = above if upper[own] else below
                    if got is not None:
                        taken += 1
                        self.assertEqual(got, own)
                        if len(set(upper.values())) == 2:
                            self.assertFalse(below if upper[own] else above,
                                             "level %d item %d taken across the band at %s"
                                             % (n, item, finger))
                    limits_ok = (finger[1] >= rules.get("min_y", {}).get(own, -1e9) and
                                 finger[1] <= rules.get("max_y", {}).get(own, 1e9))
                    if on_own_side and finger[0] <= rules["max_x"] and limits_ok and got is None:
                        missed += 1
                with self.subTest(level=n, item=item):
                    self.assertEqual(missed, 0, "drops wholly on the right strip refused")
                    self.assertGreater(taken, 200)


class Boards(unittest.TestCase):
    def seam(self, n):
        p = pieces(n)
        return (p["board_left"]["pos"][0] + p["board_right"]["pos"][0]) / 2

    def test_line_and_band_are_clear_outside_their_areas(self):
        for n in BOARD_LEVELS:
            cols = X0 + np.arange(X1 - X0)
            rows = Y1 - np.arange(Y1 - Y0)
            line, band = world(n, "line"), world(n, "band")
            with self.subTest(level=n):
                far = np.abs(cols - self.seam(n)) > LINE_HALF_WIDTH
                self.assertEqual(float(line[:, far].max()), 0.0)
                self.assertEqual(float(band[rows > BAND_TOP].max()), 0.0)
                frame = slice(WIDEST[0] - X0, WIDEST[2] - X0)
                self.assertTrue((band[:, frame] > 0.99).any(axis=0).all(), "band across the field")
                self.assertGreater(float(line.max()), 0.99)

    def test_boards_meet_under_the_line(self):
        for n in BOARD_LEVELS:
            s = int(round(self.seam(n))) - X0
            line = world(n, "line")
            with self.subTest(level=n):
                for name in ("board_left", "board_right"):
                    board = world(n, name)
                    solid = (board > 0.5) & (line < 0.99)
                    near = solid[:, s - 10:s + 11]
                    self.assertFalse(near.any(), "%s shows at the seam beside the line" % name)

    def test_drops_on_every_part_of_a_board(self):
        """A picture wholly over its own board (clear of line and band) is taken there; one
        taken is always over its own board's side of the seam."""
        for n in BOARD_LEVELS:
            s = self.seam(n)
            for item in sample_items(n):
                own = [name for name in content(n)["bins"]
                       if pieces(n)[name]["tag"] == tag_of(n, item)][0]
                board = world(n, own)
                taken = missed = 0
                for finger in fingers(n, item):
                    centre = (finger[0], finger[1] + 60)
                    got = board_verdict(n, item, finger)
                    a, r, c = patch(n, item, centre)
                    under = board[r:r + a.shape[0], c:c + a.shape[1]][a > 0]
                    rows, cols = visible_rows_cols(n, item, centre)
                    wholly = (under.min() > 0.99 and rows.min() > BAND_TOP
                              and np.abs(cols - s).min() > LINE_HALF_WIDTH)
                    if got is not None:
                        taken += 1
                        self.assertEqual(got, own)
                        self.assertEqual(centre[0] < s, own == "board_left",
                                         "level %d item %d taken at %s" % (n, item, finger))
                    elif wholly:
                        missed += 1
                with self.subTest(level=n, item=item):
                    self.assertEqual(missed, 0)
                    self.assertGreater(taken, 200)

    def test_released_over_the_panel_is_refused(self):
        for n in BOARD_LEVELS:
            doc = content(n)
            for item in sample_items(n):
                for slot in doc["panel"]["slots"]:
                    with self.subTest(level=n, item=item, slot=slot):
                        self.assertIsNone(board_verdict(n, item, slot))


if __name__ == "__main__":
    sys.exit(assets.main("check_field_pictures.py"))
