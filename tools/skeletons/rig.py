"""Building a character: bones, slots and parts in one world frame, animations by keys, and the
writing of the atlas page (.png + .atlas) and of the skeleton JSON.

Every character is designed in world points, y up, with the origin between its feet. All bones
stand unrotated in the setup pose, so a bone's local offset is its world position minus its
parent's, and a part drawn in world points becomes a region attachment whose centre is simply
the picture's centre minus its bone's position.
"""
import json
import math
import os

import cairo

PAD = 2          # transparent pixels around every region, so filtering never bleeds
MARGIN = 3       # extra ink room around a part's drawing (soft outlines reach past the path)
EASE = (0.42, 0.0, 0.58, 1.0)   # gentle in-and-out between keys


class RigError(Exception):
    """A character that breaks its own rules: reported as one line and a failing exit status."""


class Part:
    def __init__(self, name, slot, bone, surface, centre):
        self.name, self.slot, self.bone = name, slot, bone
        self.surface = surface
        self.width, self.height = surface.get_width(), surface.get_height()
        self.centre = centre  # world position of the picture's centre
        self.x = self.y = 0   # place in the page


class Anim:
    """Keys of one animation. Times in seconds; every key but the last eases into the next
    unless curve says "linear" or "stepped"."""

    def __init__(self, name):
        self.name = name
        self.bones = {}
        self.slots = {}

    def _keys(self, table, target, kind, keys, make, curve):
        out = []
        for i, k in enumerate(keys):
            key = {"time": round(k[0], 4)}
            key.update(make(k))
            if i + 1 < len(keys):
                if curve == "stepped":
                    key["curve"] = "stepped"
                elif curve == "ease":
                    key["curve"], key["c2"], key["c3"], key["c4"] = EASE
            out.append(key)
        table.setdefault(target, {})[kind] = out
        return self

    def rotate(self, bone, keys, curve="ease"):
        return self._keys(self.bones, bone, "rotate", keys, lambda k: {"angle": round(k[1], 3)}, curve)

    def translate(self, bone, keys, curve="ease"):
        return self._keys(self.bones, bone, "translate", keys,
                          lambda k: {"x": round(k[1], 3), "y": round(k[2], 3)}, curve)

    def scale(self, bone, keys, curve="ease"):
        return self._keys(self.bones, bone, "scale", keys,
                          lambda k: {"x": round(k[1], 4), "y": round(k[2], 4)}, curve)

    def alpha(self, slot, keys, curve="linear"):
        return self._keys(self.slots, slot, "color", keys,
                          lambda k: {"color": "ffffff%02x" % round(k[1] * 255)}, curve)

    def duration(self):
        end = 0.0
        for table in (self.bones, self.slots):
            for timelines in table.values():
                for keys in timelines.values():
                    end = max(end, keys[-1]["time"])
        return end

    def pose_at(self, which):
        """Values of every timeline at its first or last key, for checking that animations meet."""
        pose = {}
        for table, tag in ((self.bones, "bone"), (self.slots, "slot")):
            for target, timelines in table.items():
                for kind, keys in timelines.items():
                    k = keys[0] if which == "start" else keys[-1]
                    pose[(tag, target, kind)] = tuple(v for n, v in sorted(k.items())
                                                      if n not in ("time", "curve", "c2", "c3", "c4"))
        return pose


class Rig:
    def __init__(self, name):
        self.name = name
        self.bones = []       # (name, parent, world x, world y, length)
        self.world = {}
        self.slots = []       # (slot, bone, attachment, colour)
        self.parts = []
        self.anims = []

    # ------------------------------------------------------------ structure

    def bone(self, name, parent, x, y, length=0):
        if name in self.world:
            raise RigError("%s: bone %s twice" % (self.name, name))
        if parent is not None and parent not in self.world:
            raise RigError("%s: bone %s before its parent %s" % (self.name, name, parent))
        self.bones.append((name, parent, x, y, length))
        self.world[name] = (x, y)
        return name

    def part(self, slot, bone, draw, alpha=1.0):
        """Draws one body part with draw(ctx) in world points (y up) and puts it in a new slot
        on the bone. The slot's setup alpha is alpha (0 for parts that animations reveal)."""
        if bone not in self.world:
            raise RigError("%s: part %s on unknown bone %s" % (self.name, slot, bone))
        rec = cairo.RecordingSurface(cairo.CONTENT_COLOR_ALPHA, None)
        ctx = cairo.Context(rec)
        ctx.scale(1, -1)  # world y up; the recording is y down
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        draw(ctx)
        x0, y0, w, h = rec.ink_extents()
        if w <= 0 or h <= 0:
            raise RigError("%s: part %s draws nothing" % (self.name, slot))
        left, top = math.floor(x0) - MARGIN, math.floor(y0) - MARGIN
        iw, ih = math.ceil(x0 + w) + MARGIN - left, math.ceil(y0 + h) + MARGIN - top
        img = cairo.ImageSurface(cairo.FORMAT_ARGB32, iw, ih)
        c2 = cairo.Context(img)
        c2.set_source_surface(rec, -left, -top)
        c2.paint()
        # Centre in world points: the recording's y runs down, the world's up.
        centre = (left + iw / 2.0, -(top + ih / 2.0))
        self.parts.append(Part(slot, slot, bone, img, centre))
        self.slots.append((slot, bone, slot, alpha))
        return slot

    def anim(self, name):
        a = Anim(name)
        self.anims.append(a)
        return a

    # ------------------------------------------------------------ checks

    def check(self, pairs=()):
        bone_names = set(self.world)
        slot_names = {s[0] for s in self.slots}
        for a in self.anims:
            for b in a.bones:
                if b not in bone_names:
                    raise RigError("%s/%s keys unknown bone %s" % (self.name, a.name, b))
            for s in a.slots:
                if s not in slot_names:
                    raise RigError("%s/%s keys unknown slot %s" % (self.name, a.name, s))
            # Every animation starts and ends in the setup pose, so any two follow each other
            # (and a loop wraps) without a jump.
            for which in ("start", "end"):
                for (tag, target, kind), values in a.pose_at(which).items():
                    if kind == "rotate" and abs(values[0]) > 1e-6:
                        raise RigError("%s/%s: %s %s does not %s at rest" % (self.name, a.name, target, kind, which))
                    if kind == "translate" and any(abs(v) > 1e-6 for v in values):
                        raise RigError("%s/%s: %s %s does not %s at rest" % (self.name, a.name, target, kind, which))
                    if kind == "scale" and any(abs(v - 1) > 1e-6 for v in values):
                        raise RigError("%s/%s: %s %s does not %s at rest" % (self.name, a.name, target, kind, which))
                    if kind == "color":
                        setup = [s[3] for s in self.slots if s[0] == target][0]
                        if values[0] != "ffffff%02x" % round(setup * 255):
                            raise RigError("%s/%s: %s colour does not %s at rest" % (self.name, a.name, target, which))
            for table in (a.bones, a.slots):
                for timelines in table.values():
                    for keys in timelines.values():
                        if keys[0]["time"] != 0:
                            raise RigError("%s/%s: a timeline starts after 0" % (self.name, a.name))
        for x, y in pairs:
            da, db = self.find_anim(x).duration(), self.find_anim(y).duration()
            if da <= 0 or db <= 0:
                raise RigError("%s: %s or %s is empty" % (self.name, x, y))

    def find_anim(self, name):
        for a in self.anims:
            if a.name == name:
                return a
        raise RigError("%s has no animation %s" % (self.name, name))

    def bounds(self):
        xs, ys = [], []
        for p in self.parts:
            cx, cy = p.centre
            xs += [cx - p.width / 2.0, cx + p.width / 2.0]
            ys += [cy - p.height / 2.0, cy + p.height / 2.0]
        return min(xs), min(ys), max(xs), max(ys)

    # ------------------------------------------------------------ output

    def _pack(self):
        """Shelf packing, tallest first, into the narrowest power-of-two page that holds all."""
        order = sorted(self.parts, key=lambda p: (-p.height, -p.width, p.name))
        for width in (256, 512, 1024, 2048):
            x = y = shelf = 0
            fits = True
            for p in order:
                if p.width + 2 * PAD > width:
                    fits = False
                    break
                if x + p.width + 2 * PAD > width:
                    x, y, shelf = 0, y + shelf, 0
                p.x, p.y = x + PAD, y + PAD
                x += p.width + 2 * PAD
                shelf = max(shelf, p.height + 2 * PAD)
            height = y + shelf
            if fits and height <= width:
                page_h = 1
                while page_h < height:
                    page_h *= 2
                return width, page_h
        raise RigError("%s does not fit one 2048 page" % self.name)

    def write(self, out_dir):
        pw, ph = self._pack()
        page = cairo.ImageSurface(cairo.FORMAT_ARGB32, pw, ph)
        ctx = cairo.Context(page)
        for p in self.parts:
            ctx.set_source_surface(p.surface, p.x, p.y)
            ctx.paint()
        png = self.name + ".png"
        page.write_to_png(os.path.join(out_dir, png))

        lines = ["", png, "size: %d,%d" % (pw, ph), "format: RGBA8888", "filter: Linear,Linear",
                 "repeat: none"]
        for p in sorted(self.parts, key=lambda p: p.name):
            lines += [p.name, "  rotate: false", "  xy: %d, %d" % (p.x, p.y),
                      "  size: %d, %d" % (p.width, p.height), "  orig: %d, %d" % (p.width, p.height),
                      "  offset: 0, 0", "  index: -1"]
        with open(os.path.join(out_dir, self.name + ".atlas"), "w") as f:
            f.write("\n".join(lines) + "\n")

        x0, y0, x1, y1 = self.bounds()
        bones = []
        for name, parent, x, y, length in self.bones:
            b = {"name": name}
            if parent is not None:
                px, py = self.world[parent]
                b["parent"] = parent
                if length:
                    b["length"] = length
                if x != px:
                    b["x"] = round(x - px, 3)
                if y != py:
                    b["y"] = round(y - py, 3)
            bones.append(b)
        slots, attachments = [], {}
        for (slot, bone, att, alpha), p in zip(self.slots, self.parts):
            s = {"name": slot, "bone": bone, "attachment": att}
            if alpha != 1.0:
                s["color"] = "ffffff%02x" % round(alpha * 255)
            slots.append(s)
            bx, by = self.world[bone]
            attachments[slot] = {att: {"x": round(p.centre[0] - bx, 3), "y": round(p.centre[1] - by, 3),
                                       "width": p.width, "height": p.height}}
        animations = {}
        for a in self.anims:
            entry = {}
            if a.slots:
                entry["slots"] = a.slots
            if a.bones:
                entry["bones"] = a.bones
            animations[a.name] = entry
        doc = {
            "skeleton": {"hash": self.name.lower(), "spine": "3.8.99", "x": round(x0, 2), "y": round(y0, 2),
                         "width": round(x1 - x0, 2), "height": round(y1 - y0, 2), "images": "./", "audio": ""},
            "bones": bones,
            "slots": slots,
            "skins": [{"name": "default", "attachments": attachments}],
            "animations": animations,
        }
        with open(os.path.join(out_dir, self.name + ".json"), "w") as f:
            json.dump(doc, f, indent=1, sort_keys=False)
            f.write("\n")
        return pw, ph
