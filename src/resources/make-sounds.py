#!/usr/bin/env python3
"""Synthesises the program's sounds (Python standard library only; deterministic output).

login.wav  the chime after a successful login: PCM, mono, 8-bit unsigned, 7000 samples/s, 2.0 s.
           Three soft bell notes rising (E5, G5, C6) that ring out together.
group.wav  the tick when a group of the roll-up menu opens: PCM, mono, 16-bit, 22050 samples/s, 0.12 s.
           A small wooden knock.
scan-ok.wav     the stock-taking's answer 在架: PCM, mono, 16-bit, 22050 samples/s, 0.11 s. One bright, short
                beep (A6 with a soft octave), like a till's scanner.
scan-check.wav  every other answer of a stock-taking scan: PCM, mono, 16-bit, 22050 samples/s, 0.30 s. Two low,
                buzzing notes falling (C5 then G4, odd harmonics), to make the operator look at the screen.
Both are short enough to end before the next scan: the player drops a sound asked for while one plays.

    python3 make-sounds.py
"""

import math
import os
import random
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))


def bell(t, freq, start, decay):
    """One bell-like note: a few slightly inharmonic partials, a 6 ms attack and an exponential ring-out."""
    dt = t - start
    if dt < 0:
        return 0.0
    attack = min(dt / 0.006, 1.0)
    partials = ((1.0, 1.0, 1.0), (2.0, 0.28, 1.8), (2.76, 0.10, 2.6))  # ratio, level, faster decay factor
    s = 0.0
    for ratio, level, k in partials:
        f = freq * ratio
        if f < 3300:  # stay clear of the 3500 Hz limit of 7000 samples/s
            s += level * math.exp(-dt * k / decay) * math.sin(2 * math.pi * f * dt)
    return attack * s


def login_chime():
    rate, seconds = 7000, 2.0
    n = int(rate * seconds)
    notes = ((659.25, 0.00, 0.55), (783.99, 0.16, 0.60), (1046.50, 0.32, 0.75))
    raw = [sum(bell(i / rate, f, s, d) for f, s, d in notes) for i in range(n)]
    peak = max(abs(v) for v in raw)
    rnd = random.Random(7)
    out = bytearray()
    for i, v in enumerate(raw):
        t = i / rate
        fade = min(1.0, (seconds - t) / 0.25)  # the last quarter second fades to silence
        v = v / peak * 0.62 * fade
        dither = (rnd.random() - rnd.random()) / 127.0  # triangular dither of one step
        out.append(max(0, min(255, int(round(128 + 127 * (v + dither))))))
    write_wav(os.path.join(HERE, "login.wav"), rate, 1, bytes(out))


def group_tick():
    rate, seconds = 22050, 0.12
    n = int(rate * seconds)
    rnd = random.Random(11)
    out = bytearray()
    lp = 0.0
    for i in range(n):
        t = i / rate
        attack = min(t / 0.0015, 1.0)
        body = (0.7 * math.sin(2 * math.pi * 1250 * t) + 0.3 * math.sin(2 * math.pi * 2380 * t)) * math.exp(-t / 0.018)
        lp += 0.25 * ((rnd.random() * 2 - 1) - lp)  # softened noise for the knock's onset
        knock = lp * math.exp(-t / 0.004)
        v = 0.30 * attack * (body + 0.6 * knock)
        v *= min(1.0, (seconds - t) / 0.02)
        out += struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767)))
    write_wav(os.path.join(HERE, "group.wav"), rate, 2, bytes(out))


def tone(t, freq, harmonics):
    """A note of the given odd/even harmonic levels (1 = the fundamental)."""
    return sum(level * math.sin(2 * math.pi * freq * k * t) for k, level in harmonics)


def envelope(t, length, attack=0.004, release=0.02):
    return min(1.0, t / attack, max(0.0, (length - t) / release))


def pcm16(values):
    return b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in values)


def scan_ok():
    rate, seconds = 22050, 0.11
    n = int(rate * seconds)
    values = [0.45 * envelope(i / rate, seconds) * tone(i / rate, 1760.0, ((1, 1.0), (2, 0.18))) for i in range(n)]
    write_wav(os.path.join(HERE, "scan-ok.wav"), rate, 2, pcm16(values))


def scan_check():
    rate = 22050
    notes = ((523.25, 0.0, 0.13), (392.0, 0.16, 0.14))  # frequency, start, length
    seconds = 0.30
    values = []
    for i in range(int(rate * seconds)):
        t = i / rate
        v = 0.0
        for freq, start, length in notes:
            dt = t - start
            if 0.0 <= dt < length:
                v += envelope(dt, length) * tone(dt, freq, ((1, 1.0), (3, 0.33), (5, 0.16), (7, 0.08)))
        values.append(0.38 * v)
    write_wav(os.path.join(HERE, "scan-check.wav"), rate, 2, pcm16(values))


def write_wav(path, rate, sample_width, frames):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(sample_width)
        w.setframerate(rate)
        w.writeframes(frames)


if __name__ == "__main__":
    login_chime()
    group_tick()
    scan_ok()
    scan_check()
