"""Tests of the sound generator.

    /usr/bin/python3 -B -m unittest discover -s tools/sounds/tests

The build tests run the real generator (festival, sox, lame) once into a temporary folder
and listen to the result by measuring it, decoded by libmpg123 as the game decodes it.
"""

import math
import os
import random
import shutil
import struct
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import make_sounds  # noqa: E402
import measure  # noqa: E402
import music  # noqa: E402
import synth  # noqa: E402

PRAISE = ["Great job!", "Well done!", "Awesome!", "Super!", "Fantastic!", "Hooray!",
          "Excellent!", "Wonderful!", "Brilliant!", "Yay!", "Good job!", "Amazing!"]


def write(tmp, name, text):
    path = os.path.join(tmp, name)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return path


def good_table():
    rows = ["title\ttitle\tPebblewick!"]
    rows += ["Appri_Sound_%d\tpraise\t%s" % (i + 1, t) for i, t in enumerate(PRAISE)]
    rows += ["Start_Vocal_%d\tprompt\tLine %d." % (n, n) for n in range(1, 13)]
    rows += ["Gate_Grown_Up\tprompt\tAsk a grown-up."]
    rows += ["Level_11_Name_%d\tprompt\tName %d." % (n, n) for n in range(1, 16)]
    return rows


class VoiceTable(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_shipped_table_has_every_line_the_game_loads(self):
        lines = make_sounds.load_lines(make_sounds.DEFAULT_LINES)
        texts = {name: text for name, _, text in lines}
        self.assertEqual([texts["Appri_Sound_%d" % n] for n in range(1, 13)], PRAISE)
        self.assertEqual(texts["title"], "Pebblewick!")
        for n in range(1, 13):
            prompt = texts["Start_Vocal_%d" % n]
            self.assertLessEqual(len(prompt.split()), 12, prompt)   # one short sentence
            self.assertIn(prompt[-1], "!?.")
        self.assertEqual(len(set(texts.values())), len(texts), "two lines say the same")

    def test_comments_blank_lines_and_crlf_are_accepted(self):
        rows = ["# a comment", ""] + good_table() + ["   ", "# end"]
        path = write(self.tmp, "t.tsv", "\r\n".join(rows) + "\r\n")
        lines = make_sounds.load_lines(path)
        self.assertEqual(len(lines), 41)
        self.assertEqual(lines[0], ("title", "title", "Pebblewick!"))

    def test_bad_rows_are_rejected_with_their_line_number(self):
        cases = [
            ("two columns", "Start_Vocal_1\tprompt"),
            ("four columns", "Start_Vocal_1\tprompt\tHi!\textra"),
            ("unknown style", "Start_Vocal_1\tshout\tHi!"),
            ("path in name", "../Start_Vocal_1\tprompt\tHi!"),
            ("nothing to say", "Start_Vocal_1\tprompt\t?!"),
            ("listed twice", "title\ttitle\tAgain!"),
        ]
        for label, row in cases:
            with self.subTest(label):
                rows = good_table()
                rows.insert(3, row)
                path = write(self.tmp, "t.tsv", "\n".join(rows) + "\n")
                with self.assertRaisesRegex(make_sounds.TableError, r"t\.tsv:4:"):
                    make_sounds.load_lines(path)

    def test_a_missing_line_is_named(self):
        rows = [r for r in good_table() if not r.startswith("Start_Vocal_7\t")]
        path = write(self.tmp, "t.tsv", "\n".join(rows) + "\n")
        with self.assertRaisesRegex(make_sounds.TableError, "Start_Vocal_7"):
            make_sounds.load_lines(path)

    def test_lexicon_rows(self):
        cases = [
            ("pebblewick\t[p eh]1 [b ax l]0 [w ih k]2", [(["p", "eh"], 1), (["b", "ax", "l"], 0), (["w", "ih", "k"], 2)]),
            ("yay\t[y ey]1", [(["y", "ey"], 1)]),
            ("Pebble\t[p eh]1", None),            # words are looked up in lower case
            ("pebble\t[p eh]4", None),            # stress is 0, 1 or 2
            ("pebble\t[p eh]1 junk", None),
            ("pebble", None),
        ]
        for row, want in cases:
            with self.subTest(row):
                path = write(self.tmp, "lex.tsv", "# c\n" + row + "\n")
                if want is None:
                    with self.assertRaises(make_sounds.TableError):
                        make_sounds.load_lexicon(path)
                else:
                    self.assertEqual(make_sounds.load_lexicon(path), [(row.split("\t")[0], want)])

    def test_the_lexicon_teaches_festival_the_title(self):
        lexicon = make_sounds.load_lexicon(make_sounds.DEFAULT_LEXICON)

        def phones(lex):
            script = os.path.join(self.tmp, "phones.scm")
            with open(script, "w") as f:
                f.write("\n".join(["(%s)" % make_sounds.VOICE] + make_sounds.lexicon_scheme(lex)) + "\n")
                f.write('(set! u (utt.synth (Utterance Text "Pebblewick!")))\n'
                        "(format t \"%l\\n\" (mapcar item.name (utt.relation.items u 'Segment)))\n")
            return make_sounds.run(["festival", "--batch", script]).stdout.split()
        taught = phones(lexicon)
        entry = dict(lexicon)["pebblewick"]
        want = ["pau"] + [p for syl, _ in entry for p in syl] + ["pau"]
        self.assertEqual(" ".join(taught), "(%s)" % " ".join('"%s"' % p for p in want))
        self.assertNotEqual(phones([]), taught)       # without it the word comes out wrong

    def test_quotes_in_a_line_reach_festival_intact(self):
        # festival echoes the string it parsed; a broken escape would change or break it
        text = 'She said "hi" \\ bye'
        script = os.path.join(self.tmp, "echo.scm")
        with open(script, "w") as f:
            f.write("(format t \"%%s\\n\" %s)\n" % make_sounds.scheme_string(text))
        out = make_sounds.run(["festival", "--batch", script]).stdout
        self.assertEqual(out.strip(), text)


class Dsp(unittest.TestCase):
    def test_mixing_into_a_loop_wraps_around(self):
        cases = [  # (buffer length, source length, start)
            (10, 3, 2), (10, 4, 8), (10, 25, 7), (10, 3, -2), (10, 1, 19),
        ]
        for n, m, start in cases:
            with self.subTest(n=n, m=m, start=start):
                src = [float(i + 1) for i in range(m)]
                buf = synth.add_into(synth.zeros(n), src, start, 0.5, wrap=True)
                want = [0.0] * n
                for i, x in enumerate(src):
                    want[(start + i) % n] += 0.5 * x
                self.assertEqual(buf, want)

    def test_mixing_without_wrap_drops_what_falls_outside(self):
        for n, m, start in [(10, 4, 8), (10, 4, -2), (10, 3, 12)]:
            with self.subTest(start=start):
                src = [1.0] * m
                buf = synth.add_into(synth.zeros(n), src, start)
                want = [1.0 if 0 <= i - start < m else 0.0 for i in range(n)]
                self.assertEqual(buf, want)

    def test_damped_sine_matches_the_formula(self):
        sig = synth.damped_sine(2000, 440.0, 0.8, tau=0.01, phase=0.3)
        for i in (0, 1, 137, 1999):
            t = i / synth.SR
            self.assertAlmostEqual(sig[i], 0.8 * math.exp(-t / 0.01) * math.sin(2 * math.pi * 440 * t + 0.3), places=9)

    def test_limiter_holds_the_ceiling_and_leaves_quiet_parts_alone(self):
        rng = random.Random(3)
        sig = [0.1 * math.sin(i / 7.0) + 0.01 for i in range(30000)]
        peaks = (3000, 3005, 12000)
        for k in peaks:
            sig[k] = rng.choice((-1, 1)) * 0.95
        out = synth.limit(sig, 0.5)
        self.assertLessEqual(synth.peak(out), 0.5 + 1e-12)
        for k in peaks:                                   # peaks come down to the ceiling,
            self.assertAlmostEqual(abs(out[k]), 0.5, delta=0.02)
        self.assertEqual(out[:1000], sig[:1000])          # nothing moves long before them
        gain = [o / x for o, x in zip(out, sig)]
        self.assertGreater(min(gain[-3000:]), 0.99)       # and the gain recovers after
        self.assertLess(min(gain[2990:3010]), 0.6)
    def test_trim_keeps_the_closure_before_the_first_sound(self):
        sig = [0.0] * 1000 + [0.5] * 100 + [0.0] * 1000
        out = synth.trim_silence(sig, -50.0, keep_before=0.005, keep_after=0.01)
        self.assertEqual(len(out), synth.seconds(0.005) + 100 + synth.seconds(0.01))
        self.assertEqual(out.index(0.5), synth.seconds(0.005))

    def test_wav_round_trip(self):
        tmp = tempfile.mkdtemp()
        try:
            chans = [[math.sin(i / 5.0) * 0.9 for i in range(500)], [(-1) ** i * 0.25 for i in range(500)]]
            for bits, tol in ((16, 2.0 / 32767), (32, 1e-7)):
                with self.subTest(bits=bits):
                    path = os.path.join(tmp, "x%d.wav" % bits)
                    synth.write_wav(path, chans, bits=bits)
                    rate, back = synth.read_wav(path)
                    self.assertEqual(rate, synth.SR)
                    self.assertEqual(len(back), 2)
                    for a, b in zip(chans, back):
                        self.assertEqual(len(a), len(b))
                        self.assertLessEqual(max(abs(x - y) for x, y in zip(a, b)), tol)
                    # sox must read what we write, or the chain breaks
                    info = make_sounds.run(["soxi", path]).stdout
                    self.assertIn("500 samples", info)
        finally:
            shutil.rmtree(tmp)

    def test_every_bar_of_the_tune_fills_four_beats(self):
        for text in music.MELODY:
            music.parse_bar(text)
        self.assertEqual(len(music.MELODY), music.BARS)
        self.assertEqual(len(music.PROGRESSION), music.BARS)
        with self.assertRaises(ValueError):
            music.parse_bar("C5:1 D5:1 E5:1")


class VoicePitch(unittest.TestCase):
    def test_raising_the_pitch_moves_only_the_pitch_means(self):
        src = make_sounds.voice_model()
        tmp = tempfile.mkdtemp()
        try:
            dst = make_sounds.raise_pitch(src, os.path.join(tmp, "v.htsvoice"), 1200)
            with open(src, "rb") as f:
                a = f.read()
            with open(dst, "rb") as f:
                b = f.read()
            self.assertEqual(len(a), len(b))
            # HTS voice 1.0: the LF0 pdfs are a count per state, then per pdf
            # 3 means, 3 variances and a voiced weight; only the first mean is the pitch.
            data = a.index(b"[DATA]\n") + 7
            head = a[:data].decode()
            first = int(head.split("STREAM_PDF[LF0]:")[1].split("-")[0])
            counts = struct.unpack_from("<5i", a, data + first)
            means = [data + first + 20 + 28 * k for k in range(sum(counts))]
            for off in means:
                (x,) = struct.unpack_from("<f", a, off)
                (y,) = struct.unpack_from("<f", b, off)
                self.assertAlmostEqual(y - x, math.log(2.0), places=4)
            mask = bytearray(a)
            for off in means:
                mask[off:off + 4] = b[off:off + 4]
            self.assertEqual(bytes(mask), b, "bytes other than the pitch means changed")
        finally:
            shutil.rmtree(tmp)

    def test_the_raised_voice_speaks_higher(self):
        tmp = tempfile.mkdtemp()
        try:
            base = make_sounds.voice_model()
            up = make_sounds.raise_pitch(base, os.path.join(tmp, "up.htsvoice"), 400)
            f0 = {}
            for tag, model in (("base", base), ("up", up)):
                raw = os.path.join(tmp, tag + ".wav")
                make_sounds.job_festival([(raw, "Where is the yellow balloon?", 1.0, model)], [], tmp, tag)
                small = os.path.join(tmp, tag + "16.wav")
                make_sounds.sox(raw, "-b", "16", small, "rate", "16000")
                f0[tag] = median_f0(synth.read_wav(small)[1][0], 16000)
            self.assertAlmostEqual(f0["up"] / f0["base"], 2 ** (400 / 1200.0), delta=0.06)
            self.assertTrue(140 < f0["base"] < 240, f0)
        finally:
            shutil.rmtree(tmp)

    def test_a_file_that_is_not_an_hts_voice_is_refused(self):
        tmp = tempfile.mkdtemp()
        try:
            bad = write(tmp, "bad.htsvoice", "[GLOBAL]\nNUM_STATES:5\n[DATA]\nxxxx")
            with self.assertRaises(RuntimeError):
                make_sounds.raise_pitch(bad, os.path.join(tmp, "out"), 100)
        finally:
            shutil.rmtree(tmp)


def median_f0(sig, rate):
    """Median pitch of the voiced 40 ms frames, by autocorrelation."""
    frame, out = int(0.04 * rate), []
    level = max(abs(x) for x in sig)
    for s in range(0, len(sig) - frame, frame):
        x = sig[s:s + frame]
        if max(abs(v) for v in x) < 0.3 * level:
            continue
        best, lag_at = 0.0, 0
        for lag in range(rate // 400, rate // 90):
            c = sum(p * q for p, q in zip(x, x[lag:]))
            if c > best:
                best, lag_at = c, lag
        if lag_at:
            out.append(rate / lag_at)
    out.sort()
    return out[len(out) // 2]


def expected_names():
    return sorted(["tap button.mp3", "particle_sparkle.mp3", "cheer.mp3", "bg_sound.mp3", "title.mp3",
                   "refused_boop.mp3"]
                  + ["Appri_Sound_%d.mp3" % n for n in range(1, 13)]
                  + ["Start_Vocal_%d.mp3" % n for n in range(1, 13)] + ["Gate_Grown_Up.mp3"]
                  + ["Level_11_Name_%d.mp3" % n for n in range(1, 16)])


def kind(name):
    if name.startswith("Appri_Sound_"):
        return "praise"
    if name.startswith(("Start_Vocal_", "Gate_")):
        return "prompt"
    if name.startswith("Level_11_Name_"):
        return "name"
    return name[:-4]


# kind: (channels, shortest s, longest s, least silence before, most before, least after)
SHAPE = {
    "tap button": (1, 0.05, 0.4, 0.005, 0.05, 0.03),
    "particle_sparkle": (1, 0.3, 1.5, 0.005, 0.05, 0.03),
    "cheer": (2, 2.0, 3.2, 0.002, 0.05, 0.03),
    "bg_sound": (2, 20.0, 40.0, 0.0, 0.0, 0.0),
    "title": (1, 0.4, 2.0, 0.08, 0.3, 0.15),
    "praise": (1, 0.4, 2.0, 0.08, 0.3, 0.15),
    "prompt": (1, 1.0, 5.0, 0.08, 0.3, 0.15),
    "name": (1, 0.4, 2.5, 0.08, 0.4, 0.15),   # a name may open on a soft consonant ("Lips")
    "refused_boop": (1, 0.1, 0.5, 0.005, 0.05, 0.03),
}


def mp3_median_f0(path, tmp):
    rate, (chan,) = measure.decode(path)
    wav, small = os.path.join(tmp, "f0.wav"), os.path.join(tmp, "f0_16k.wav")
    synth.write_wav(wav, [chan])
    make_sounds.sox(wav, "-b", "16", small, "rate", "16000")
    return median_f0(synth.read_wav(small)[1][0], 16000)


def cents(a, b):
    return 1200.0 * math.log2(a / b)


class VoicePitch(unittest.TestCase):
    """The same words as a prompt, as praise, and in the voice as recorded: each style speaks
    at the pitch its settings give, whichever lines share a build."""

    def test_each_style_speaks_at_its_own_pitch(self):
        tmp = tempfile.mkdtemp(prefix="sounds-pitch-")
        try:
            words = "Well done!"
            rows = [r for r in good_table() if not r.startswith(("Start_Vocal_1\t", "Appri_Sound_2\t"))]
            rows += ["Start_Vocal_1\tprompt\t" + words, "Appri_Sound_2\tpraise\t" + words]
            table = write(tmp, "t.tsv", "\n".join(rows) + "\n")
            out = os.path.join(tmp, "out")
            make_sounds.build(out, jobs=1, lines_path=table, log=lambda *_: None)
            prompt = mp3_median_f0(os.path.join(out, "Start_Vocal_1.mp3"), tmp)
            praise = mp3_median_f0(os.path.join(out, "Appri_Sound_2.mp3"), tmp)
            raw = os.path.join(tmp, "base.wav")
            make_sounds.job_festival([(raw, words, make_sounds.STYLES["prompt"]["rate"],
                                       make_sounds.voice_model())], [], tmp, "base")
            small = os.path.join(tmp, "base16.wav")
            make_sounds.sox(raw, "-b", "16", small, "rate", "16000")
            base = median_f0(synth.read_wav(small)[1][0], 16000)
            st = make_sounds.STYLES
            self.assertAlmostEqual(cents(prompt, base), st["prompt"]["cents"], delta=60)
            self.assertAlmostEqual(cents(praise, prompt), st["praise"]["cents"] - st["prompt"]["cents"], delta=60)
        finally:
            shutil.rmtree(tmp)


class Build(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="sounds-test-")
        cls.names = make_sounds.build(cls.out, jobs=2, log=lambda *_: None)
        cls.stats = {n: measure.stats(os.path.join(cls.out, n)) for n in cls.names}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out)

    def test_makes_exactly_the_files_the_game_loads(self):
        self.assertEqual(self.names, expected_names())
        self.assertEqual(sorted(os.listdir(self.out)), expected_names())   # no leftovers
        self.assertEqual(make_sounds.output_names(), expected_names())

    def test_every_file_decodes_at_44k1_with_its_length_margins_and_no_clipping(self):
        for name, s in self.stats.items():
            ch, shortest, longest, lead_min, lead_max, tail_min = SHAPE[kind(name)]
            with self.subTest(name):
                self.assertEqual(s["rate"], 44100)
                self.assertEqual(s["channels"], ch)
                self.assertTrue(shortest <= s["length"] <= longest, s["length"])
                self.assertTrue(lead_min <= s["lead"] <= lead_max, s["lead"])
                self.assertGreaterEqual(s["tail"], tail_min)
                self.assertLess(s["peak_db"], -0.5)
                self.assertEqual(s["clipped"], 0)
                self.assertGreater(s["rms_db"], -30.0)      # audible, not a placeholder

    def test_bitrate_is_modest(self):
        for name, s in self.stats.items():
            with self.subTest(name):
                kbps = os.path.getsize(os.path.join(self.out, name)) * 8 / s["length"] / 1000
                self.assertTrue(56 <= kbps <= 136, kbps)

    def test_spoken_lines_are_equally_loud(self):
        spoken = [n for n in self.names if kind(n) in ("title", "praise", "prompt", "name")]
        loud = {}
        for n in spoken:
            _, (chan,) = measure.decode(os.path.join(self.out, n))
            loud[n] = make_sounds.gated_loudness(chan)
        mid = sorted(loud.values())[len(loud) // 2]
        for n, v in loud.items():
            self.assertLess(abs(v - mid), 1.0, "%s is %.1f dB against %.1f" % (n, v, mid))
        self.assertLess(abs(mid - make_sounds.VOICE_LOUDNESS), 1.0)

    def test_prompts_are_slower_than_the_voice_pace(self):
        # the same sentence at the voice's own rate is shorter than the prompt we made
        text = dict((n, t) for n, _, t in make_sounds.load_lines(make_sounds.DEFAULT_LINES))["Start_Vocal_1"]
        tmp = tempfile.mkdtemp()
        try:
            raw = os.path.join(tmp, "plain.wav")
            make_sounds.job_festival([(raw, text, 1.0, make_sounds.voice_model())], [], tmp, "plain")
            plain = len(make_sounds.trim_speech(raw, os.path.join(tmp, "t.wav"))) / synth.SR
        finally:
            shutil.rmtree(tmp)
        made = self.stats["Start_Vocal_1.mp3"]
        spoken = made["length"] - made["lead"] - made["tail"]
        self.assertGreater(spoken, plain * 1.08)
        self.assertLess(spoken, plain * 1.35)

    def test_the_tune_loops_without_a_jump(self):
        path = os.path.join(self.out, "bg_sound.mp3")
        _, chans = measure.decode(path)
        for c in chans:
            jump = abs(c[0] - c[-1])
            window = c[-2000:] + c[:2000]
            local = sorted(abs(b - a) for a, b in zip(window, window[1:]))
            self.assertLessEqual(jump, 2.0 * local[int(len(local) * 0.95)])
            # and no fade at the seam: the level just before equals the level just after
            n = synth.seconds(0.25)
            before = math.sqrt(sum(x * x for x in c[-n:]) / n)
            after = math.sqrt(sum(x * x for x in c[:n]) / n)
            self.assertGreater(min(before, after) / max(before, after), 0.35)
            self.assertGreater(before, 10 ** (-36 / 20.0))

    def test_the_cheer_carries_voices_over_the_chime(self):
        # Take the chime-and-applause bed away from the finished cheer: before the crowd
        # comes in, almost nothing is left; once it cheers, the voices are a good part of it.
        import effects
        bed = effects.cheer_mix(effects.cheer_bed(), [[] for _ in effects.CROWD])  # no voices
        _, chans = measure.decode(os.path.join(self.out, "cheer.mp3"))

        def window(t0, t1):
            a, b = synth.seconds(t0), synth.seconds(t1)
            return [x for c in chans for x in c[a:b]], [x for c in bed for x in c[a:b]]
        made, ref = window(0.02, 0.30)
        g = sum(x * y for x, y in zip(made, ref)) / sum(y * y for y in ref)

        def left_over(t0, t1):
            made, ref = window(t0, t1)
            rest = sum((x - g * y) ** 2 for x, y in zip(made, ref))
            return rest / sum(x * x for x in made)
        self.assertLess(left_over(0.02, 0.30), 0.05)
        self.assertGreater(left_over(0.45, 1.20), 0.25)

    def test_the_sparkle_stays_under_the_praise_and_off_its_consonants(self):
        # They start together in the game: the voice must stay on top, and the sparkle keeps
        # out of 2 to 5 kHz, where the consonants are.
        sparkle = os.path.join(self.out, "particle_sparkle.mp3")
        praise = sorted(measure.loudness(os.path.join(self.out, "Appri_Sound_%d.mp3" % n)) for n in range(1, 13))
        self.assertLess(measure.loudness(sparkle), praise[0] - 0.5)
        self.assertLess(measure.band_share(sparkle, 2000, 5000), 0.02)
        self.assertGreater(measure.band_share(sparkle, 5000, 20000), 0.2, "still a bright twinkle")

    def test_the_refused_boop_is_soft_low_and_under_the_praise(self):
        # A wrong place is a shrug: quieter than any praise, low, with nothing of a buzzer's
        # bright edge.
        boop = os.path.join(self.out, "refused_boop.mp3")
        praise = sorted(measure.loudness(os.path.join(self.out, "Appri_Sound_%d.mp3" % n)) for n in range(1, 13))
        self.assertLess(measure.loudness(boop), praise[0] - 3.0)
        self.assertLess(measure.band_share(boop, 2000, 20000), 0.02)

    def test_rebuilding_gives_identical_files_whatever_the_pool_size(self):
        other = tempfile.mkdtemp(prefix="sounds-test-")
        try:
            make_sounds.build(other, jobs=3, log=lambda *_: None)
            for n in self.names:
                with self.subTest(n), open(os.path.join(self.out, n), "rb") as a, \
                        open(os.path.join(other, n), "rb") as b:
                    self.assertEqual(a.read(), b.read())
        finally:
            shutil.rmtree(other)


class CommandLine(unittest.TestCase):
    def test_a_broken_table_fails_and_writes_nothing(self):
        tmp = tempfile.mkdtemp()
        try:
            rows = good_table()[:-1]
            lines = write(tmp, "t.tsv", "\n".join(rows) + "\n")
            out = os.path.join(tmp, "out")
            rc = make_sounds.main(["--out", out, "--lines", lines])
            self.assertEqual(rc, 1)
            self.assertFalse(os.path.exists(out) and os.listdir(out))
        finally:
            shutil.rmtree(tmp)

    def test_list_prints_the_file_names(self):
        import io
        from contextlib import redirect_stdout
        buf = io.StringIO()
        with redirect_stdout(buf):
            self.assertEqual(make_sounds.main(["--list"]), 0)
        self.assertEqual(buf.getvalue().splitlines(), expected_names())


if __name__ == "__main__":
    unittest.main()
