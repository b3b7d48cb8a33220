#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loops as small 16-bit mono WAV files.

Every clip is made from oscillators, envelopes and seeded noise, so running the tool again writes
the same bytes. It writes the clips and manifest.json (a SoundCatalogue record: name -> file, length in
seconds, loop) into content/sounds/ by default.

    tools/soundgen/soundgen.py            # regenerate content/sounds/
    tools/soundgen/soundgen.py --check    # exit 1 if the committed files differ from what it makes
    tools/soundgen/soundgen.py --out DIR  # write somewhere else

Standard library only.
"""

import argparse
import io
import json
import math
import os
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi


# ---------------------------------------------------------------------------
# Building blocks
# ---------------------------------------------------------------------------


class Noise:
    """White noise from a 32-bit xorshift, identical on every machine and Python version."""

    def __init__(self, seed):
        self.state = (seed * 2654435761) & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def note(name):
    """Frequency of a note such as 'A4', 'C#5' or 'Bb2'."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    semis = names[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis += 1
        rest = rest[1:]
    elif rest[0] == "b":
        semis -= 1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + semis
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def osc(wave_name, phase):
    """One sample of a waveform at `phase` (in cycles)."""
    p = phase - math.floor(phase)
    if wave_name == "sine":
        return math.sin(TAU * p)
    if wave_name == "triangle":
        return 4.0 * p - 1.0 if p < 0.5 else 3.0 - 4.0 * p
    if wave_name == "square":
        return 1.0 if p < 0.5 else -1.0
    if wave_name == "saw":
        return 2.0 * p - 1.0
    raise ValueError(wave_name)


class Buffer:
    """A mono mix bus. A looping buffer wraps whatever runs past its end back to its start, so tails
    of the last notes sound over the first ones and the loop has no seam."""

    def __init__(self, seconds, loop=False):
        self.n = int(round(seconds * RATE))
        self.data = [0.0] * self.n
        self.loop = loop

    def add(self, index, value):
        if self.loop:
            self.data[index % self.n] += value
        elif 0 <= index < self.n:
            self.data[index] += value

    def tone(self, start, dur, freq, amp, wave_name="sine", attack=0.005, release=0.05, decay=0.0,
             freq_end=None, vibrato=0.0, vibrato_rate=5.5, harmonics=None):
        """A note from `start` (seconds) lasting `dur` plus its release. `decay` > 0 makes the
        amplitude fall exponentially (per second); `freq_end` sweeps the pitch exponentially."""
        first = int(round(start * RATE))
        total = int(round((dur + release) * RATE))
        hold = int(round(dur * RATE))
        phase = 0.0
        partials = harmonics or [(1.0, 1.0)]
        for i in range(total):
            t = i / RATE
            if freq_end is not None and dur > 0:
                f = freq * (freq_end / freq) ** min(t / dur, 1.0)
            else:
                f = freq
            if vibrato:
                f *= 1.0 + vibrato * math.sin(TAU * vibrato_rate * t)
            phase += f / RATE
            if i < attack * RATE:
                env = i / (attack * RATE)
            elif i < hold:
                env = 1.0
            else:
                env = max(0.0, 1.0 - (i - hold) / max(1.0, release * RATE))
            if decay:
                env *= math.exp(-decay * t)
            s = 0.0
            for mult, weight in partials:
                s += weight * osc(wave_name, phase * mult)
            self.add(first + i, amp * env * s)

    def noise(self, start, dur, amp, seed, attack=0.002, decay=0.0, lowpass=None, highpass=None,
              lowpass_end=None):
        """A burst of filtered noise; the low-pass corner may sweep to `lowpass_end` (Hz)."""
        gen = Noise(seed)
        first = int(round(start * RATE))
        total = int(round(dur * RATE))
        lp = 0.0
        hp_prev_in = 0.0
        hp_out = 0.0
        for i in range(total):
            t = i / RATE
            x = gen.next()
            if lowpass:
                corner = lowpass
                if lowpass_end:
                    corner = lowpass * (lowpass_end / lowpass) ** (t / dur)
                a = 1.0 - math.exp(-TAU * corner / RATE)
                lp += a * (x - lp)
                x = lp
            if highpass:
                rc = 1.0 / (TAU * highpass)
                k = rc / (rc + 1.0 / RATE)
                hp_out = k * (hp_out + x - hp_prev_in)
                hp_prev_in = x
                x = hp_out
            env = min(1.0, i / max(1.0, attack * RATE))
            if decay:
                env *= math.exp(-decay * t)
            # A short fade at the end keeps a cut burst from clicking.
            tail = total - i
            if tail < 64:
                env *= tail / 64.0
            self.add(first + i, amp * env * x)

    def samples(self, peak):
        """The mix scaled so that its loudest sample is `peak` (0..1)."""
        top = max(abs(v) for v in self.data) or 1.0
        g = peak / top
        return [v * g for v in self.data]


def fade_out(samples, seconds):
    n = min(len(samples), int(seconds * RATE))
    for i in range(n):
        samples[len(samples) - n + i] *= 1.0 - (i + 1) / n
    return samples


# ---------------------------------------------------------------------------
# Effects
# ---------------------------------------------------------------------------


def click():
    b = Buffer(0.07)
    b.tone(0.0, 0.01, 1900.0, 0.8, "sine", attack=0.001, release=0.05, decay=60.0)
    b.noise(0.0, 0.006, 0.4, seed=1, highpass=3000.0)
    return fade_out(b.samples(0.8), 0.01)


def car_hit():
    b = Buffer(0.75)
    b.tone(0.0, 0.25, 110.0, 1.0, "sine", attack=0.001, release=0.2, decay=9.0, freq_end=40.0)
    b.noise(0.0, 0.6, 0.9, seed=2, lowpass=5000.0, lowpass_end=600.0, decay=7.0)
    # Bent metal: inharmonic partials that ring on a little.
    for i, (f, a) in enumerate([(523.0, 0.25), (811.0, 0.18), (1247.0, 0.14), (1733.0, 0.1)]):
        b.tone(0.01 + 0.004 * i, 0.05, f, a, "triangle", attack=0.001, release=0.5, decay=6.0)
    b.noise(0.12, 0.3, 0.3, seed=3, highpass=2500.0, decay=14.0)  # glass and debris
    return fade_out(b.samples(0.9), 0.05)


def people_hit():
    b = Buffer(0.4)
    b.tone(0.0, 0.08, 150.0, 1.0, "sine", attack=0.001, release=0.15, decay=12.0, freq_end=70.0)
    b.noise(0.0, 0.12, 0.6, seed=4, lowpass=1200.0, decay=25.0)
    # A short, low "oof".
    b.tone(0.03, 0.16, 260.0, 0.35, "saw", attack=0.01, release=0.08, decay=6.0, freq_end=170.0,
           harmonics=[(1.0, 0.6), (2.0, 0.3), (3.0, 0.1)])
    return fade_out(b.samples(0.85), 0.04)


def fall():
    b = Buffer(0.85)
    b.tone(0.0, 0.6, 1400.0, 0.5, "sine", attack=0.02, release=0.03, freq_end=350.0, vibrato=0.01)
    b.tone(0.62, 0.06, 95.0, 1.0, "sine", attack=0.001, release=0.15, decay=14.0, freq_end=45.0)
    b.noise(0.62, 0.12, 0.5, seed=5, lowpass=900.0, decay=30.0)
    return fade_out(b.samples(0.85), 0.03)


def zap():
    b = Buffer(0.55)
    b.tone(0.0, 0.45, 70.0, 0.45, "saw", attack=0.003, release=0.06, decay=2.5,
           harmonics=[(1.0, 0.5), (2.0, 0.3), (3.0, 0.25), (5.0, 0.2), (7.0, 0.15)])
    # Crackle: short bright bursts at irregular but fixed moments.
    gen = Noise(6)
    t = 0.0
    k = 0
    while t < 0.45:
        b.noise(t, 0.012 + 0.02 * abs(gen.next()), 0.6 * (1.0 - t / 0.6), seed=100 + k, highpass=1800.0)
        t += 0.02 + 0.035 * abs(gen.next())
        k += 1
    return fade_out(b.samples(0.85), 0.04)


def bonus():
    b = Buffer(0.5)
    for i, n in enumerate(["C6", "E6", "G6", "C7"]):
        b.tone(0.06 * i, 0.05, note(n), 0.5, "triangle", attack=0.002, release=0.2, decay=5.0,
               harmonics=[(1.0, 1.0), (2.0, 0.15)])
    b.tone(0.0, 0.35, 2200.0, 0.06, "sine", attack=0.05, release=0.1, vibrato=0.02, vibrato_rate=18.0)
    return fade_out(b.samples(0.8), 0.05)


def win():
    b = Buffer(1.5)
    melody = [("C5", 0.0, 0.12), ("E5", 0.13, 0.12), ("G5", 0.26, 0.12), ("C6", 0.39, 0.5)]
    for n, start, dur in melody:
        b.tone(start, dur, note(n), 0.45, "square", attack=0.004, release=0.12, decay=1.5,
               harmonics=[(1.0, 0.5)])
        b.tone(start, dur, note(n), 0.35, "triangle", attack=0.004, release=0.2)
    for n in ["C4", "E4", "G4", "C5"]:
        b.tone(0.39, 0.7, note(n), 0.18, "triangle", attack=0.02, release=0.35, decay=1.2)
    b.tone(0.39, 0.05, 3500.0, 0.05, "sine", attack=0.001, release=0.4, decay=8.0)  # sparkle
    return fade_out(b.samples(0.85), 0.1)


def fail():
    b = Buffer(1.4)
    steps = [("G4", 0.0, 0.2), ("F#4", 0.24, 0.2), ("F4", 0.48, 0.2), ("E4", 0.72, 0.45)]
    for n, start, dur in steps:
        wob = 0.012 if dur > 0.3 else 0.0
        b.tone(start, dur, note(n), 0.5, "saw", attack=0.02, release=0.1, vibrato=wob, vibrato_rate=6.0,
               harmonics=[(1.0, 0.5), (2.0, 0.2), (3.0, 0.1)])
        b.tone(start, dur, note(n) / 2.0, 0.3, "triangle", attack=0.02, release=0.12)
    return fade_out(b.samples(0.85), 0.12)


def whoosh():
    b = Buffer(0.5)
    b.noise(0.0, 0.5, 0.5, seed=7, attack=0.18, lowpass=500.0, lowpass_end=3500.0, decay=4.0)
    b.noise(0.05, 0.4, 0.25, seed=8, attack=0.15, highpass=1500.0, decay=6.0)
    return fade_out(b.samples(0.75), 0.12)


def thud():
    b = Buffer(0.35)
    b.tone(0.0, 0.05, 90.0, 1.0, "sine", attack=0.001, release=0.2, decay=10.0, freq_end=40.0)
    b.noise(0.0, 0.08, 0.5, seed=9, lowpass=700.0, decay=35.0)
    return fade_out(b.samples(0.9), 0.04)


# ---------------------------------------------------------------------------
# Loops
# ---------------------------------------------------------------------------


def menu_music():
    """Four bars at 120 beats per minute: C, A minor, F, G; arpeggios over a soft bass and a tune."""
    beat = 0.5
    b = Buffer(16 * beat, loop=True)
    chords = [
        ("C3", ["C4", "E4", "G4", "C5"]),
        ("A2", ["A3", "C4", "E4", "A4"]),
        ("F2", ["F3", "A3", "C4", "F4"]),
        ("G2", ["G3", "B3", "D4", "G4"]),
    ]
    pattern = [0, 1, 2, 3, 2, 1, 2, 1]
    for bar, (bass, tones) in enumerate(chords):
        t0 = bar * 4 * beat
        b.tone(t0, 1.6 * beat, note(bass), 0.35, "sine", attack=0.01, release=0.2,
               harmonics=[(1.0, 1.0), (2.0, 0.25)])
        b.tone(t0 + 2 * beat, 1.6 * beat, note(bass), 0.3, "sine", attack=0.01, release=0.2,
               harmonics=[(1.0, 1.0), (2.0, 0.25)])
        for k, idx in enumerate(pattern):
            b.tone(t0 + k * beat / 2, beat / 2 * 0.8, note(tones[idx]), 0.12, "triangle", attack=0.005,
                   release=0.12, decay=2.0)
    tune = [
        ("E5", 0, 1), ("G5", 1, 1), ("C6", 2, 1.5), ("B5", 3.5, 0.5),
        ("A5", 4, 1), ("E5", 5, 1), ("C5", 6, 2),
        ("F5", 8, 1), ("A5", 9, 1), ("C6", 10, 1), ("A5", 11, 1),
        ("G5", 12, 1), ("B5", 13, 1), ("D6", 14, 1), ("B5", 15, 1),
    ]
    for n, at, length in tune:
        b.tone(at * beat, length * beat * 0.9, note(n), 0.16, "sine", attack=0.01, release=0.15, vibrato=0.004,
               harmonics=[(1.0, 1.0), (2.0, 0.2), (3.0, 0.05)])
    return b.samples(0.7)


def level_loop():
    """Four bars at 140 beats per minute in A minor: a ticking clock, kick, hats and a pulsing bass,
    the sound of the recording playing forward."""
    beat = 60.0 / 140.0
    b = Buffer(16 * beat, loop=True)
    roots = ["A1", "F1", "D2", "E2"]
    for bar, root in enumerate(roots):
        t0 = bar * 4 * beat
        for k in range(8):
            b.tone(t0 + k * beat / 2, beat / 2 * 0.6, note(root), 0.22, "square", attack=0.004, release=0.04,
                   decay=5.0, harmonics=[(1.0, 0.6), (2.0, 0.25)])
    for k in range(16):
        t = k * beat
        b.tone(t, 0.02, 120.0, 0.8, "sine", attack=0.001, release=0.15, decay=18.0, freq_end=45.0)  # kick
        b.tone(t, 0.004, 2400.0 if k % 4 == 0 else 1800.0, 0.18, "sine", attack=0.0005, release=0.02,
               decay=90.0)  # clock tick
        b.noise(t + beat / 2, 0.035, 0.18, seed=200 + k, highpass=5000.0, decay=60.0)  # off-beat hat
    # A high, uneasy line every other bar.
    for n, at in [("E5", 0), ("F5", 1.5), ("E5", 3), ("C5", 8), ("B4", 9.5), ("E5", 11)]:
        b.tone(at * beat, beat * 1.2, note(n), 0.07, "triangle", attack=0.03, release=0.2, vibrato=0.006)
    return b.samples(0.7)


CLIPS = [
    # name, maker, loop
    ("click", click, False),
    ("car_hit", car_hit, False),
    ("people_hit", people_hit, False),
    ("fall", fall, False),
    ("zap", zap, False),
    ("bonus", bonus, False),
    ("win", win, False),
    ("fail", fail, False),
    ("whoosh", whoosh, False),
    ("thud", thud, False),
    ("menu_music", menu_music, True),
    ("level_loop", level_loop, True),
]


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------


def wav_bytes(samples):
    frames = bytearray()
    for v in samples:
        q = int(math.floor(v * 32767.0 + 0.5))
        q = max(-32768, min(32767, q))
        frames += q.to_bytes(2, "little", signed=True)
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return out.getvalue()


def build():
    """Every output file as name -> bytes."""
    files = {}
    manifest = {"type": "SoundCatalogue", "sampleRate": RATE, "clips": []}
    for name, maker, loop in CLIPS:
        samples = maker()
        files[name + ".wav"] = wav_bytes(samples)
        manifest["clips"].append({
            "name": name,
            "file": name + ".wav",
            "length": round(len(samples) / RATE, 6),
            "loop": loop,
        })
    files["manifest.json"] = (json.dumps(manifest, indent=2) + "\n").encode("utf-8")
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_out = os.path.normpath(os.path.join(here, "..", "..", "content", "sounds"))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=default_out, help="folder to write (default: content/sounds)")
    ap.add_argument("--check", action="store_true", help="compare with the folder instead of writing")
    args = ap.parse_args()

    files = build()
    if args.check:
        bad = []
        for name, data in sorted(files.items()):
            path = os.path.join(args.out, name)
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        bad.append(name + " differs")
            except OSError:
                bad.append(name + " is missing")
        for line in bad:
            print("soundgen: " + line, file=sys.stderr)
        if bad:
            return 1
        print("soundgen: %d files match" % len(files))
        return 0

    os.makedirs(args.out, exist_ok=True)
    total = 0
    for name, data in sorted(files.items()):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        total += len(data)
    print("soundgen: wrote %d files, %d bytes, to %s" % (len(files), total, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
