#!/usr/bin/python3
"""Make every sound of the game at build time, from Debian packages only.

    /usr/bin/python3 tools/sounds/make_sounds.py --out DIR [--jobs N] [--report]

Voice: festival with the HTS voice cmu_us_slt_arctic_hts, shaped with sox. Effects and the
tune: synthesised here in plain Python. Everything is encoded with lame at 44.1 kHz.
The texts come from resources/content/voice_lines.tsv (and voice_lexicon.tsv).
"""

import argparse
import glob
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True     # a build step must not litter the source tree

import effects  # noqa: E402
import music  # noqa: E402
import synth  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_LINES = os.path.join(REPO, "resources", "content", "voice_lines.tsv")
DEFAULT_LEXICON = os.path.join(REPO, "resources", "content", "voice_lexicon.tsv")

VOICE = "voice_cmu_us_slt_arctic_hts"
VOICE_MODEL_GLOB = "/usr/share/festival/voices/*/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice"
# Per style: HTS speaking rate (below 1 is slower), how far the voice's own pitch model is
# raised, in cents, and how much wider its melody swings around its mean (1 = as recorded).
# Raising it inside the vocoder keeps the voice clean; resampling or sox's pitch effect smear
# the consonants. Small children follow a slower, higher, more melodic voice best: prompts
# about 3.5 syllables a second, praise and the title brighter still.
STYLES = {
    "prompt": {"rate": 0.78, "cents": 300, "range": 1.0},
    "praise": {"rate": 0.92, "cents": 400, "range": 1.3},
    "title": {"rate": 0.90, "cents": 400, "range": 1.3},
}
POSTFILTER = 0.2          # a little formant emphasis: clearer, less muffled
VOICE_LEAD = 0.12         # silence before and after each spoken line
VOICE_TAIL = 0.22
VOICE_LOUDNESS = -18.0    # gated RMS in dBFS, the same for every line
VOICE_PEAK_MAX = -1.5
MONO_KBPS = 96
STEREO_KBPS = 128

# Files the game loads by name (the spoken ones come from the voice table).
EFFECT_FILES = ["tap button", "particle_sparkle", "cheer", "bg_sound", "refused_boop"]
VOICE_FILES = (["title"] + ["Appri_Sound_%d" % n for n in range(1, 13)]
               + ["Start_Vocal_%d" % n for n in range(1, 13)] + ["Gate_Grown_Up"]
               + ["Level_11_Name_%d" % n for n in range(1, 16)])

TOOLS = {"festival": "festival festvox-us-slt-hts", "sox": "sox", "lame": "lame"}


class TableError(ValueError):
    pass


def load_lines(path):
    """voice_lines.tsv -> [(name, style, text)] in file order."""
    out, seen = [], set()
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, start=1):
            line = raw.rstrip("\n").rstrip("\r")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 3:
                raise TableError("%s:%d: want 3 tab-separated columns, got %d" % (path, no, len(cols)))
            name, style, text = (c.strip() for c in cols)
            if not re.fullmatch(r"[A-Za-z0-9_ ]+", name):
                raise TableError("%s:%d: bad file name %r" % (path, no, name))
            if name in seen:
                raise TableError("%s:%d: %r is listed twice" % (path, no, name))
            if style not in STYLES:
                raise TableError("%s:%d: unknown style %r (use %s)" % (path, no, style, ", ".join(STYLES)))
            if not re.search(r"[A-Za-z]", text):
                raise TableError("%s:%d: %r has no words to say" % (path, no, name))
            seen.add(name)
            out.append((name, style, text))
    missing = [n for n in VOICE_FILES if n not in seen]
    if missing:
        raise TableError("%s: the game needs lines for %s" % (path, ", ".join(missing)))
    return out


def load_lexicon(path):
    """voice_lexicon.tsv -> [(word, [(phones, stress)])]."""
    out = []
    if not os.path.exists(path):
        return out
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, start=1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 2:
                raise TableError("%s:%d: want word<TAB>syllables" % (path, no))
            word, written = cols[0].strip(), cols[1].strip()
            syls = re.findall(r"\[([a-z ]+)\]([012])", written)
            if not re.fullmatch(r"[a-z']+", word) or not syls or re.sub(r"\[[a-z ]+\][012]|\s", "", written):
                raise TableError("%s:%d: cannot read %r" % (path, no, line))
            out.append((word, [(p.split(), int(s)) for p, s in syls]))
    return out


def scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def lexicon_scheme(lexicon):
    out = []
    for word, syls in lexicon:
        body = " ".join("((%s) %d)" % (" ".join(p), s) for p, s in syls)
        out.append("(lex.add.entry '(%s n (%s)))" % (scheme_string(word), body))
    return out


def festival_script(items, lexicon):
    """Scheme for one festival run: items are (wav path, text, rate, voice model path)."""
    lines = ["(%s)" % VOICE] + lexicon_scheme(lexicon)
    lines.append("(define (say text rate model file)\n"
                 "  (set! hts_engine_params (list (list \"-m\" model) '(\"-g\" 0.0)"
                 " '(\"-b\" %s) '(\"-u\" 0.5) (list \"-r\" rate)))\n"
                 "  (utt.save.wave (SynthText text) file 'riff))" % repr(float(POSTFILTER)))
    for wav, text, rate, model in items:
        lines.append("(say %s %s %s %s)" % (scheme_string(text), repr(float(rate)),
                                            scheme_string(model), scheme_string(wav)))
    return "\n".join(lines) + "\n"


def voice_model():
    found = sorted(glob.glob(VOICE_MODEL_GLOB))
    if not found:
        raise RuntimeError("the HTS voice cmu_us_slt_arctic_hts is not installed "
                           "(Debian: apt-get install festvox-us-slt-hts)")
    return found[0]


def raise_pitch(src, dst, cents, spread=1.0):
    """Copy an HTS voice (format 1.0) with its log-F0 means raised by `cents` and spread
    `spread` times as far from their average (a wider melody)."""
    with open(src, "rb") as f:
        blob = bytearray(f.read())
    mark = b"[DATA]\n"
    start = blob.index(mark) + len(mark)
    head = blob[:start].decode("ascii", "replace")
    try:
        first, last = map(int, re.search(r"STREAM_PDF\[LF0\]:(\d+)-(\d+)", head).groups())
        states = int(re.search(r"NUM_STATES:(\d+)", head).group(1))
        if not re.search(r"IS_MSD\[LF0\]:1", head) or not re.search(r"VECTOR_LENGTH\[LF0\]:1\b", head):
            raise ValueError
        windows = int(re.search(r"NUM_WINDOWS\[LF0\]:(\d+)", head).group(1))
    except (AttributeError, ValueError):
        raise RuntimeError("unexpected HTS voice layout in " + src)
    # Each state: a count, then per pdf: means[windows], variances[windows], voiced weight.
    # Only the static mean (the first float) is the pitch itself.
    width = 4 * (2 * windows + 1)
    counts = struct.unpack_from("<%di" % states, blob, start + first)
    means = []
    pos = start + first + 4 * states
    for c in counts:
        for _ in range(c):
            means.append((pos, struct.unpack_from("<f", blob, pos)[0]))
            pos += width
    if pos != start + last + 1:
        raise RuntimeError("unexpected HTS pitch model size in " + src)
    # Unvoiced states carry a huge negative placeholder mean: keep them out of the average.
    voiced = [m for _, m in means if m > 0]
    centre = sum(voiced) / len(voiced) if voiced else 0.0
    shift = math.log(2.0) * cents / 1200.0
    for at, m in means:
        spread_m = centre + (m - centre) * spread if m > 0 and spread != 1.0 else m
        struct.pack_into("<f", blob, at, spread_m + shift)
    with open(dst, "wb") as f:
        f.write(blob)
    return dst


def run(cmd, timeout=300):
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=timeout)
    if p.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (cmd[0], p.returncode, p.stderr.strip()[-800:]))
    return p


def sox(*args):
    # -R: repeatable (fixed dither seed); -V1: errors only
    return run(["sox", "-R", "-V1"] + [str(a) for a in args])


def lame(wav, mp3, channels):
    kbps = STEREO_KBPS if channels == 2 else MONO_KBPS
    run(["lame", "--silent", "--noreplaygain", "-q", "2", "-b", str(kbps),
         "-m", "j" if channels == 2 else "m", wav, mp3])
    return mp3


# ---- jobs (run in the pool) ----

def job_festival(items, lexicon, tmp, tag):
    script = os.path.join(tmp, "say_%s.scm" % tag)
    with open(script, "w", encoding="utf-8") as f:
        f.write(festival_script(items, lexicon))
    run(["festival", "--batch", script])
    for item in items:
        if not (os.path.exists(item[0]) and os.path.getsize(item[0]) > 1000):
            raise RuntimeError("festival made no audio for " + item[0])
    return [item[0] for item in items]


def trim_speech(raw, out, lift=1.0, highpass=75):
    """Resample to 44.1 kHz (raised by `lift`, if any) and trim the voice's own pauses at
    both ends, so every line gets the same margins. -> mono float list (also left in `out`)."""
    lift_fx = ["speed", lift] if lift != 1.0 else []
    sox(raw, "-b", "32", "-e", "floating-point", out, "highpass", highpass, *lift_fx,
        "rate", "-v", "44100")
    _, (chan,) = synth.read_wav(out)
    chan = synth.trim_silence(chan, -50.0, keep_before=0.03, keep_after=0.05)
    if len(chan) < synth.seconds(0.15):
        raise RuntimeError("too little speech in " + raw)
    return synth.shape_edges(chan, 0.01, 0.03)


def gated_loudness(chan):
    """Mean power of the 50 ms blocks that carry speech (pauses do not count), in dB."""
    weighted = synth.Biquad("highpass", 150, 0.5).run(chan)
    block = synth.seconds(0.05)
    powers = []
    for s in range(0, max(1, len(weighted) - block + 1), block // 2):
        seg = weighted[s:s + block]
        powers.append(sum(x * x for x in seg) / max(1, len(seg)))
    loud = [p for p in powers if p > 1e-7]
    if not loud:
        return -120.0
    mean = sum(loud) / len(loud)
    gated = [p for p in loud if p > mean * 0.1]
    return 10.0 * math.log10(sum(gated) / len(gated))


def job_voice(name, style, raw, tmp):
    chan = trim_speech(raw, os.path.join(tmp, name + ".trim.wav"))
    gain = VOICE_LOUDNESS - gated_loudness(chan)
    chan = synth.scale(chan, 10.0 ** (gain / 20.0))
    final = os.path.join(tmp, name + ".final.wav")
    pk = 20.0 * math.log10(max(1e-9, synth.peak(chan)))
    if pk > VOICE_PEAK_MAX:
        # Loud syllables are limited, rather than the whole line made quieter. A short word that
        # is mostly one loud burst ("Chest!") loses loudness to the limiter: it gets it back.
        limited = synth.limit(chan, 10.0 ** (VOICE_PEAK_MAX / 20.0))
        for _ in range(3):
            short = VOICE_LOUDNESS - gated_loudness(limited)
            if short < 0.3:
                break
            chan = synth.scale(chan, 10.0 ** (short / 20.0))
            limited = synth.limit(chan, 10.0 ** (VOICE_PEAK_MAX / 20.0))
        chan = limited
    chan = synth.zeros(synth.seconds(VOICE_LEAD)) + chan + synth.zeros(synth.seconds(VOICE_TAIL))
    synth.write_wav(final, [chan])
    return lame(final, os.path.join(tmp, name + ".mp3"), 1)


def job_crowd(k, raw, tmp):
    lift = effects.CROWD[k][2]
    out = os.path.join(tmp, "crowd_%d.wav" % k)
    synth.write_wav(out, [trim_speech(raw, out, lift, highpass=120)], bits=32)
    return out


def job_tap(tmp):
    wav = os.path.join(tmp, "tap.wav")
    synth.write_wav(wav, effects.tap())
    return lame(wav, os.path.join(tmp, "tap button.mp3"), 1)


def job_sparkle(tmp):
    wav = os.path.join(tmp, "sparkle.wav")
    synth.write_wav(wav, effects.sparkle())
    return lame(wav, os.path.join(tmp, "particle_sparkle.mp3"), 1)


def job_boop(tmp):
    wav = os.path.join(tmp, "boop.wav")
    synth.write_wav(wav, effects.boop())
    return lame(wav, os.path.join(tmp, "refused_boop.mp3"), 1)


def job_cheer_bed(tmp):
    wav = os.path.join(tmp, "cheer_bed.wav")
    synth.write_wav(wav, list(effects.cheer_bed()), bits=32)
    return wav


def job_cheer(bed, crowd, tmp):
    _, bed_chans = synth.read_wav(bed)
    voices = [synth.read_wav(p)[1][0] for p in crowd]
    wav = os.path.join(tmp, "cheer.wav")
    synth.write_wav(wav, effects.cheer_mix(bed_chans, voices))
    return lame(wav, os.path.join(tmp, "cheer.mp3"), 2)


def job_tune(tmp):
    dry = music.main(os.path.join(tmp, "tune_dry.wav"))
    wet = os.path.join(tmp, "tune.wav")
    n = music.LOOP_SAMPLES
    # Reverb over two laps and keep the second: its tail then comes from the first lap,
    # exactly as it will when the game loops the file, so the seam stays seamless (the
    # compressor has settled by then too). The game plays the tune at a whisper, so it is
    # mastered as loud as it goes without clipping, to be heard at all on a laptop speaker.
    sox(dry, "-b", "16", wet, "repeat", "1", "reverb", "38", "60", "70", "80", "12", "-4",
        "compand", "0.005,0.25", "6:-70,-70,-45,-14,-25,-7,0,-3", "0", "-60", "0.01",
        "trim", "%ds" % n, "%ds" % n, "norm", "-0.5")
    return lame(wet, os.path.join(tmp, "bg_sound.mp3"), 2)


# ---- the build ----

def check_tools():
    missing = [(t, pkg) for t, pkg in TOOLS.items() if not shutil.which(t)]
    if missing:
        raise SystemExit("make_sounds: missing %s (Debian: apt-get install %s)" % (
            ", ".join(t for t, _ in missing), " ".join(p for _, p in missing)))


def voice_for(base, tmp, cents, spread):
    if cents == 0 and spread == 1.0:
        return base
    return raise_pitch(base, os.path.join(tmp, "voice_%+d_x%.2f.htsvoice" % (cents, spread)), cents, spread)


def by_model(items):
    """Festival items grouped by voice model, each group in file-name order."""
    groups = {}
    for it in items:
        groups.setdefault(it[3], []).append(it)
    return [sorted(groups[m]) for m in sorted(groups)]


def build(out_dir, jobs=2, lines_path=DEFAULT_LINES, lexicon_path=DEFAULT_LEXICON, log=print):
    check_tools()
    lines = load_lines(lines_path)
    lexicon = load_lexicon(lexicon_path)
    os.makedirs(out_dir, exist_ok=True)
    for stale in glob.glob(os.path.join(out_dir, ".sounds-*")):   # left by an interrupted run
        shutil.rmtree(stale, ignore_errors=True)
    t0 = time.monotonic()
    tmp = tempfile.mkdtemp(prefix=".sounds-", dir=out_dir)
    try:
        with ProcessPoolExecutor(max_workers=jobs) as pool:
            tune = pool.submit(job_tune, tmp)           # the longest job goes first
            base = voice_model()
            models = {key: voice_for(base, tmp, *key)
                      for key in sorted({(st["cents"], st["range"]) for st in STYLES.values()} | {(0, 1.0)})}
            speech = [(os.path.join(tmp, name + ".raw.wav"), text, STYLES[style]["rate"],
                       models[(STYLES[style]["cents"], STYLES[style]["range"])]) for name, style, text in lines]
            speech += [(os.path.join(tmp, "crowd_%d.raw.wav" % k), word, rate, base)
                       for k, (word, rate, *_rest) in enumerate(effects.CROWD)]
            # Festival keeps the first voice model it loads, so each model gets a process of
            # its own; its lines go in a fixed order, so the job count changes no byte.
            fest = [pool.submit(job_festival, items, lexicon, tmp, str(i))
                    for i, items in enumerate(by_model(speech))]
            bed = pool.submit(job_cheer_bed, tmp)
            small = [pool.submit(job_tap, tmp), pool.submit(job_sparkle, tmp), pool.submit(job_boop, tmp)]
            for f in fest:
                f.result()
            crowd = [pool.submit(job_crowd, k, os.path.join(tmp, "crowd_%d.raw.wav" % k), tmp)
                     for k in range(len(effects.CROWD))]
            voice = [pool.submit(job_voice, name, style, os.path.join(tmp, name + ".raw.wav"), tmp)
                     for name, style, _ in lines]
            cheer = pool.submit(job_cheer, bed.result(), [c.result() for c in crowd], tmp)
            made = [f.result() for f in small + voice + [cheer, tune]]
        names = []
        for path in made:
            name = os.path.basename(path)
            os.replace(path, os.path.join(out_dir, name))
            names.append(name)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    log("make_sounds: %d files in %.1f s with %d jobs -> %s" % (len(names), time.monotonic() - t0, jobs, out_dir))
    return sorted(names)


def output_names(lines_path=DEFAULT_LINES):
    return sorted([n + ".mp3" for n in EFFECT_FILES] + [n + ".mp3" for n, _, _ in load_lines(lines_path)])


def report(out_dir, names, log=print):
    import measure
    log("%-22s %3s %7s %8s %8s %6s %6s" % ("file", "ch", "len s", "peak dB", "rms dB", "lead", "tail"))
    for name in names:
        s = measure.stats(os.path.join(out_dir, name))
        log("%-22s %3d %7.2f %8.1f %8.1f %6.3f %6.3f" % (
            name, s["channels"], s["length"], s["peak_db"], s["rms_db"], s["lead"], s["tail"]))
    jump, step = measure.loop_seam(os.path.join(out_dir, "bg_sound.mp3"))
    log("bg_sound.mp3 loop seam: jump %.4f (largest ordinary steps %.4f)" % (jump, step))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", help="folder to write the .mp3 files into")
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 2))
    ap.add_argument("--lines", default=DEFAULT_LINES)
    ap.add_argument("--lexicon", default=DEFAULT_LEXICON)
    ap.add_argument("--list", action="store_true", help="print the file names it makes, and stop")
    ap.add_argument("--report", action="store_true", help="measure every file afterwards")
    a = ap.parse_args(argv)
    try:
        if a.list:
            print("\n".join(output_names(a.lines)))
            return 0
        if not a.out:
            ap.error("--out is required")
        names = build(a.out, max(1, a.jobs), a.lines, a.lexicon)
        if a.report:
            report(a.out, names)
    except (TableError, RuntimeError, subprocess.TimeoutExpired) as e:
        print("make_sounds: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
