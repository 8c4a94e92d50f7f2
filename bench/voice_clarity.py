#!/usr/bin/python3
"""How clearly a small child hears the game's voice, by numbers: for every spoken line its
length, loudness (LUFS), median pitch and the word accuracy of an offline recogniser standing
in for a listener; then each praise line mixed with the sparkle as the game plays them.

    apt-get install pocketsphinx-en-us python3-pocketsphinx    # the stand-in listener
    /usr/bin/python3 bench/voice_clarity.py --sounds build/release/resources

The recogniser is US English pocketsphinx with its general language model, so it knows no
more about the lines than a listener does. Figures, not a pass/fail.
"""
import argparse
import math
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "sounds"))
sys.dont_write_bytecode = True
import make_sounds  # noqa: E402
import measure  # noqa: E402
import synth  # noqa: E402

MODEL = "/usr/share/pocketsphinx/model/en-us"


# Spellings of one word that the recogniser's dictionary writes its own way.
SAME_WORD = {"hurray": "hooray", "colour": "color"}


def words(text):
    out = "".join(c.lower() if c.isalpha() or c in " '" else " " for c in text).split()
    return [SAME_WORD.get(w, w) for w in out]


def accuracy(ref, hyp):
    """Word accuracy: 1 - word edit distance / reference length."""
    r, h = words(ref), words(hyp)
    d = list(range(len(h) + 1))
    for i, rw in enumerate(r, 1):
        prev, d[0] = d[0], i
        for j, hw in enumerate(h, 1):
            prev, d[j] = d[j], min(d[j] + 1, d[j - 1] + 1, prev + (rw != hw))
    return max(0.0, 1.0 - d[len(h)] / max(1, len(r)))


class Listener:
    def __init__(self):
        from pocketsphinx import Decoder
        config = Decoder.default_config()
        config.set_string("-hmm", os.path.join(MODEL, "en-us"))
        config.set_string("-lm", os.path.join(MODEL, "en-us.lm.bin"))
        config.set_string("-dict", os.path.join(MODEL, "cmudict-en-us.dict"))
        config.set_string("-logfn", "/dev/null")
        self.decoder = Decoder(config)

    def hear(self, samples, rate, tmp):
        wav, small = os.path.join(tmp, "in.wav"), os.path.join(tmp, "in16.raw")
        synth.write_wav(wav, [samples])
        make_sounds.sox(wav, "-b", "16", "-e", "signed", "-c", "1", small, "rate", "16000")
        with open(small, "rb") as f:
            data = f.read()
        self.decoder.start_utt()
        self.decoder.process_raw(data, False, True)
        self.decoder.end_utt()
        hyp = self.decoder.hyp()
        return hyp.hypstr if hyp else ""


def median_pitch(samples, rate):
    """Median of the voiced 40 ms frames' pitch, by normalised autocorrelation (Hz)."""
    import numpy as np
    x = np.asarray(samples)
    frame = int(0.04 * rate)
    level = np.abs(x).max() if len(x) else 0
    f0 = []
    for s in range(0, len(x) - frame, frame // 2):
        seg = x[s:s + frame]
        if np.abs(seg).max() < 0.3 * level:
            continue
        seg = seg - seg.mean()
        ac = np.correlate(seg, seg, "full")[frame - 1:]
        lo, hi = rate // 500, rate // 90
        lag = lo + int(np.argmax(ac[lo:hi]))
        if ac[lag] > 0.45 * ac[0]:
            f0.append(rate / lag)
    return float(np.median(f0)) if f0 else 0.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sounds", required=True, help="the built resources folder")
    args = ap.parse_args()
    listener = Listener()
    lines = make_sounds.load_lines(make_sounds.DEFAULT_LINES)
    rate_s, (sparkle,) = measure.decode(os.path.join(args.sounds, "particle_sparkle.mp3"))
    with tempfile.TemporaryDirectory() as tmp:
        print("| line | text | length s | LUFS | median pitch Hz | heard | accuracy | with sparkle |")
        print("|---|---|---|---|---|---|---|---|")
        totals = {"alone": [], "mixed": [], "prompt": []}
        for name, style, text in lines:
            path = os.path.join(args.sounds, name + ".mp3")
            if not os.path.exists(path):
                continue
            rate, (chan,) = measure.decode(path)
            heard = listener.hear(chan, rate, tmp)
            acc = accuracy(text, heard)
            if style == "prompt":
                totals["prompt"].append(acc)
            mixed = ""
            if style == "praise":
                # Sparkle and praise start together at the game's volumes (both 1.0).
                both = [a + (sparkle[i] if i < len(sparkle) else 0.0) for i, a in enumerate(chan)]
                m = accuracy(text, listener.hear(both, rate, tmp))
                totals["mixed"].append(m)
                totals["alone"].append(acc)
                mixed = "%.0f%%" % (100 * m)
            print("| %s | %s | %.2f | %.1f | %.0f | %s | %.0f%% | %s |" % (
                name, text, len(chan) / rate, measure.loudness(path), median_pitch(chan, rate),
                heard, 100 * acc, mixed))
        alone, mixed, prompts = (sum(v) / max(1, len(v)) for v in (totals["alone"], totals["mixed"], totals["prompt"]))
        print("\nprompts %.0f%%; praise alone %.0f%%, with the sparkle %.0f%%; sparkle %.1f LUFS, %.1f%% of it in 2-5 kHz"
              % (100 * prompts, 100 * alone, 100 * mixed, measure.loudness(os.path.join(args.sounds, "particle_sparkle.mp3")),
                 100 * measure.band_share(os.path.join(args.sounds, "particle_sparkle.mp3"), 2000, 5000)))


if __name__ == "__main__":
    main()
