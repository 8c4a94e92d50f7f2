"""Short effects: the button pop, the sparkle, and the bed of the level-complete cheer."""

import math
import random

import music
import synth
from synth import SR, add_into, note_freq, seconds

LEAD = 0.01      # effects start almost at once: they answer a touch
TAIL = 0.06


def _frame(sig, lead=LEAD, tail=TAIL):
    return synth.zeros(seconds(lead)) + sig + synth.zeros(seconds(tail))


def tap():
    """A soft rounded pop: a sine that drops quickly in pitch, under a fast decay."""
    n = seconds(0.11)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / SR
        f = 430.0 + 820.0 * math.exp(-t / 0.009)
        phase += synth.TWO_PI * f / SR
        env = min(1.0, t / 0.0008) * math.exp(-t / 0.024)
        out.append(env * (math.sin(phase) + 0.12 * math.sin(2 * phase)))
    # a breath of filtered noise gives the pop its "tick"
    rng = random.Random(5)
    click = synth.Biquad("lowpass", 2500, 0.7).run(synth.noise(seconds(0.004), rng))
    click = [x * (1.0 - i / len(click)) for i, x in enumerate(click)]
    add_into(out, click, 0, 0.10)
    out = synth.Biquad("lowpass", 6000, 0.7).run(out)
    synth.shape_edges(out, 0.0004, 0.01)
    return synth.normalise([_frame(out)], -6.0)


def boop():
    """A refused drop: a soft, low "boop" that slides down a little, round and never harsh; far
    quieter than the praise, so a wrong place is a shrug, not a buzzer."""
    n = seconds(0.22)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / SR
        f = 330.0 - 90.0 * min(1.0, t / 0.18)
        phase += synth.TWO_PI * f / SR
        env = min(1.0, t / 0.012) * math.exp(-t / 0.07)
        out.append(env * (math.sin(phase) + 0.18 * math.sin(2 * phase)))
    out = synth.Biquad("lowpass", 1800, 0.7).run(out)
    synth.shape_edges(out, 0.002, 0.03)
    return synth.normalise([_frame(out)], -11.0)


def glock(freq, ring=0.35):
    # A free metal bar: partials 1, 2.76, 5.40, 8.93.
    return synth.decaying_partials(freq, ring, [
        (1.0, 1.0, ring * 0.45), (2.76, 0.32, ring * 0.2),
        (5.40, 0.12, ring * 0.09), (8.93, 0.04, ring * 0.05)], attack=0.001, release=0.04)


def sparkle_run(rng, notes, step, amp_shape, ring=0.35):
    length = seconds(step * len(notes) + ring + 0.05)
    out = synth.zeros(length)
    for k, name in enumerate(notes):
        t = k * step + rng.uniform(-0.006, 0.006) + 0.006
        add_into(out, glock(note_freq(name), ring), seconds(t), amp_shape(k / max(1, len(notes) - 1)))
    return out


# The sparkle plays with the spoken praise. Consonants live between 2 and 5 kHz, so the
# sparkle keeps out of that band: tiny pings above it, a soft bell glow below it.
SPARKLE_PEAK_DB = -10.5   # about -21 LUFS: under the voice, still a clear twinkle


def _low_passed(sig, freq, passes=3):
    for _ in range(passes):
        sig = synth.Biquad("lowpass", freq, 0.6).run(sig)
    return sig


def _high_passed(sig, freq, passes=3):
    for _ in range(passes):
        sig = synth.Biquad("highpass", freq, 0.6).run(sig)
    return sig


def sparkle():
    """A bright twinkle: a quick rising run of high pings over a soft bell, with shimmer."""
    rng = random.Random(17)
    pings = sparkle_run(rng, ["E8", "G8", "A8", "C9", "D9", "E9"], 0.05,
                        lambda x: 0.55 + 0.45 * math.sin(math.pi * x), ring=0.3)
    pings = _high_passed(pings, 5600)
    n = len(pings)
    glow = synth.zeros(n)
    for t, name, amp in ((0.0, "C6", 0.55), (0.06, "G6", 0.4), (0.12, "C7", 0.22)):
        add_into(glow, glock(note_freq(name), 0.45), seconds(t), amp)
    glow = _low_passed(glow[:n], 1700)
    air = _high_passed(synth.noise(n, rng), 7500, passes=2)
    air = [x * math.sin(math.pi * min(1.0, i / (0.8 * n))) ** 2 for i, x in enumerate(air)]
    out = synth.mix(synth.mix(pings, synth.scale(glow, 0.8)), synth.scale(air, 0.05))
    synth.shape_edges(out, 0.001, 0.03)
    return synth.normalise([_frame(out)], SPARKLE_PEAK_DB)


def clap(rng):
    n = seconds(0.03)
    raw = synth.noise(n, rng)
    f = rng.uniform(900, 2200)
    s = synth.Biquad("bandpass", f, rng.uniform(0.9, 1.6)).run(raw)
    tau = rng.uniform(0.005, 0.009)
    return [x * math.exp(-i / (tau * SR)) for i, x in enumerate(s)]


CHEER_LENGTH = 2.6


def cheer_bed():
    """Fanfare chime and applause for the cheer, stereo; the voices go on top later."""
    rng = random.Random(2024)
    n = seconds(CHEER_LENGTH)
    left, right = synth.zeros(n), synth.zeros(n)

    def put(sig, t, gain, position):
        gl, gr = synth.pan([gain], position)
        add_into(left, sig, seconds(t), gl[0])
        add_into(right, sig, seconds(t), gr[0])

    # "ta-da": a quick rising arpeggio, then the full chord ringing out
    for k, name in enumerate(["G4", "C5", "E5", "G5"]):
        put(music.marimba(note_freq(name), 0.9), 0.01 + 0.085 * k, 0.55, -0.3 + 0.2 * k)
        put(music.music_box(note_freq(name) * 2), 0.01 + 0.085 * k, 0.35, 0.3 - 0.2 * k)
    for name in ["C5", "E5", "G5", "C6"]:
        put(music.music_box(note_freq(name)), 0.36, 0.42, 0.0)
        put(music.marimba(note_freq(name), 1.4), 0.36, 0.35, 0.0)
    chord = None
    for name in ["C4", "G4", "C5", "E5"]:
        t = synth.sustained(note_freq(name), 1.3, [1.0, 0.35, 0.15, 0.06], attack=0.08, release=0.9)
        chord = t if chord is None else synth.mix(chord, t)
    put(chord, 0.36, 0.16, 0.0)
    run = sparkle_run(rng, ["C7", "E7", "G7", "C8", "G7", "E7", "G7", "C8"], 0.07,
                      lambda x: 0.8 - 0.4 * x, ring=0.5)
    put(run, 0.42, 0.22, 0.4)

    # applause: a dozen children clapping, a little out of step
    claps = [clap(rng) for _ in range(16)]
    for child in range(12):
        t = 0.42 + rng.uniform(0.0, 0.12)
        period = rng.uniform(0.16, 0.24)
        position = rng.uniform(-0.8, 0.8)
        while t < CHEER_LENGTH - 0.25:
            fade = 1.0 if t < 1.4 else max(0.0, 1.0 - (t - 1.4) / 1.1)
            gain = 0.22 * fade * rng.uniform(0.6, 1.0)
            if gain > 0.0:
                put(claps[rng.randrange(len(claps))], t, gain, position)
            t += period * rng.uniform(0.85, 1.15)
    return left, right


# The crowd: (word, speech rate, resample factor (pitch/age), start, gain, pan).
# Resampling the voice up by ~1.3-1.5 gives child-like pitch and formants.
CROWD = [
    ("Yay!", 0.55, 1.42, 0.34, 0.9, -0.55),
    ("Hooray!", 0.7, 1.30, 0.38, 0.8, 0.5),
    ("Yay!", 0.6, 1.55, 0.40, 0.7, 0.15),
    ("Yippee!", 0.7, 1.48, 0.46, 0.6, -0.2),
    ("Hooray!", 0.75, 1.38, 0.43, 0.6, -0.75),
    ("Yay!", 0.5, 1.25, 0.37, 0.6, 0.8),
    # a second, smaller wave as the applause carries on
    ("Yay!", 0.5, 1.35, 1.02, 0.55, 0.35),
    ("Hooray!", 0.65, 1.45, 1.10, 0.45, -0.4),
]


BED_GAIN = 0.5
CROWD_GAIN = 1.0


def cheer_mix(bed, voices):
    """bed: (left, right); voices: mono float lists in CROWD order, leading silence trimmed."""
    # the fanfare opens at full level, then ducks under the crowd that carries the cheer
    duck = [BED_GAIN + (1.0 - BED_GAIN) * max(0.0, min(1.0, (0.40 - i / SR) / 0.1))
            for i in range(len(bed[0]))]
    left = [x * d for x, d in zip(bed[0], duck)]
    right = [x * d for x, d in zip(bed[1], duck)]
    for (_, _, _, start, gain, position), v in zip(CROWD, voices):
        v = synth.normalise([v], 0.0)[0]
        gl, gr = synth.pan([gain * CROWD_GAIN], position)
        add_into(left, v, seconds(start), gl[0])
        add_into(right, v, seconds(start), gr[0])
    # end softly, then a short silent tail
    for chan in (left, right):
        synth.shape_edges(chan, 0.0, 0.35)
    left, right = synth.normalise([left, right], -1.5)
    return [_frame(left, 0.005), _frame(right, 0.005)]
