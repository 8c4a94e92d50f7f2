"""The background tune: a music-box lullaby in C major over marimba and a soft pad.

Sixteen bars of 4/4 at 112 BPM (34.3 s). Every note is mixed into a circular buffer, so
what rings past the last bar sounds again at the start and the loop has no seam.
"""

import random

import synth
from synth import SR, add_into, note_freq, seconds

BPM = 112
BEAT = 60.0 / BPM
BEAT_SAMPLES = SR * 60 // BPM          # 23625: a whole number, so bars land on exact samples
BARS = 16
LOOP_SAMPLES = BARS * 4 * BEAT_SAMPLES

# Melody, one bar a line: note:beats ("r" rests). Bar 16 is a lead-in back to bar 1.
MELODY = [
    "E5:.5 G5:.5 C6:1 B5:.5 C6:.5 G5:1",
    "A5:.5 C6:.5 E6:1 D6:.5 C6:.5 A5:1",
    "F5:.5 A5:.5 C6:1 A5:.5 C6:.5 D6:.5 C6:.5",
    "B5:1 D6:1 G5:2",
    "E5:.5 G5:.5 C6:1 B5:.5 C6:.5 E6:1",
    "E6:.5 D6:.5 C6:.5 B5:.5 A5:2",
    "F5:.5 A5:.5 D6:1 C6:.5 A5:.5 F5:1",
    "G5:1.5 A5:.5 B5:2",
    "A5:1 C6:.5 F6:.5 E6:.5 D6:.5 C6:1",
    "B5:1 D6:.5 G6:.5 F6:.5 E6:.5 D6:1",
    "E6:.5 D6:.5 B5:.5 G5:.5 E5:1 G5:1",
    "A5:.5 B5:.5 C6:.5 E6:.5 A6:2",
    "F6:1 E6:.5 D6:.5 A5:1 D6:1",
    "D6:.5 C6:.5 B5:.5 C6:.5 D6:1 G5:1",
    "E6:1 C6:.5 G5:.5 C6:2",
    "r:2 B5:.5 A5:.5 G5:.5 F5:.5",
]

# Harmony, one chord a bar: (bass root, fifth, pad voicing).
CHORDS = {
    "C": ("C3", "G2", ("C4", "E4", "G4")),
    "Am": ("A2", "E3", ("A3", "C4", "E4")),
    "F": ("F2", "C3", ("A3", "C4", "F4")),
    "G": ("G2", "D3", ("G3", "B3", "D4")),
    "Dm": ("D3", "A2", ("A3", "D4", "F4")),
    "Em": ("E3", "B2", ("G3", "B3", "E4")),
    "G7": ("G2", "D3", ("G3", "B3", "F4")),
}
PROGRESSION = ["C", "Am", "F", "G", "C", "Am", "Dm", "G",
               "F", "G", "Em", "Am", "Dm", "G", "C", "G7"]


def parse_bar(text):
    out, t = [], 0.0
    for tok in text.split():
        name, beats = tok.split(":")
        beats = float(beats)
        if name != "r":
            out.append((t, name, beats))
        t += beats
    if abs(t - 4.0) > 1e-9:
        raise ValueError("bar does not add up to 4 beats: %r" % text)
    return out


def music_box(freq):
    # A comb tine: a clamped bar rings at 1 and ~6.27x; a touch of 2x and a slightly
    # detuned copy give the familiar shimmer.
    return synth.decaying_partials(freq, 1.9, [
        (1.0, 1.0, 0.9), (1.0035, 0.18, 0.7), (2.0, 0.10, 0.35),
        (6.27, 0.22, 0.09), (17.55, 0.05, 0.025)], attack=0.0015, release=0.15)


def marimba(freq, ring):
    # A tuned free bar: partials at 1, ~4 and ~10; low notes ring longer.
    return synth.decaying_partials(freq, ring, [
        (1.0, 1.0, ring * 0.33), (3.93, 0.22, 0.06), (9.2, 0.05, 0.02)],
        attack=0.003, release=0.08)


def pad_tone(freq, dur, detune):
    return synth.sustained(freq, dur, [1.0, 0.28, 0.10, 0.04], attack=0.45, release=0.7,
                           detune_cents=detune)


def shaker(rng):
    raw = synth.noise(seconds(0.06), rng)
    s = synth.Biquad("bandpass", 7000, 1.2).run(raw)
    env_len = len(s)
    return [x * (i / 60.0 if i < 60 else (1.0 - i / env_len) ** 3) for i, x in enumerate(s)]


def render():
    """-> (left, right) float lists, LOOP_SAMPLES long, already loop-continuous."""
    # Each part is mixed once into a mono bus; buses are panned at the end.
    buses = {name: synth.zeros(LOOP_SAMPLES) for name in ("melody", "accomp")}
    positions = {"melody": 0.2, "accomp": -0.25}
    pad_l, pad_r = synth.zeros(LOOP_SAMPLES), synth.zeros(LOOP_SAMPLES)
    cache = {}

    def tone(kind, name, *args):
        key = (kind, name) + args
        if key not in cache:
            f = note_freq(name)
            if kind == "box":
                cache[key] = music_box(f)
            elif kind == "marimba":
                cache[key] = marimba(f, *args)
            else:
                cache[key] = pad_tone(f, *args)
        return cache[key]

    def pad_chord(chord, dur, detune):
        key = ("chord", chord, dur, detune)
        if key not in cache:
            sig = None
            for name in CHORDS[chord][2]:
                t = tone("pad", name, dur, detune)
                sig = t if sig is None else synth.mix(sig, t)
            cache[key] = sig
        return cache[key]

    def place(bus, sig, beat, gain):
        add_into(buses[bus], sig, int(round(beat * BEAT_SAMPLES)), gain, wrap=True)

    # melody: a little accent on the beat, softer off-beats
    for bar, text in enumerate(MELODY):
        for t, name, _ in parse_bar(text):
            on_beat = abs(t - round(t)) < 1e-9
            vel = 0.95 if t == 0 else (0.82 if on_beat else 0.7)
            place("melody", tone("box", name), bar * 4 + t, vel)

    # accompaniment: bass on 1 and 3, a soft chord tap on 2 and 4
    for bar, chord in enumerate(PROGRESSION):
        root, fifth, pad = CHORDS[chord]
        b0 = bar * 4
        last = bar == BARS - 1            # leave room for the lead-in
        place("accomp", tone("marimba", root, 1.4), b0, 0.55)
        if not last:
            place("accomp", tone("marimba", fifth, 1.2), b0 + 2, 0.42)
        for beat in ((1,) if last else (1, 3)):
            for name in pad[1:]:
                place("accomp", tone("marimba", name, 0.7), b0 + beat, 0.17)
        # pad: two slightly detuned voices, one each side, for width
        bar_len = 4 * BEAT
        start = b0 * BEAT_SAMPLES
        add_into(pad_l, pad_chord(chord, bar_len, -5.0), start, 0.075, wrap=True)
        add_into(pad_r, pad_chord(chord, bar_len, 5.0), start, 0.075, wrap=True)

    # a whisper of shaker on the off-beats keeps it moving
    rng = random.Random(1127)
    shakes = [shaker(rng) for _ in range(4)]
    for beat in range(BARS * 4):
        place("melody", shakes[beat % 4], beat + 0.5, 0.045)

    left, right = pad_l, pad_r
    for name, bus in buses.items():
        gl, gr = synth.pan([1.0], positions[name])
        left = synth.mix(left, bus, gl[0])
        right = synth.mix(right, bus, gr[0])
    return left, right


def main(path):
    left, right = render()
    left, right = synth.normalise([left, right], -6.0)
    synth.write_wav(path, [left, right], bits=32)
    return path


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
