#!/usr/bin/env python3
"""Synthesises the twelve panel sounds as PCM WAV files SOUND0.wav to SOUND11.wav.

Usage: make_sounds.py OUTPUT_DIR

Each sound has the rate, sample size, channel count and length the sound manager expects. The two
looping sounds (3, the long-switching alarm, and 7, the panel bell) are built from partials that
complete whole cycles over the file, so the last sample leads smoothly into the first.
"""

import math
import os
import struct
import sys
import wave


class Noise:
    """A fixed pseudo-random sequence in -1 .. 1, so that every build makes the same files."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 0x7FFFFFFF - 1.0


def write_wav(path, rate, bits, channels, frames):
    """frames: a list of samples in -1 .. 1 (mono) or of (left, right) pairs."""
    out = bytearray()
    for f in frames:
        values = f if channels == 2 else (f,)
        for v in values:
            v = max(-1.0, min(1.0, v))
            if bits == 8:
                out.append(int(round(128 + v * 127)))
            else:
                out += struct.pack("<h", int(round(v * 32767)))
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(bytes(out))


def count(rate, seconds):
    return int(round(rate * seconds))


def envelope(t, attack, decay):
    """A quick rise and an exponential fall."""
    if t < 0:
        return 0.0
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * math.exp(-t / decay)


def bell_strike(t, base, decay, partials=((1.0, 1.0), (2.76, 0.45), (5.40, 0.25), (8.93, 0.12))):
    """A struck bell: inharmonic partials, the higher ones dying sooner."""
    if t < 0:
        return 0.0
    v = 0.0
    for ratio, amp in partials:
        v += amp * math.sin(2 * math.pi * base * ratio * t) * math.exp(-t * ratio ** 0.5 / decay)
    return v * min(1.0, t / 0.0015)


def hour_signal(rate):
    """Five short pips one second apart and a longer sixth one on the hour."""
    n = count(rate, 5.30)
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for k in range(6):
            start = k * 1.0
            length = 0.1 if k < 5 else 0.3
            u = t - start
            if 0 <= u < length:
                edge = min(1.0, u / 0.004, (length - u) / 0.004)
                v = 0.8 * edge * math.sin(2 * math.pi * 1000 * u)
        out.append(v)
    return out


def electric_bell(rate, seconds, base, strikes_per_second, ring_for):
    """A trembler bell: the clapper strikes many times a second while it is powered."""
    n = count(rate, seconds)
    period = 1.0 / strikes_per_second
    out = []
    last = int(ring_for / period)
    for i in range(n):
        t = i / rate
        v = 0.0
        k_now = min(int(t / period), last)
        for k in range(max(0, k_now - 20), k_now + 1):
            v += 0.35 * bell_strike(t - k * period, base, 0.25)
        out.append(0.55 * v)
    peak = max(abs(v) for v in out) or 1.0
    return [0.9 * v / peak for v in out]


def alarm_buzzer(rate):
    """A buzzer loop: 125 Hz and its odd harmonics, 110 whole cycles over the 0.88 s file."""
    n = count(rate, 0.88)
    f = 125.0 * (n / rate) / 0.88     # whole cycles over exactly n samples
    cycles = round(f * n / rate)
    f = cycles * rate / n
    out = []
    for i in range(n):
        t = i / rate
        v = 0.0
        for h, a in ((1, 1.0), (3, 0.45), (5, 0.25), (7, 0.12), (9, 0.06)):
            v += a * math.sin(2 * math.pi * f * h * t)
        out.append(0.5 * v)
    return out


def barrier_warning(rate):
    """Two alternating tones, as a barrier's warning."""
    n = count(rate, 1.23)
    out = []
    for i in range(n):
        t = i / rate
        seg = int(t / 0.205)
        f = 880.0 if seg % 2 == 0 else 660.0
        u = t - seg * 0.205
        edge = min(1.0, u / 0.01, (0.205 - u) / 0.01)
        v = math.sin(2 * math.pi * f * t) + 0.3 * math.sin(2 * math.pi * 2 * f * t)
        fade = min(1.0, (1.23 - t) / 0.05)
        out.append(0.55 * edge * fade * v)
    return out


def chat_chime(rate):
    """A soft two-note chime, slightly wider on the right."""
    n = count(rate, 0.92)
    out = []
    for i in range(n):
        t = i / rate
        a = 0.5 * bell_strike(t, 1318.5, 0.22, ((1.0, 1.0), (2.0, 0.2), (3.0, 0.08)))
        b = 0.5 * bell_strike(t - 0.16, 1046.5, 0.30, ((1.0, 1.0), (2.0, 0.2), (3.0, 0.08)))
        out.append((0.9 * a + 0.7 * b, 0.7 * a + 0.9 * b))
    return out


def shutter(rate):
    """A camera shutter: two sharp noise clicks with a short whirr between."""
    noise = Noise(6)
    n = count(rate, 0.50)
    out = []
    for i in range(n):
        t = i / rate
        v = 0.9 * noise.next() * (envelope(t - 0.01, 0.0005, 0.012) + envelope(t - 0.16, 0.0005, 0.02))
        if 0.03 < t < 0.15:
            v += 0.12 * noise.next() * math.sin(math.pi * (t - 0.03) / 0.12)
        out.append(v)
    return out


def panel_bell_loop(rate):
    """The panel's bell ringing on: four strikes per loop, every partial a whole number of cycles
    per strike, so that the steady ring (the tails of earlier strikes included) repeats exactly."""
    n = count(rate, 0.25) // 4 * 4
    per = n // 4
    step = rate / per
    partials = [(round(1180 / step) * step, 1.0), (round(2950 / step) * step, 0.4),
                (round(5230 / step) * step, 0.2)]
    out = []
    for i in range(n):
        v = 0.0
        for k in range(60):
            age = (i % per + k * per) / rate
            for f, a in partials:
                v += a * math.sin(2 * math.pi * f * age) * math.exp(-age * (f / 1180) ** 0.5 / 0.09)
        out.append(v)
    peak = max(abs(v) for v in out) or 1.0
    return [0.8 * v / peak for v in out]


def click(rate, seconds, freq, seed):
    noise = Noise(seed)
    n = count(rate, seconds)
    out = []
    for i in range(n):
        t = i / rate
        v = envelope(t, 0.0003, seconds / 5) * (0.6 * math.sin(2 * math.pi * freq * t) + 0.4 * noise.next())
        out.append(0.9 * v * min(1.0, (seconds - t) / 0.002))
    return out


def clock_tick(rate):
    """The secondary clock's minute step: a dull knock and a short metallic ring, in both ears."""
    noise = Noise(10)
    n = count(rate, 0.15)
    out = []
    for i in range(n):
        t = i / rate
        knock = envelope(t, 0.0005, 0.008) * (0.6 * noise.next() + 0.5 * math.sin(2 * math.pi * 420 * t))
        ring = 0.25 * bell_strike(t - 0.004, 2400, 0.03)
        v = 0.8 * (knock + ring) * min(1.0, (0.15 - t) / 0.01)
        out.append((v, 0.85 * v))
    return out


def line_bell(rate):
    """One stroke of the line bell, left to ring out."""
    n = count(rate, 1.59)
    out = []
    for i in range(n):
        t = i / rate
        v = 0.7 * bell_strike(t, 740, 0.5) * min(1.0, (1.59 - t) / 0.08)
        out.append(v)
    return out


SOUNDS = [
    (22050, 8, 1, hour_signal),
    (22050, 16, 1, lambda r: electric_bell(r, 2.79, 1450, 18, 1.9)),
    (22050, 16, 1, lambda r: electric_bell(r, 3.17, 1150, 16, 2.2)),
    (11025, 8, 1, alarm_buzzer),
    (48000, 16, 1, barrier_warning),
    (22050, 16, 2, chat_chime),
    (22050, 8, 1, shutter),
    (22050, 16, 1, panel_bell_loop),
    (44100, 16, 1, lambda r: click(r, 0.02, 2200, 8)),
    (44100, 16, 1, lambda r: click(r, 0.01, 1600, 9)),
    (44100, 16, 2, clock_tick),
    (48000, 16, 1, line_bell),
]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for i, (rate, bits, channels, make) in enumerate(SOUNDS):
        write_wav(os.path.join(sys.argv[1], "SOUND%d.wav" % i), rate, bits, channels, make(rate))


if __name__ == "__main__":
    main()
