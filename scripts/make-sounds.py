#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/sounds/: the hoover's suction,
the pick of a berry torn off, the coin, the button click, the reward of a
purchase and the island's soft ambient loop. Nothing is
downloaded; run it again after changing a sound here."""
import math
import os
import random
import struct
import wave

RATE = 44100
ROOT = os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")


def write(name, samples, rate=RATE, level=0.8):
    os.makedirs(ROOT, exist_ok=True)
    with wave.open(os.path.join(ROOT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        peak = max(1e-9, max(abs(s) for s in samples))
        w.writeframes(b"".join(struct.pack("<h", int(32000 * s / peak * level)) for s in samples))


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


def pick():
    # A berry coming off its stem: a quick falling "plop" over a tiny snap.
    random.seed(11)
    n = int(0.14 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        freq = 320 + 700 * math.exp(-t * 45)
        phase += 2 * math.pi * freq / RATE
        body = math.sin(phase) * math.exp(-t * 28)
        snap = random.uniform(-1, 1) * math.exp(-t * 400) * 0.5
        out.append((body + snap) * envelope(i, n, 0.001, 0.03))
    return out


AMBIENT_RATE = 22050


def ambient():
    # A soft loop of eight seconds: a warm chord breathing slowly, a light
    # breeze and a few far birds. Every tone repeats a whole number of times
    # in the loop and the breeze's end is blended into its start, so the loop
    # has no seam.
    rate = AMBIENT_RATE
    seconds = 8
    n = seconds * rate
    random.seed(23)
    out = [0.0] * n
    # The chord (whole cycles in 8 s: frequencies in steps of 1/8 Hz).
    for freq, gain, wobble in [(220.0, 0.22, 1), (277.25, 0.16, 2), (329.625, 0.14, 3),
                               (440.0, 0.06, 1), (110.0, 0.12, 2)]:
        for i in range(n):
            t = i / rate
            swell = 0.6 + 0.4 * math.sin(2 * math.pi * wobble * t / seconds)
            out[i] += gain * swell * math.sin(2 * math.pi * freq * t)
    # The breeze: low-passed noise, its last second faded into its first.
    fade = rate
    noise, y = [], 0.0
    for i in range(n + fade):
        y += 0.03 * (random.uniform(-1, 1) - y)
        noise.append(y)
    for i in range(n):
        v = noise[i]
        if i < fade:
            a = i / fade
            v = v * a + noise[n + i] * (1 - a)
        gust = 0.7 + 0.3 * math.sin(2 * math.pi * 2 * i / n)
        out[i] += 1.6 * v * gust
    # The birds: short rising chirps, each well inside the loop.
    for start, base in [(1.3, 2600), (1.45, 2900), (4.7, 3100), (4.82, 3300), (6.2, 2500)]:
        length = int(0.09 * rate)
        begin = int(start * rate)
        phase = 0.0
        for j in range(length):
            u = j / rate
            phase += 2 * math.pi * (base + 9000 * u) / rate
            shape = math.sin(math.pi * j / length)
            out[begin + j] += 0.05 * shape * shape * math.sin(phase)
    return out


write("suction.wav", suction())
write("pick.wav", pick())
write("ambient.wav", ambient(), AMBIENT_RATE, 0.5)
write("coin.wav", coin())
write("click.wav", click())
write("reward.wav", reward())
