#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/sounds/: the hoover's suction,
the coin, the button click and the reward of a purchase. Nothing is
downloaded; run it again after changing a sound here."""
import math
import os
import random
import struct
import wave

RATE = 44100
ROOT = os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")


def write(name, samples):
    os.makedirs(ROOT, exist_ok=True)
    with wave.open(os.path.join(ROOT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        peak = max(1e-9, max(abs(s) for s in samples))
        w.writeframes(b"".join(struct.pack("<h", int(32000 * s / peak * 0.8)) for s in samples))


def envelope(i, n, attack=0.01, release=0.2):
    t = i / RATE
    length = n / RATE
    return min(1.0, t / attack) * min(1.0, (length - t) / release)


def suction():
    # Noise through a one-pole low-pass whose cut-off sweeps up: a soft whoosh.
    random.seed(7)
    n = int(0.6 * RATE)
    out, y = [], 0.0
    for i in range(n):
        cutoff = 0.02 + 0.25 * i / n
        y += cutoff * (random.uniform(-1, 1) - y)
        out.append(y * envelope(i, n, 0.05, 0.25))
    return out


def coin():
    # Two bright pings, the second a fourth above.
    n = int(0.4 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        a = math.sin(2 * math.pi * 988 * t) * math.exp(-t * 9)
        b = math.sin(2 * math.pi * 1319 * max(0.0, t - 0.07)) * math.exp(-max(0.0, t - 0.07) * 7) * (t > 0.07)
        out.append((a + b) * envelope(i, n, 0.002, 0.05))
    return out


def click():
    n = int(0.05 * RATE)
    return [math.sin(2 * math.pi * 1800 * i / RATE) * math.exp(-i / RATE * 120) for i in range(n)]


def reward():
    # Three quick rising bell notes (a major chord), the last one ringing on.
    n = int(0.55 * RATE)
    notes = [(1047, 0.0), (1319, 0.08), (1568, 0.16)]
    out = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for freq, start in notes:
            u = t - start
            if u >= 0:
                s += (math.sin(2 * math.pi * freq * u) + 0.3 * math.sin(2 * math.pi * 2 * freq * u)) * math.exp(-u * 8)
        out.append(s * envelope(i, n, 0.002, 0.08))
    return out


write("suction.wav", suction())
write("coin.wav", coin())
write("click.wav", click())
write("reward.wav", reward())
