"""Small pure-Python DSP kit for the sound generator.

Signals are plain lists of floats in -1..1 at 44.1 kHz; stereo is a pair of lists.
Everything is deterministic: any randomness comes from random.Random with a fixed seed.
"""

import array
import cmath
import math
import operator
import struct
import sys
from itertools import accumulate, repeat

SR = 44100
TWO_PI = 2.0 * math.pi
A4 = 440.0
NOTE_INDEX = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def note_freq(name):
    """'C5', 'F#4', 'Bb3' -> Hz (equal temperament, A4 = 440)."""
    letter, rest = name[0].upper(), name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    semis = NOTE_INDEX[letter] + shift + 12 * (octave - 4)
    return A4 * 2.0 ** (semis / 12.0)


def damped_sine(n, freq, amp, tau=None, phase=0.0):
    """amp * exp(-t/tau) * sin(2 pi f t + phase), by rotating a complex phasor.

    accumulate/mul run in C, which keeps the generator fast in plain Python.
    """
    if n <= 0:
        return []
    r = math.exp(-1.0 / (tau * SR)) if tau else 1.0
    step = r * cmath.exp(1j * TWO_PI * freq / SR)
    z0 = amp * cmath.exp(1j * phase)
    return [z.imag for z in accumulate(repeat(step, n - 1), operator.mul, initial=z0)]


def mix(a, b, gain=1.0):
    """Element-wise a + gain * b (same length)."""
    if gain == 1.0:
        return list(map(operator.add, a, b))
    return [x + gain * y for x, y in zip(a, b)]


def seconds(n):
    return int(round(n * SR))


def zeros(n):
    return [0.0] * n


def decaying_partials(freq, dur, partials, attack=0.002, release=0.01):
    """A struck tone: a sum of exponentially decaying sines.

    partials: (frequency ratio, amplitude, decay time constant in seconds).
    The short attack ramp keeps the onset from clicking; the release fade keeps the
    cut-off at `dur` from clicking.
    """
    n = seconds(dur)
    out = zeros(n)
    nyquist_guard = SR * 0.45
    for ratio, amp, tau in partials:
        f = freq * ratio
        if f < nyquist_guard and amp != 0.0:
            out = mix(out, damped_sine(n, f, amp, tau))
    shape_edges(out, attack, release)
    return out


def sustained(freq, dur, harmonics, attack, release, detune_cents=0.0):
    """A held tone with a soft attack and release (pads)."""
    n = seconds(dur + release)
    f = freq * 2.0 ** (detune_cents / 1200.0)
    out = zeros(n)
    for h, amp in enumerate(harmonics, start=1):
        if f * h < SR * 0.45 and amp != 0.0:
            out = mix(out, damped_sine(n, f * h, amp))
    # attack rise, sustain, release fall (raised-cosine edges sound smoothest)
    na, nr, ns = seconds(attack), seconds(release), seconds(dur)
    for i in range(min(na, n)):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / na)
    for i in range(max(0, ns), n):
        t = (i - ns) / max(1, nr)
        out[i] *= 0.5 + 0.5 * math.cos(math.pi * min(1.0, t))
    return out


def shape_edges(sig, attack, release):
    na = min(len(sig), seconds(attack))
    for i in range(na):
        sig[i] *= i / na
    nr = min(len(sig), seconds(release))
    n = len(sig)
    for i in range(nr):
        sig[n - 1 - i] *= i / nr
    return sig


def trim_silence(sig, below_peak_db, keep_before, keep_after):
    """Cut the quiet ends, keeping a little before the first sound (the closure before
    a "p" or "t" belongs to the word) and after the last."""
    if not sig:
        return sig
    thr = peak(sig) * 10.0 ** (below_peak_db / 20.0)
    first = next((i for i, x in enumerate(sig) if abs(x) > thr), None)
    if first is None:
        return []
    last = next(i for i in range(len(sig) - 1, -1, -1) if abs(sig[i]) > thr)
    return sig[max(0, first - seconds(keep_before)):min(len(sig), last + 1 + seconds(keep_after))]


def add_into(buf, src, start, gain=1.0, wrap=False):
    """Mix src into buf at sample `start`.

    With wrap=True the buffer is treated as a circle, so a note that rings past the end
    continues at the beginning: that is what makes a loop seamless.
    """
    n = len(buf)
    if not src or n == 0:
        return buf
    if wrap:
        pos = 0
        s = start % n
        while pos < len(src):
            m = min(len(src) - pos, n - s)
            buf[s:s + m] = mix(buf[s:s + m], src[pos:pos + m], gain)
            pos += m
            s = 0
        return buf
    if start < 0:
        src = src[-start:]
        start = 0
    m = min(len(src), n - start)
    if m <= 0:
        return buf
    buf[start:start + m] = mix(buf[start:start + m], src[:m], gain)
    return buf


def scale(sig, g):
    return list(map(float(g).__mul__, sig))


def peak(*chans):
    return max((max(abs(min(c)), abs(max(c))) for c in chans if c), default=0.0)


def normalise(chans, target_db):
    p = peak(*chans)
    if p == 0.0:
        return chans
    g = 10.0 ** (target_db / 20.0) / p
    return [scale(c, g) for c in chans]


def limit(sig, ceiling, attack=0.002, release=0.06):
    """Soft peak limiter: never above `ceiling`, gain eased in before a peak and out after."""
    need = [ceiling / abs(x) if abs(x) > ceiling else 1.0 for x in sig]
    rel = 1.0 - math.exp(-1.0 / (release * SR))
    att = 1.0 - math.exp(-1.0 / (attack * SR))
    g, fwd = 1.0, []
    for v in need:                       # forward: recover slowly after a peak
        g = min(v, g + (1.0 - g) * rel)
        if g > 1.0 - 1e-9:
            g = 1.0
        fwd.append(g)
    g = 1.0
    for i in range(len(fwd) - 1, -1, -1):  # backward: start ducking just before it
        g = min(fwd[i], g + (1.0 - g) * att)
        if g > 1.0 - 1e-9:
            g = 1.0                      # far from any peak the signal is left untouched
        fwd[i] = g
    return [x * k for x, k in zip(sig, fwd)]


class Biquad:
    """RBJ cookbook filters, run sample by sample."""

    def __init__(self, kind, freq, q=0.707):
        w0 = TWO_PI * freq / SR
        cw, sw = math.cos(w0), math.sin(w0)
        alpha = sw / (2.0 * q)
        if kind == "lowpass":
            b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        elif kind == "highpass":
            b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
        elif kind == "bandpass":
            b = [alpha, 0.0, -alpha]
        else:
            raise ValueError(kind)
        a = [1 + alpha, -2 * cw, 1 - alpha]
        self.b = [x / a[0] for x in b]
        self.a = [1.0, a[1] / a[0], a[2] / a[0]]

    def run(self, sig):
        b0, b1, b2 = self.b
        _, a1, a2 = self.a
        x1 = x2 = y1 = y2 = 0.0
        out = []
        append = out.append
        for x in sig:
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, y
            append(y)
        return out


def noise(n, rng):
    g = rng.random
    return [2.0 * g() - 1.0 for _ in range(n)]


def pan(sig, position):
    """Constant-power pan; position -1 (left) .. +1 (right)."""
    ang = (position + 1.0) * math.pi / 4.0
    return scale(sig, math.cos(ang)), scale(sig, math.sin(ang))


def write_wav(path, chans, bits=16):
    """Write WAV: 16-bit PCM for finished sounds, bits=32 for 32-bit float.

    Float keeps the headroom between our stages and sox, and converts in C (fast).
    """
    n = len(chans[0])
    nch = len(chans)
    if nch == 1:
        inter = chans[0]
    else:
        inter = [0.0] * (n * nch)
        for k, c in enumerate(chans):
            inter[k::nch] = c
    if bits == 32:
        data = array.array("f", inter)
        fmt_tag = 3
    else:
        data = array.array("h", [max(-32767, min(32767, int(math.floor(x * 32767.0 + 0.5))))
                                 for x in inter])
        fmt_tag = 1
    if sys.byteorder == "big":
        data.byteswap()
    payload = data.tobytes()
    width = data.itemsize
    fmt = struct.pack("<HHIIHH", fmt_tag, nch, SR, SR * nch * width, nch * width, 8 * width)
    if fmt_tag != 1:
        fmt += struct.pack("<H", 0)      # cbSize: non-PCM formats carry it
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(payload)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(payload)) + payload)


def read_wav(path):
    """Read a WAV (16/32-bit PCM or 32-bit float, as we and sox write them)
    -> (rate, list of channels as floats in -1..1)."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError("not a WAV file: " + path)
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        body = blob[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = body
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise ValueError("WAV without fmt or data: " + path)
    tag, nch, rate, _, _, bits = struct.unpack("<HHIIHH", fmt[:16])
    if tag == 0xFFFE and len(fmt) >= 26:
        tag = struct.unpack("<H", fmt[24:26])[0]     # the sub-format of an extensible header
    if tag == 3 and bits == 32:
        code, full = "f", 1.0
    elif tag == 1 and bits in (16, 32):
        code, full = ("h", 32768.0) if bits == 16 else ("i", 2147483648.0)
    else:
        raise ValueError("unsupported WAV format %d/%d bits: %s" % (tag, bits, path))
    arr = array.array(code)
    arr.frombytes(data[:len(data) - len(data) % arr.itemsize])
    if sys.byteorder == "big":
        arr.byteswap()
    if full != 1.0:
        arr = [x / full for x in arr]
    else:
        arr = arr.tolist()
    return rate, [arr[k::nch] for k in range(nch)]
