#!/usr/bin/env python3
"""Writes the game's sound clips (assets/sounds/*.wav), every one synthesised here.

The clips are committed so a fresh clone plays them; this script is how they were made, kept so
a sound is changed in one place and the files written again:
    python3 tools/make_sounds.py [ASSETS_DIR]
ASSETS_DIR (default: the repository's assets/) is the folder the sounds/ are written into.
The output is the same on every run (fixed random seed), so an unchanged sound leaves its file
unchanged.

Loops (the engine and the music) are rendered with their tails wrapped round to the start, so
they repeat without a click; the engine's partials are whole multiples of its loop's frequency
so the game can change its pitch with the revs and the loop still joins.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds"))
TAU = 2 * math.pi


def write(name, samples, peak=0.85):
    """16-bit mono WAV, normalised to `peak` of full scale."""
    loudest = max(1e-9, max(abs(s) for s in samples))
    scale = peak / loudest * 32767
    frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print(f"{path}: {len(samples) / RATE:.2f} s")


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(buffer, start, sound, gain=1.0, wrap=False):
    for i, s in enumerate(sound):
        j = start + i
        if wrap:
            j %= len(buffer)
        elif j >= len(buffer):
            break
        buffer[j] += s * gain


def envelope(n, attack, release):
    """Linear attack, then an exponential fall to silence over the rest."""
    a = max(1, int(attack * RATE))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            t = (i - a) / RATE
            out.append(math.exp(-t / max(release, 1e-4)))
    return out


def lowpass(samples, cutoff):
    k = 1 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, []
    for s in samples:
        y += k * (s - y)
        out.append(y)
    return out


def noise(n, rng):
    return [rng.uniform(-1, 1) for _ in range(n)]


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


# ---------------------------------------------------------------- effects

def engine_hum():
    # One second at 40 Hz: every partial completes whole cycles, so the loop joins anywhere.
    base, n = 40, RATE
    rng = random.Random(1)
    partials = [(1, 1.0), (2, 0.55), (3, 0.45), (4, 0.25), (6, 0.18), (8, 0.10), (11, 0.06)]
    phases = [rng.uniform(0, TAU) for _ in partials]
    # The cylinders' firing: a throb at half the base frequency.
    out = []
    for i in range(n):
        t = i / RATE
        s = sum(a * math.sin(TAU * base * h * t + p) for (h, a), p in zip(partials, phases))
        throb = 0.75 + 0.25 * math.sin(TAU * base / 2 * t)
        out.append(math.tanh(1.6 * s * throb))
    # A rough edge of periodic noise: random partials that also complete whole cycles.
    grit = [0.0] * n
    for k in range(60):
        f = rng.randint(120, 900)
        a = rng.uniform(0.002, 0.01)
        p = rng.uniform(0, TAU)
        for i in range(0, n):
            grit[i] += a * math.sin(TAU * f * i / RATE + p)
    return [s + g for s, g in zip(out, grit)]


def horn():
    n = int(0.65 * RATE)
    env = envelope(n, 0.02, 10)
    out = []
    for i in range(n):
        t = i / RATE
        fade = min(1.0, (n - i) / (0.06 * RATE))
        # Two detuned reeds, as a car horn's pair of notes.
        s = 0.0
        for f in (410.0, 510.0):
            s += math.tanh(3 * math.sin(TAU * f * t)) + 0.3 * math.sin(TAU * 2 * f * t)
        out.append(s * env[i] * fade)
    return lowpass(out, 3500)


def bell(frequency, seconds, decay):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = math.exp(-t / decay) * min(1.0, i / (0.004 * RATE))
        out.append(e * (math.sin(TAU * frequency * t) + 0.35 * math.sin(TAU * 2.01 * frequency * t)
                        + 0.12 * math.sin(TAU * 3.98 * frequency * t)))
    return out


def pickup_cash():
    out = silence(0.6)
    for k, note in enumerate((76, 80, 83, 88)):  # E major, rising
        mix_into(out, int(k * 0.07 * RATE), bell(midi(note), 0.4, 0.12), 0.8)
    return out


def pickup_coin():
    out = silence(0.35)
    mix_into(out, 0, bell(midi(83), 0.12, 0.05))
    mix_into(out, int(0.07 * RATE), bell(midi(88), 0.28, 0.09))
    return out


def click():
    rng = random.Random(2)
    n = int(0.05 * RATE)
    tick = [s * math.exp(-i / (0.002 * RATE)) for i, s in enumerate(noise(n, rng))]
    tone = [math.sin(TAU * 1800 * i / RATE) * math.exp(-i / (0.008 * RATE)) for i in range(n)]
    return [0.5 * a + b for a, b in zip(lowpass(tick, 6000), tone)]


def whoosh():
    rng = random.Random(3)
    n = int(0.8 * RATE)
    raw = noise(n, rng)
    out, low, band = [], 0.0, 0.0
    for i, s in enumerate(raw):
        x = i / n
        # The band of air sweeps up and back down as the thing goes past.
        cutoff = 300 + 2600 * math.sin(math.pi * x) ** 2
        k = 1 - math.exp(-TAU * cutoff / RATE)
        low += k * (s - low)
        band += k * (low - band)
        out.append((low - band) * math.sin(math.pi * x) ** 1.5)
    return out


def camera_shot():
    rng = random.Random(4)
    n = int(0.25 * RATE)
    out = [0.0] * n
    for start in (0.0, 0.09):  # the shutter opens and closes
        burst = [s * math.exp(-i / (0.012 * RATE)) for i, s in enumerate(noise(int(0.08 * RATE), rng))]
        mix_into(out, int(start * RATE), lowpass(burst, 5000))
    return out


def countdown_beep(note, seconds):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = min(1.0, i / (0.005 * RATE)) * min(1.0, (n - i) / (0.03 * RATE))
        out.append(e * (math.sin(TAU * midi(note) * t) + 0.2 * math.sin(TAU * 2 * midi(note) * t)))
    return out


# ---------------------------------------------------------------- music

def kick():
    n = int(0.3 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += TAU * (50 + 110 * math.exp(-t / 0.04)) / RATE
        out.append(math.sin(phase) * math.exp(-t / 0.12))
    return out


def snare(rng):
    n = int(0.2 * RATE)
    body = [math.sin(TAU * 190 * i / RATE) * math.exp(-i / (0.03 * RATE)) for i in range(n)]
    hiss = [s * math.exp(-i / (0.06 * RATE)) for i, s in enumerate(noise(n, rng))]
    return [0.6 * a + 0.5 * b for a, b in zip(body, lowpass(hiss, 7000))]


def hat(rng):
    n = int(0.05 * RATE)
    raw = noise(n, rng)
    smooth = lowpass(raw, 3000)
    return [(a - b) * math.exp(-i / (0.01 * RATE)) for i, (a, b) in enumerate(zip(raw, smooth))]


def pluck(frequency, seconds, brightness=0.5):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = math.exp(-t / (0.18 + 0.2 * brightness)) * min(1.0, i / (0.003 * RATE))
        s = math.sin(TAU * frequency * t) + brightness * 0.5 * math.sin(TAU * 2 * frequency * t) \
            + brightness * 0.25 * math.sin(TAU * 3 * frequency * t)
        out.append(e * s)
    return out


def pad(frequencies, seconds):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = min(1.0, t / 0.4, (seconds - t) / 0.4)
        s = sum(math.sin(TAU * f * t) + 0.3 * math.sin(TAU * f * 1.003 * t) for f in frequencies)
        out.append(e * s / len(frequencies))
    return lowpass(out, 1800)


def bass(frequency, seconds):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        e = min(1.0, i / (0.005 * RATE)) * math.exp(-t / 0.35)
        s = math.sin(TAU * frequency * t)
        out.append(e * math.tanh(2.5 * s))
    return lowpass(out, 900)


def song(bpm, chords, arpeggio, drums, seed, swing=0.0):
    """A loop of one bar per chord. `chords` lists (root note, chord notes); `arpeggio` picks
    chord tones per eighth note; `drums` is a string per instrument, one step per sixteenth."""
    rng = random.Random(seed)
    beat = 60.0 / bpm
    bar = 4 * beat
    total = int(round(bar * len(chords) * RATE))
    out = [0.0] * total
    kick_sound, snare_sound = kick(), snare(rng)
    for b, (root, notes) in enumerate(chords):
        bar_start = b * bar
        mix_into(out, int(bar_start * RATE), pad([midi(n) for n in notes], bar), 0.35, wrap=True)
        for q in range(4):
            note = root - 24 if q % 2 == 0 else root - 12
            mix_into(out, int((bar_start + q * beat) * RATE), bass(midi(note), beat), 0.55, wrap=True)
        for e, pick in enumerate(arpeggio):
            if pick is None:
                continue
            offset = e * beat / 2 + (swing * beat / 2 if e % 2 else 0)
            note = notes[pick % len(notes)] + 12 * (pick // len(notes))
            mix_into(out, int((bar_start + offset) * RATE), pluck(midi(note), beat, 0.6), 0.3, wrap=True)
        for step in range(16):
            at = int((bar_start + step * beat / 4) * RATE)
            if drums["kick"][step] == "x":
                mix_into(out, at, kick_sound, 0.9, wrap=True)
            if drums["snare"][step] == "x":
                mix_into(out, at, snare_sound, 0.5, wrap=True)
            if drums["hat"][step] == "x":
                mix_into(out, at, hat(rng), 0.25, wrap=True)
    return out


def music_menu():
    # Relaxed: Am - F - C - G at 100 bpm.
    chords = [(57, [57, 60, 64]), (53, [53, 57, 60]), (60, [60, 64, 67]), (55, [55, 59, 62])]
    drums = {"kick": "x.......x.......", "snare": "....x.......x...", "hat": "..x...x...x...x."}
    return song(100, chords, [0, 1, 2, 3, 2, 1, 0, None], drums, seed=10, swing=0.1)


def music_drive_1():
    # Driving: Em - C - G - D at 124 bpm.
    chords = [(52, [52, 55, 59]), (48, [48, 52, 55]), (55, [55, 59, 62]), (50, [50, 54, 57])]
    drums = {"kick": "x...x...x...x...", "snare": "....x.......x...", "hat": "xxxxxxxxxxxxxxxx"}
    return song(124, chords, [0, 2, 3, 2, 4, 2, 3, 1], drums, seed=11)


def music_drive_2():
    # Bright: D - A - Bm - G at 116 bpm.
    chords = [(50, [50, 54, 57]), (57, [57, 61, 64]), (59, [59, 62, 66]), (55, [55, 59, 62])]
    drums = {"kick": "x..x..x.x..x....", "snare": "....x.......x..x", "hat": "x.x.x.x.x.x.x.x."}
    return song(116, chords, [3, 2, 0, 2, 4, 2, 1, 2], drums, seed=12, swing=0.05)


def main(root=None):
    global OUT
    if root:
        OUT = os.path.join(root, "sounds")
    os.makedirs(OUT, exist_ok=True)
    write("EngineHum", engine_hum(), peak=0.7)
    write("Horn", horn())
    write("PickupCash", pickup_cash())
    write("PickupCoin", pickup_coin())
    write("Click", click(), peak=0.6)
    write("Whoosh", whoosh(), peak=0.7)
    write("CameraShot", camera_shot(), peak=0.7)
    write("CountdownBeep", countdown_beep(81, 0.18), peak=0.6)
    write("CountdownGo", countdown_beep(93, 0.45), peak=0.6)
    write("MusicMenu", music_menu(), peak=0.6)
    write("MusicDrive1", music_drive_1(), peak=0.6)
    write("MusicDrive2", music_drive_2(), peak=0.6)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else None)
