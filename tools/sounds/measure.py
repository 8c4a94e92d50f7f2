"""Listening by numbers: decode the MP3s the way the game does and measure them.

The game's audio goes through SDL2_mixer, which decodes MP3 with libmpg123; libmpg123
honours the encoder delay and padding that lame records, so decoding with it here gives
exactly the samples a player hears (sox's MP3 reader does not trim them).
"""

import array
import ctypes
import ctypes.util
import math
import sys

MPG123_OK = 0
MPG123_NEW_FORMAT = -11
MPG123_DONE = -12
MPG123_MONO = 1
MPG123_STEREO = 2
MPG123_ENC_SIGNED_16 = 0xD0

_lib = None


def _mpg123():
    global _lib
    if _lib is None:
        name = ctypes.util.find_library("mpg123") or "libmpg123.so.0"
        lib = ctypes.CDLL(name)
        lib.mpg123_new.restype = ctypes.c_void_p
        lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        for fn in ("mpg123_open", ):
            getattr(lib, fn).argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.mpg123_format_none.argtypes = [ctypes.c_void_p]
        lib.mpg123_format.argtypes = [ctypes.c_void_p, ctypes.c_long, ctypes.c_int, ctypes.c_int]
        lib.mpg123_getformat.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_long),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        lib.mpg123_read.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                    ctypes.POINTER(ctypes.c_size_t)]
        lib.mpg123_close.argtypes = [ctypes.c_void_p]
        lib.mpg123_delete.argtypes = [ctypes.c_void_p]
        if hasattr(lib, "mpg123_init"):
            lib.mpg123_init()
        _lib = lib
    return _lib


def decode(path):
    """MP3 -> (rate, channels as lists of floats in -1..1). Raises on a broken file."""
    lib = _mpg123()
    err = ctypes.c_int(0)
    h = lib.mpg123_new(None, ctypes.byref(err))
    if not h:
        raise RuntimeError("mpg123_new failed")
    try:
        lib.mpg123_format_none(h)
        for rate in (44100, 48000, 32000, 22050, 24000, 16000):
            lib.mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16)
        if lib.mpg123_open(h, path.encode()) != MPG123_OK:
            raise RuntimeError("cannot open " + path)
        rate, ch, enc = ctypes.c_long(), ctypes.c_int(), ctypes.c_int()
        if lib.mpg123_getformat(h, ctypes.byref(rate), ctypes.byref(ch), ctypes.byref(enc)) != MPG123_OK:
            raise RuntimeError("no audio format in " + path)
        buf = ctypes.create_string_buffer(1 << 16)
        done = ctypes.c_size_t(0)
        pcm = bytearray()
        while True:
            rc = lib.mpg123_read(h, buf, len(buf), ctypes.byref(done))
            pcm += buf.raw[:done.value]
            if rc == MPG123_DONE:
                break
            if rc not in (MPG123_OK, MPG123_NEW_FORMAT):
                raise RuntimeError("decode error %d in %s" % (rc, path))
        lib.mpg123_close(h)
    finally:
        lib.mpg123_delete(h)
    data = array.array("h")
    data.frombytes(bytes(pcm[:len(pcm) - len(pcm) % 2]))
    if sys.byteorder == "big":
        data.byteswap()
    n = ch.value
    chans = [[x / 32768.0 for x in data[k::n]] for k in range(n)]
    return rate.value, chans


def db(x):
    return 20.0 * math.log10(x) if x > 0 else -math.inf


def stats(path, silence_db=-50.0):
    """Length, peak, RMS of the sounding part, and the silent margins at both ends."""
    rate, chans = decode(path)
    n = len(chans[0])
    mono = [max(abs(s) for s in frame) for frame in zip(*chans)] if len(chans) > 1 else [abs(s) for s in chans[0]]
    thr = 10.0 ** (silence_db / 20.0)
    first = next((i for i, v in enumerate(mono) if v > thr), n)
    last = next((i for i in range(n - 1, -1, -1) if mono[i] > thr), -1)
    pk = max(mono) if mono else 0.0
    body = [s for c in chans for s in c[first:last + 1]]
    rms = math.sqrt(sum(s * s for s in body) / len(body)) if body else 0.0
    return {
        "rate": rate,
        "channels": len(chans),
        "samples": n,
        "length": n / rate,
        "peak_db": db(pk),
        "rms_db": db(rms),
        "lead": first / rate,
        "tail": (n - 1 - last) / rate if last >= 0 else n / rate,
        "clipped": sum(1 for v in mono if v >= 0.999),
    }


def loop_seam(path):
    """How smoothly the file runs from its last sample back into its first.

    Returns (seam jump, typical step): the jump last->first compared with the largest
    sample-to-sample step found inside the file, per channel, worst channel first.
    """
    _, chans = decode(path)
    worst = (0.0, 1.0)
    for c in chans:
        jump = abs(c[0] - c[-1])
        steps = sorted(abs(b - a) for a, b in zip(c, c[1:]))
        typical = steps[int(len(steps) * 0.99)]
        if jump / max(typical, 1e-9) > worst[0] / max(worst[1], 1e-9):
            worst = (jump, typical)
    return worst


def _biquad(sig, b, a):
    b0, b1, b2 = b
    a1, a2 = a
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in sig:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def _k_weighting(rate):
    """The two filters of ITU-R BS.1770 (high shelf, then high pass) at any sample rate."""
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10.0 ** (gain_db / 20.0)
    vb = vh ** 0.4996667741545416
    a0 = 1.0 + k / q + k * k
    shelf = ([(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
             [2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0])
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1.0 + k / q + k * k
    high = ([1.0, -2.0, 1.0], [2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0])
    return shelf, high


def loudness(path):
    """Integrated loudness in LUFS (BS.1770: K-weighted, 400 ms blocks, both gates)."""
    rate, chans = decode(path)
    shelf, high = _k_weighting(rate)
    weighted = [_biquad(_biquad(c, *shelf), *high) for c in chans]
    block, hop = int(0.4 * rate), int(0.1 * rate)
    n = len(weighted[0])
    powers = []
    for s in range(0, max(1, n - block + 1), hop):
        powers.append(sum(sum(x * x for x in c[s:s + block]) / block for c in weighted))
    to_lufs = lambda p: -0.691 + 10.0 * math.log10(p) if p > 0 else -math.inf  # noqa: E731
    loud = [p for p in powers if to_lufs(p) > -70.0]
    if not loud:
        return -math.inf
    relative = to_lufs(sum(loud) / len(loud)) - 10.0
    gated = [p for p in loud if to_lufs(p) > relative]
    return to_lufs(sum(gated) / len(gated))


def band_share(path, low, high):
    """Share of the file's energy between `low` and `high` Hz."""
    import numpy as np
    rate, chans = decode(path)
    x = np.asarray(chans[0] if len(chans) == 1 else [sum(f) / len(f) for f in zip(*chans)])
    power = np.abs(np.fft.rfft(x)) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    total = power.sum()
    return float(power[(freqs >= low) & (freqs < high)].sum() / total) if total > 0 else 0.0
