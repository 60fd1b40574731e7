#!/usr/bin/env python3
"""Synthesises the program's two sounds (Python standard library only; deterministic output).

login.wav  the chime after a successful login: PCM, mono, 8-bit unsigned, 7000 samples/s, 2.0 s.
           Three soft bell notes rising (E5, G5, C6) that ring out together.
group.wav  the tick when a group of the roll-up menu opens: PCM, mono, 16-bit, 22050 samples/s, 0.12 s.
           A small wooden knock.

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


def write_wav(path, rate, sample_width, frames):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(sample_width)
        w.setframerate(rate)
        w.writeframes(frames)


if __name__ == "__main__":
    login_chime()
    group_tick()
