"""A level's content file (resources/content/level_N.json), as the picture
generator, the preview and the picture checks read it: the same file the game
reads, so every position is written once.

    lv = content.Level(data)            # data: the parsed JSON
    lv.items()                          # [{"item": 1, "category": 1, ...}, ...] by number
    lv.piece("basket_1")["pos"]         # a piece of the field
    lv.panel_pos(), lv.slots()          # the panel strip and its slot centres
    lv.target(n)                        # item n's hidden target, in its parent's space
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT_DIR = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "content"))


class ContentError(Exception):
    pass


def load(level, folder=CONTENT_DIR):
    path = os.path.join(folder, "level_%d.json" % level)
    try:
        with open(path, encoding="utf-8") as f:
            return Level(json.load(f))
    except (OSError, UnicodeDecodeError, ValueError) as e:
        raise ContentError("cannot read %s: %s" % (os.path.basename(path), e))


class Level:
    def __init__(self, data):
        if not isinstance(data, dict) or "level" not in data:
            raise ContentError("not a level content file")
        self.data = data
        self.number = data["level"]
        self.name = "level_%d.json" % self.number

    def fail(self, what):
        raise ContentError("%s: %s" % (self.name, what))

    # items and categories ------------------------------------------------------
    def categories(self):
        return self.data.get("categories", [])

    def category_of(self, item):
        for k, cat in enumerate(self.categories(), 1):
            if cat["first"] <= item <= cat["last"]:
                return k
        return 0

    def item_count(self):
        cats = self.categories()
        return cats[-1]["last"] if cats else 0

    def items(self):
        """The items in number order, checked against the category ranges."""
        by_number = {}
        for row in self.data.get("items", []):
            try:
                n, cat = int(row["item"]), int(row["category"])
            except (KeyError, TypeError, ValueError):
                self.fail("bad item %r" % (row,))
            if n in by_number:
                self.fail("item %d listed twice" % n)
            if self.category_of(n) != cat:
                self.fail("item %d cannot be in category %s" % (n, cat))
            if not row.get("picture"):
                self.fail("item %d has no picture" % n)
            by_number[n] = row
        missing = sorted(set(range(1, self.item_count() + 1)) - set(by_number))
        if missing:
            self.fail("items missing: %s" % missing)
        return [by_number[n] for n in range(1, self.item_count() + 1)]

    # the field ---------------------------------------------------------------
    def pieces(self):
        return self.data.get("pieces", [])

    def piece(self, name):
        for p in self.pieces():
            if p["name"] == name:
                return p
        self.fail("no piece %r" % name)

    def bins(self):
        """Bin area names in test order."""
        return [b if isinstance(b, str) else b["area"] for b in self.data.get("bins", [])]

    def panel(self):
        return self.data.get("panel", {})

    def panel_pos(self):
        return tuple(self.panel()["pos"])

    def slots(self):
        return [tuple(s) for s in self.panel().get("slots", [])]

    def target(self, item):
        """(x, y) of item's target in its parent's space, and the parent's name
        (None for the game layer)."""
        t = self.data["targets"]
        parents = t.get("parents")
        parent = parents[self.category_of(item) - 1] if parents else None
        return tuple(t["positions"][item - 1]), parent

    def rule(self, path, default=None):
        v = self.data.get("rules", {})
        for name in path.split("."):
            if not isinstance(v, dict) or name not in v:
                return default
            v = v[name]
        return v
