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
import os
import shutil
import signal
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


SLOT0 = (1040, 521)
BASKETS = [(341, 327), (717, 327), (499, 120)]
HINT_CLOSE = (739, 441)
PLAY = (592, 219)


def circle(n):
    import math
    a = n * 0.05
    return 568 + 300 * math.cos(a), 330 + 150 * math.sin(a)


def drag_script(size):
    lines = ["90 down %g %g" % screen_px(size, *HINT_CLOSE), "92 up %g %g" % screen_px(size, *HINT_CLOSE)]
    lines.append("140 down %g %g" % screen_px(size, *SLOT0))
    for n in range(141, 141 + 60 * 60):
        lines.append("%d move %g %g" % ((n,) + screen_px(size, *circle(n))))
    return lines


def drops_script(size):
    # The picture in the first slot tried on each basket in turn: wrong ones fly back, the right
    # one sparkles and the slot refills.
    lines = ["90 down %g %g" % screen_px(size, *HINT_CLOSE), "92 up %g %g" % screen_px(size, *HINT_CLOSE)]
    f = 140
    for k in range(24 * 3):
        a, b = SLOT0, BASKETS[k % 3]
        lines.append("%d down %g %g" % ((f,) + screen_px(size, *a)))
        for i in range(1, 13):
            t = i / 12.0
            p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            lines.append("%d move %g %g" % ((f + i,) + screen_px(size, *p)))
        lines.append("%d up %g %g" % ((f + 13,) + screen_px(size, *b)))
        f += 13 + 60
    return lines


def play_script(size):
    p = screen_px(size, *PLAY)
    return ["420 down %g %g" % p, "422 up %g %g" % p]


# name, program arguments, input script, measured stretch (seconds from the first swap)
SCENES = [
    ("launch", [], None, (0.0, 7.0)),
    ("menu", [], None, (7.0, 12.0)),
    ("level select", [], play_script, (12.5, 17.5)),
    ("level 1 still", ["--level", "1"], None, (2.0, 7.0)),
    ("level 1 drag", ["--level", "1"], drag_script, (4.0, 9.0)),
    ("level 1 drops", ["--level", "1"], drops_script, (3.0, 23.0)),
]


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
    name, argv, script, (t0, t1) = scene
    xvfb, display = start_display(size)
    work = tempfile.mkdtemp(prefix="pw_window_bench_")
    try:
        env = dict(os.environ)
        env.update({
            "DISPLAY": display,
            "LP_NUM_THREADS": str(args.threads),
            "LD_PRELOAD": os.path.join(build, "bench", "pw_swap_hook.so"),
            "PW_SWAP_LOG": os.path.join(work, "swaps"),
            "SDL_AUDIODRIVER": "dummy",
            "GALLIUM_DRIVER": "llvmpipe",
        })
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra_env)
        cmd = [os.path.join(build, "pebblewick"), "--size", "%dx%d" % size,
               "--data-dir", os.path.join(work, "data"), "--offline"] + argv
        if script:
            with open(os.path.join(work, "input"), "w") as f:
                f.write("\n".join(script(size)) + "\n")
            cmd += ["--input", os.path.join(work, "input")]
        if args.cpu is not None:
            cmd = ["taskset", "-c", str(args.cpu)] + cmd
        prog = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Stretches are timed from the process's start; the first swap marks the window's first frame.
        began = time.monotonic()
        cpu = {}
        for label, at in (("from", t0), ("to", t1)):
            delay = began + at + args.lead - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            cpu[label] = (time.monotonic(), proc_cpu(prog.pid))
        if prog.poll() is not None:
            sys.exit("window_bench: the program ended early (status %d): %s" % (prog.returncode, " ".join(cmd)))
        prog.send_signal(signal.SIGTERM)
        prog.wait(timeout=30)
        swaps, cpus = [], []
        with open(os.path.join(work, "swaps")) as f:
            for line in f:
                if not line.startswith("end"):
                    swaps.append(float(line.split()[0]))
                    cpus.append(float(line.split()[1]))
        # The program's monotonic clock is ours (CLOCK_MONOTONIC in both).
        lo, hi = cpu["from"][0], cpu["to"][0]
        inside = [s for s in swaps if lo <= s <= hi]
        gaps = [(b - a) * 1000 for a, b in zip(inside, inside[1:])]
        cpu_in = [c for s, c in zip(swaps, cpus) if lo <= s <= hi]
        frame_cpu = [(b - a) * 1000 for a, b in zip(cpu_in, cpu_in[1:])]
        wall = hi - lo
        return {
            "cpu": (cpu["to"][1] - cpu["from"][1]) / (wall * 60) * 1000,
            "fps": len(inside) / wall,
            "p50": percentile(gaps, 50), "p95": percentile(gaps, 95), "p99": percentile(gaps, 99),
            "max": max(gaps) if gaps else float("nan"),
            "over33": sum(1 for g in gaps if g > 33.4),
            "cpu95": percentile(frame_cpu, 95), "cpumax": max(frame_cpu) if frame_cpu else float("nan"),
        }
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(HERE, "..", "build", "release"))
    p.add_argument("--sizes", default="1136x640,2340x1080,2048x1536,2960x1440")
    p.add_argument("--scenes", default="")
    p.add_argument("--threads", type=int, default=0)
    p.add_argument("--cpu", type=int, default=None)
    p.add_argument("--lead", type=float, default=0.5, help="seconds from the start to the window's first frame")
    p.add_argument("--env", action="append", default=[])
    p.add_argument("--compare", default="")
    p.add_argument("--against", default="", help="another build folder, run interleaved with --build")
    args = p.parse_args()
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",") if s]
    words = [w.lower() for w in args.scenes.split(",") if w]
    scenes = [s for s in SCENES if not words or any(w in s[0] for w in words)]
    base_env = dict(e.split("=", 1) for e in args.env)
    variants = [("", base_env, args.build)]
    if args.compare:
        k, v = args.compare.split("=", 1)
        variants.append((args.compare, dict(base_env, **{k: v}), args.build))
    if args.against:
        variants.append((os.path.basename(os.path.normpath(args.against)), base_env, args.against))
    with open("/proc/loadavg") as f:
        load = f.read().split()[0]
    print("load %s, LP_NUM_THREADS=%d, cpu %s%s" % (load, args.threads, args.cpu,
                                                     "".join(" " + e for e in args.env)))
    print("%-14s %-10s %-24s %8s %9s %6s %7s %7s %7s %7s %4s %6s %6s" %
          ("scene", "size", "setting", "cpu/tick", "cpu/frame", "fps", "p50", "p95", "p99", "max", ">33", "cpu95",
           "cpumax"))
    for scene in scenes:
        for size in sizes:
            for label, env, build in variants:
                r = run_case(args, build, scene, size, env)
                per_frame = r["cpu"] * 60 / r["fps"] if r["fps"] > 0 else float("nan")
                print("%-14s %-10s %-24s %8.2f %9.2f %6.1f %7.1f %7.1f %7.1f %7.1f %4d %6.1f %6.1f" %
                      (scene[0], "%dx%d" % size, label or "as shipped", r["cpu"], per_frame, r["fps"], r["p50"], r["p95"],
                       r["p99"], r["max"], r["over33"], r["cpu95"], r["cpumax"]), flush=True)


if __name__ == "__main__":
    main()
