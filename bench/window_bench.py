#!/usr/bin/env python3
"""The real program in a real window: per scene and screen size, what a frame costs the whole
process and how the frames reach the screen.

Each case starts the pebblewick program under a private Xvfb, with Mesa's software driver and
bench/swap_hook.c preloaded (it times every swap of the window), plays an input script into it as
a finger would, and reports over the scene's measured stretch:

  cpu/tick   process CPU (user + system, every thread) per 1/60 s of wall time, ms
  cpu/frame  the same per frame presented, ms
  fps        frames presented a second (swaps of the window)
  p50 .. max the interval between presented frames, ms (a still screen presents nothing, so
             its gaps count here too)
  >33        presented intervals over 33 ms
  cpu95/max  process CPU between one presented frame and the next, 95th percentile and most, ms
             (what the frames that were drawn cost)

  bench/window_bench.py [--build DIR] [--sizes WxH,..] [--scenes WORD,..] [--threads N] [--cpu C]
                        [--env NAME=VALUE ..] [--compare NAME=VALUE] [--against DIR]

--threads sets Mesa's rasteriser threads (LP_NUM_THREADS; 0 rasterises on the calling thread)
and --cpu pins the program to one core with taskset. --env passes settings to the program
(for example PW_RENDER="direct=0" to measure with a saving turned off); --compare runs each case
a second time with that setting, interleaved, and prints both rows; --against does the same with
the program of another build folder (a copy of an older build: before and after, side by side).
"""
import argparse
import json
import math
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def screen_px(size, x, y):
    """Design point (1136x640 frame, as the levels place things) to screen pixels, top-left origin."""
    w, h = size
    if 1136.0 / 640.0 >= w / h:  # fixed width: bars of game layer above and below
        vw, vh = 1136.0, 1136.0 * h / w
        wx, wy = x, y + (vh - 640) / 2
    else:  # fixed height
        vw, vh = 640.0 * w / h, 640.0
        wx, wy = x + (vw - 1136) / 2, y
    s = w / vw
    return round(wx * s, 1), round(h - wy * s, 1)


HINT_CLOSE = (739, 441)
PLAY = (592, 219)
CONTENT = os.path.join(HERE, "..", "resources", "content")

# Where a finger lets go to try each place of a level (design points): the middle of a basket,
# board or box, or an open part of a strip or board away from the bands that refuse pictures.
PLACES = {
    1: [(341, 327), (717, 327), (499, 120)],
    2: [(216, 400), (527, 400), (836, 400)],
    3: [(450, 560), (450, 60)],
    4: [(450, 540), (450, 180)],
    5: [(450, 540), (450, 150)],
    6: [(450, 420), (450, 120)],
    7: [(222, 400), (571, 400), (917, 400)],
    8: [(300, 400), (850, 400)],
    9: [(300, 400), (850, 400)],
    10: [(300, 400), (850, 400)],
    11: [(332, 111), (828, 111)],
    12: [(181, 263), (437, 104), (973, 103), (688, 261)],
}


def level_content(level):
    with open(os.path.join(CONTENT, "level_%d.json" % level)) as f:
        return json.load(f)


def waiting_spots(level):
    """Where a level's pictures wait: its slots, or the one spot of a level without a panel."""
    c = level_content(level)
    slots = [tuple(p) for p in c.get("panel", {}).get("slots", [])]
    return slots or [tuple(c["rules"]["show_pos"])]


def close_hint(size):
    return ["90 down %g %g" % screen_px(size, *HINT_CLOSE), "92 up %g %g" % screen_px(size, *HINT_CLOSE)]


def circle(n):
    a = n * 0.05
    return 568 + 300 * math.cos(a), 330 + 150 * math.sin(a)


def drag_script(level):
    def script(size):
        lines = close_hint(size)
        lines.append("140 down %g %g" % screen_px(size, *waiting_spots(level)[0]))
        for n in range(141, 141 + 60 * 60):
            lines.append("%d move %g %g" % ((n,) + screen_px(size, *circle(n))))
        return lines
    return script


def tries(size, pairs, first, hold=12, rest=60):
    """A finger carrying a picture from a spot to a place and letting go, for each (spot, place):
    `hold` frames of moving, `rest` frames of waiting for the fly-back or the refill."""
    lines, f = [], first
    for a, b in pairs:
        lines.append("%d down %g %g" % ((f,) + screen_px(size, *a)))
        for i in range(1, hold + 1):
            t = i / float(hold)
            lines.append("%d move %g %g" % ((f + i,) + screen_px(size, *(a[0] + (b[0] - a[0]) * t,
                                                                          a[1] + (b[1] - a[1]) * t))))
        lines.append("%d up %g %g" % ((f + hold + 1,) + screen_px(size, *b)))
        f += hold + 1 + rest
    return lines


def drops_script(size):
    # The picture in the first slot tried on each basket in turn: wrong ones fly back, the right
    # one sparkles and the slot refills.
    spot = waiting_spots(1)[0]
    return close_hint(size) + tries(size, [(spot, PLACES[1][k % 3]) for k in range(24 * 3)], 140)


def play_pairs(level):
    """Every try of a whole level, as a child who tries each place in turn: the picture waiting is
    tried on each place until one keeps it (wrong ones come back), so a picture needs at most one
    try per place. Enough tries for the worst order; the run ends when the level is done."""
    c = level_content(level)
    places, spots = PLACES[level], waiting_spots(level)
    if level == 7:
        # Three stages, each laying out three pictures at once and refilling none; a fourth round
        # of tries covers those lost while a stage makes way for the next.
        return [(s, p) for _ in range(4) for s in spots for p in places]
    # A slot refills where a picture left it, so the first slot holds the next picture until the
    # level has none left to bring; the last few then wait in the other slots.
    first = len(c["items"]) - (len(spots) - 1)
    return [(spots[0], p) for _ in range(first) for p in places] + \
        [(s, p) for s in spots[1:] for p in places]


def play_script(level):
    def script(size):
        return close_hint(size) + tries(size, play_pairs(level), 140, rest=42)
    return script


def menu_play_script(size):
    p = screen_px(size, *PLAY)
    return ["420 down %g %g" % p, "422 up %g %g" % p]


def unlock_key(level):
    return level_content(level)["unlocks"]


class Scene:
    """A case: the program's arguments, the input script (size -> lines), the measured stretch in
    seconds from the start, and the level it plays (`whole`: played to its end, the stretch
    running until the level is done and AFTER_DONE more, its popup and confetti included)."""

    def __init__(self, name, argv, script, stretch, level=None, whole=False):
        self.name, self.argv, self.script, self.stretch = name, argv, script, stretch
        self.level, self.whole = level, whole


def level_scene(name, level, script, stretch, whole=False):
    return Scene(name % level, ["--level", str(level)], script, stretch, level, whole)


LEVELS = range(1, 13)
SCENES = [
    Scene("launch", [], None, (0.0, 7.0)),
    Scene("menu", [], None, (7.0, 12.0)),
    Scene("level select", [], menu_play_script, (12.5, 17.5)),
    # Play pressed at 7 s: the loading screen's arrival and, 3.5 s later, the level select's.
    Scene("select arrival", [], menu_play_script, (6.5, 13.0)),
    level_scene("level %d still", 1, None, (2.0, 7.0)),
] + [level_scene("level %d drag", n, drag_script(n), (4.0, 9.0)) for n in LEVELS] + [
    level_scene("level %d drops", 1, drops_script, (3.0, 23.0)),
]
# Whole levels take half a minute to two minutes each: run only when asked for (--scenes play).
# From the still hint, before its close is pressed (frame 90): the close and the popup's going count.
PLAYED = [level_scene("level %d play", n, play_script(n), (1.0, None), whole=True) for n in LEVELS]
AFTER_DONE = 4.0


def level_done(data, level):
    """Whether the program has written the level's unlock key (its completion) to the store."""
    try:
        db = sqlite3.connect("file:%s?mode=ro" % os.path.join(data, "settings.sqlite"), uri=True, timeout=0.1)
        try:
            row = db.execute("select value from settings where key = ?", (unlock_key(level),)).fetchone()
        finally:
            db.close()
        return bool(row and row[0])
    except sqlite3.Error:
        return False


def proc_cpu(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def percentile(xs, p):
    if not xs:
        return float("nan")
    xs = sorted(xs)
    k = min(len(xs) - 1, max(0, int(round(p / 100.0 * (len(xs) - 1)))))
    return xs[k]


def start_display(size):
    # Big enough that the window opens one to one (it shrinks to 92% of a smaller desktop).
    w, h = int(size[0] / 0.9) + 64, int(size[1] / 0.9) + 64
    for n in range(200, 260):
        if os.path.exists("/tmp/.X%d-lock" % n):
            continue
        xvfb = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "%dx%dx24" % (w, h), "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return xvfb, ":%d" % n
            if xvfb.poll() is not None:
                break
            time.sleep(0.1)
        xvfb.kill()
    sys.exit("window_bench: no Xvfb display")


def run_case(args, build, scene, size, extra_env):
    t0, t1 = scene.stretch
    xvfb, display = start_display(size)
    work_dir = tempfile.mkdtemp(prefix="pw_window_bench_")
    try:
        env = dict(os.environ)
        env.update({
            "DISPLAY": display,
            "LP_NUM_THREADS": str(args.threads),
            "LD_PRELOAD": os.path.join(build, "bench", "pw_swap_hook.so"),
            "PW_SWAP_LOG": os.path.join(work_dir, "swaps"),
            "SDL_AUDIODRIVER": "dummy",
            "GALLIUM_DRIVER": "llvmpipe",
        })
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra_env)
        cmd = [os.path.join(build, "pebblewick"), "--size", "%dx%d" % size,
               "--data-dir", os.path.join(work_dir, "data"), "--offline"] + scene.argv
        script = scene.script(size) if scene.script else []
        if script:
            with open(os.path.join(work_dir, "input"), "w") as f:
                f.write("\n".join(script) + "\n")
            cmd += ["--input", os.path.join(work_dir, "input")]
        if args.cpu is not None:
            cmd = ["taskset", "-c", str(args.cpu)] + cmd
        prog = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Stretches are timed from the process's start; the first swap marks the window's first frame.
        began = time.monotonic()
        cpu = {}
        for label, at in (("from", t0), ("to", t1)):
            if at is None:
                # The whole level: until its completion is stored (or the script has run out).
                # The script counts frames: on a busy machine the loop may run under 60 a second.
                last = began + 1.5 * int(script[-1].split()[0]) / 60.0 + args.lead + 10
                while not level_done(os.path.join(work_dir, "data"), scene.level):
                    if time.monotonic() > last or prog.poll() is not None:
                        sys.exit("window_bench: %s was not done by the end of its script" % scene.name)
                    time.sleep(0.2)
                at = time.monotonic() - began - args.lead + AFTER_DONE
            delay = began + at + args.lead - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            cpu[label] = (time.monotonic(), proc_cpu(prog.pid), proc_cpu(xvfb.pid))
        if prog.poll() is not None:
            sys.exit("window_bench: the program ended early (status %d): %s" % (prog.returncode, " ".join(cmd)))
        prog.send_signal(signal.SIGTERM)
        prog.wait(timeout=30)
        swaps, cpus, work = [], [], []
        with open(os.path.join(work_dir, "swaps")) as f:
            for line in f:
                if not line.startswith("end"):
                    v = [float(x) for x in line.split()]
                    # A frame starts when the loop wakes, or at once after the frame before when the
                    # loop is behind and does not sleep. An older hook logs no wake.
                    if len(v) >= 4 and v[2] > 0:
                        start = max((v[2], v[3]), (swaps[-1], cpus[-1]) if swaps else (0, 0))
                        work.append(((v[0] - start[0]) * 1000, (v[1] - start[1]) * 1000))
                    else:
                        work.append((float("nan"), float("nan")))
                    swaps.append(v[0])
                    cpus.append(v[1])
        # The program's monotonic clock is ours (CLOCK_MONOTONIC in both).
        lo, hi = cpu["from"][0], cpu["to"][0]
        at = [i for i, s in enumerate(swaps) if lo <= s <= hi]
        inside = [swaps[i] for i in at]
        gaps = [(b - a) * 1000 for a, b in zip(inside, inside[1:])]
        cpu_in = [cpus[i] for i in at]
        frame_cpu = [(b - a) * 1000 for a, b in zip(cpu_in, cpu_in[1:])]
        own = [work[i][0] for i in at]
        wall = hi - lo
        return {
            "wall": wall,
            "cpu": (cpu["to"][1] - cpu["from"][1]) / (wall * 60) * 1000,
            # The X server's share: what it takes to put the presented pictures on its screen.
            "xcpu": (cpu["to"][2] - cpu["from"][2]) / (wall * 60) * 1000,
            "fps": len(inside) / wall,
            "p50": percentile(gaps, 50), "p95": percentile(gaps, 95), "p99": percentile(gaps, 99),
            "max": max(gaps) if gaps else float("nan"),
            # The mean from the hook's own clock (finer than /proc's ticks), for level_peer.py.
            "cpu_mean": sum(frame_cpu) / len(frame_cpu) if frame_cpu else float("nan"),
            "cpu95": percentile(frame_cpu, 95), "cpumax": max(frame_cpu) if frame_cpu else float("nan"),
            "own95": percentile(own, 95), "ownmax": max(own) if own else float("nan"),
            "over33": sum(1 for t in own if t > 33.4),
            # Each frame over the --over limit: seconds into the stretch, its own time and its CPU.
            "slow": [(round(swaps[i] - lo, 2), round(work[i][0], 1), round(work[i][1], 1))
                     for i in at if work[i][0] > args.over],
        }
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work_dir, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(HERE, "..", "build", "release"))
    p.add_argument("--sizes", default="1136x640,2340x1080,2048x1536,2960x1440")
    p.add_argument("--scenes", default="", help="scenes whose names hold one of these words (play: whole levels)")
    p.add_argument("--levels", default="", help="only the level scenes of these levels (1,3,8)")
    p.add_argument("--slow", action="store_true", help="list each frame over --over ms: when, how long, its CPU")
    p.add_argument("--over", type=float, default=33.4, help="the frame time --slow lists frames over (ms)")
    p.add_argument("--threads", type=int, default=0)
    p.add_argument("--cpu", type=int, default=None)
    p.add_argument("--lead", type=float, default=0.5, help="seconds from the start to the window's first frame")
    p.add_argument("--env", action="append", default=[])
    p.add_argument("--compare", default="")
    p.add_argument("--against", default="", help="another build folder, run interleaved with --build")
    args = p.parse_args()
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",") if s]
    words = [w.lower() for w in args.scenes.split(",") if w]
    levels = [int(v) for v in args.levels.split(",") if v]
    scenes = [s for s in SCENES + PLAYED
              if (any(w in s.name for w in words) if words else not s.whole)
              and (not levels or s.level in levels)]
    base_env = dict(e.split("=", 1) for e in args.env)
    variants = [("", base_env, args.build)]
    if args.compare:
        k, v = args.compare.split("=", 1)
        variants.append((args.compare, dict(base_env, **{k: v}), args.build))
    if args.against:
        variants.append((os.path.basename(os.path.normpath(args.against)), base_env, args.against))
    print("LP_NUM_THREADS=%d, cpu %s%s; load: the machine's 1-minute load average after the case" %
          (args.threads, args.cpu, "".join(" " + e for e in args.env)))
    print("%-15s %-10s %-24s %8s %6s %9s %6s %6s %6s %6s %7s %6s %6s %4s %6s %6s %5s" %
          ("scene", "size", "setting", "cpu/tick", "X/tick", "cpu/frame", "fps", "p50", "p95", "p99", "max", "own95", "ownmax",
           ">33", "cpu95", "cpumax", "load"))
    for scene in scenes:
        for size in sizes:
            for label, env, build in variants:
                r = run_case(args, build, scene, size, env)
                per_frame = r["cpu"] * 60 / r["fps"] if r["fps"] > 0 else float("nan")
                with open("/proc/loadavg") as f:
                    load = float(f.read().split()[0])
                print("%-15s %-10s %-24s %8.2f %6.2f %9.2f %6.1f %6.1f %6.1f %6.1f %7.1f %6.1f %6.1f %4d %6.1f %6.1f %5.1f" %
                      (scene.name, "%dx%d" % size, label or "as shipped", r["cpu"], r["xcpu"], per_frame, r["fps"], r["p50"],
                       r["p95"], r["p99"], r["max"], r["own95"], r["ownmax"], r["over33"], r["cpu95"], r["cpumax"],
                       load), flush=True)
                if args.slow and r["slow"]:
                    print("    frames over %g ms (s into %.0f s, own ms, cpu ms): %s" %
                          (args.over, r["wall"], " ".join("%g:%g/%g" % t for t in r["slow"])), flush=True)


if __name__ == "__main__":
    main()
