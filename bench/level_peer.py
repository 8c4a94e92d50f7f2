#!/usr/bin/env python3
"""Level 1 with a picture dragged round the board, in a real window, drawn by the game itself and
by SDL2's SDL_Renderer (its GLES2 and its software backend) drawing the same frames, taken in
turns in one run.

For each size:
  1. the game plays window_bench's `level 1 drag` once under Xvfb with PW_RECORD_FRAMES set: its
     renderer writes what it queues in frames RECORD_FIRST.. (pages, corners, texture
     coordinates, colours, blends), the pictures those frames sample and its screen after the
     last one (engine/render/frame_recorder.h). That run is not measured.
  2. --rounds times, in turns (each round starting with another side): the game as shipped
     (window_bench's case, its swap hook counting the presents), and pw_frame_replay drawing the
     recorded frames in a window of the same size on each backend at 60 a second, each in an
     Xvfb of its own with the same Mesa software driver, LP_NUM_THREADS and core.
  3. Per side: the process CPU per presented frame and the X server's, over the same 5 s stretch;
     the ratio ours/side for the process alone and with the X server counted; how far each SDL
     side's drawing of the last recorded frame is from the game's own screen of it.

  bench/level_peer.py [--build DIR] [--sizes WxH,..] [--threads N] [--cpu C] [--rounds N]
                      [--record-env NAME=VALUE] [--shots DIR]

--record-env sets something for the recording run only: PW_RENDER=saving=0 hands the SDL sides
every picture's whole quad as placed (what a program written for SDL_Renderer draws) instead of
what the game queues as shipped (margins trimmed, opaque middles apart). --shots keeps each
size's game screen and the SDL sides' drawings of it.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import window_bench as wb  # noqa: E402

RECORD_FIRST, RECORD_COUNT = 240, 300  # 4 s to 9 s after the start: the drag is well under way
STRETCH = (1.0, 6.0)  # of a replay, seconds from its start (the pictures load in the first)
DRAG = [s for s in wb.SCENES if s.name == "level 1 drag"][0]
SIDES = ["ours", "opengles2", "software"]


def record(args, size, into):
    """The game's frames of the drag, recorded in the window; the folder or an exit."""
    xvfb, display = wb.start_display(size)
    work = tempfile.mkdtemp(prefix="pw_level_peer_")
    try:
        with open(os.path.join(work, "input"), "w") as f:
            f.write("\n".join(DRAG.script(size)) + "\n")
        env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS=str(args.threads), SDL_AUDIODRIVER="dummy",
                   GALLIUM_DRIVER="llvmpipe", PW_RECORD_FRAMES="%d,%d,%s" % (RECORD_FIRST, RECORD_COUNT, into))
        env.pop("WAYLAND_DISPLAY", None)
        env.update(dict(e.split("=", 1) for e in args.record_env))
        cmd = [os.path.join(args.build, "pebblewick"), "--size", "%dx%d" % size, "--data-dir",
               os.path.join(work, "data"), "--offline", "--level", "1", "--input", os.path.join(work, "input")]
        if args.cpu is not None:
            cmd = ["taskset", "-c", str(args.cpu)] + cmd
        prog = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The frames are counted, not timed: on a busy machine they come late.
        give_up = time.monotonic() + 4 * (RECORD_FIRST + RECORD_COUNT) / 60.0 + 10
        while not os.path.exists(os.path.join(into, "done")):
            if time.monotonic() > give_up or prog.poll() is not None:
                sys.exit("level_peer: the game recorded nothing at %dx%d" % size)
            time.sleep(0.2)
        prog.terminate()
        prog.wait(timeout=30)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def replay(args, size, rec, backend, shot):
    """One block of an SDL side: per presented frame, its process's CPU and the X server's (ms)."""
    xvfb, display = wb.start_display(size)
    work = tempfile.mkdtemp(prefix="pw_level_peer_")
    try:
        env = dict(os.environ, DISPLAY=display, LP_NUM_THREADS=str(args.threads), GALLIUM_DRIVER="llvmpipe")
        env.pop("WAYLAND_DISPLAY", None)
        log = os.path.join(work, "presents")
        cmd = [os.path.join(args.build, "bench", "pw_frame_replay"), "--dir", rec, "--backend", backend,
               "--seconds", str(STRETCH[1] + 1), "--log", log]
        if shot:
            cmd += ["--shot", shot]
        if args.cpu is not None:
            cmd = ["taskset", "-c", str(args.cpu)] + cmd
        prog = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        began = time.monotonic()
        marks = []
        for at in STRETCH:
            delay = began + at - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            marks.append((time.monotonic(), wb.proc_cpu(prog.pid), wb.proc_cpu(xvfb.pid)))
        out, _ = prog.communicate(timeout=60)
        if prog.returncode != 0:
            sys.exit("level_peer: pw_frame_replay failed: %s\n%s" % (" ".join(cmd), out))
        with open(log) as f:
            presents = [tuple(float(v) for v in line.split()) for line in f]
        (lo, _, x0), (hi, _, x1) = marks
        inside = [p for p in presents if lo <= p[0] <= hi]
        frames = len(inside)
        # The process's CPU from its own clock at each present, as the game's swap hook has it.
        return {"cpu": (inside[-1][1] - inside[0][1]) * 1000 / (frames - 1), "x": (x1 - x0) * 1000 / frames,
                "fps": frames / (hi - lo), "out": out}
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def ours(args, size):
    r = wb.run_case(args, args.build, DRAG, size, {})
    per = 60 / r["fps"] if r["fps"] > 0 else float("nan")
    return {"cpu": r["cpu_mean"], "x": r["xcpu"] * per, "fps": r["fps"]}


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build", default=os.path.join(HERE, "..", "build", "release"))
    p.add_argument("--sizes", default="1136x640,2340x1080,2048x1536,2960x1440")
    p.add_argument("--threads", type=int, default=0)
    p.add_argument("--cpu", type=int, default=None)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--record-env", action="append", default=[])
    p.add_argument("--shots", default="")
    args = p.parse_args()
    # What window_bench's cases read from its own options.
    args.lead, args.over = 0.5, 33.4
    args.build = os.path.abspath(args.build)
    sizes = [tuple(int(v) for v in s.split("x")) for s in args.sizes.split(",") if s]
    print("LP_NUM_THREADS=%d, cpu %s, %d rounds%s; ms per presented frame, the median of the rounds "
          "(their range); load: the 1-minute load average after the size" %
          (args.threads, args.cpu, args.rounds, "".join(", recorded with " + e for e in args.record_env)))
    print("%-10s %-10s %8s %13s %7s %6s %9s %9s  %s" %
          ("size", "side", "cpu", "range", "X", "fps", "ours/side", "with X", "the last frame against the game's"))
    for size in sizes:
        rec = tempfile.mkdtemp(prefix="pw_level_peer_rec_")
        try:
            record(args, size, rec)
            shots = {}
            if args.shots:
                os.makedirs(args.shots, exist_ok=True)
                name = "%dx%d" % size
                shutil.copy(os.path.join(rec, "screen.png"), os.path.join(args.shots, name + "_ours.png"))
                shots = {b: os.path.join(args.shots, "%s_%s.png" % (name, b)) for b in SIDES[1:]}
            runs = {s: [] for s in SIDES}
            notes = {}
            for n in range(args.rounds):
                for k in range(len(SIDES)):
                    side = SIDES[(n + k) % len(SIDES)]
                    if side == "ours":
                        runs[side].append(ours(args, size))
                    else:
                        # The first round also draws the last recorded frame for the comparison.
                        shot = (shots.get(side) or os.path.join(rec, side + ".png")) if n == 0 else None
                        r = replay(args, size, rec, side, shot)
                        if n == 0:
                            notes[side] = r["out"].strip().splitlines()
                        runs[side].append(r)
            with open("/proc/loadavg") as f:
                load = float(f.read().split()[0])
            mid = {s: {k: statistics.median(r[k] for r in runs[s]) for k in ("cpu", "x", "fps")} for s in SIDES}
            for side in SIDES:
                m = mid[side]
                cpus = [r["cpu"] for r in runs[side]]
                ratio = mid["ours"]["cpu"] / m["cpu"]
                with_x = (mid["ours"]["cpu"] + mid["ours"]["x"]) / (m["cpu"] + m["x"])
                diff = [line for line in notes.get(side, []) if line.startswith("against")]
                print("%-10s %-10s %8.2f %6.2f-%-6.2f %7.2f %6.1f %9s %9s  %s" %
                      ("%dx%d" % size, side, m["cpu"], min(cpus), max(cpus), m["x"], m["fps"],
                       "" if side == "ours" else "%.2fx" % ratio, "" if side == "ours" else "%.2fx" % with_x,
                       diff[0].split(": ", 1)[1] if diff else ""), flush=True)
            queue = [line for line in notes.get("opengles2", []) if "frames" in line]
            print("    load %.1f; %s" % (load, queue[0].split(": ", 1)[1] if queue else ""), flush=True)
        finally:
            shutil.rmtree(rec, ignore_errors=True)


if __name__ == "__main__":
    main()
