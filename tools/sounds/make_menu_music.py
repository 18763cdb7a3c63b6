#!/usr/bin/python3
"""Writes the menu music of every Lumen skin: menu_music.ogg in its folder.

A calm piece of 16 bars at 80 beats a minute (48 seconds): soft pads, a
round bass, a bell arpeggio with an echo and, in the second half, a slow
melody. Every note is synthesised here (numpy) and the result is encoded
with the ffmpeg command line; nothing is sampled. The piece is a seamless
loop: notes, echoes and reverb that ring past the last bar are folded onto
the first. The output is the same on every run.

The theme names the file in its [Main] section (tools/theme/make_theme.py,
MENU_MUSIC); keep the two names in step.

Usage: make_menu_music.py SKINS_FOLDER
"""

import os
import shutil
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 44100
BEAT = 60.0 / 80  # seconds
BAR = 4 * BEAT
BARS = 16
LENGTH = int(round(BARS * BAR * RATE))  # frames of one loop
FILE_NAME = "menu_music.ogg"

# Chords as (root, intervals) in semitones above the key's tonic; each lasts
# two bars. The first half turns I-vi-IV-V, the second I-iii-IV-V(sus).
MAJ7, MIN7, SUS, ADD9 = (0, 4, 7, 11), (0, 3, 7, 10), (0, 5, 7, 14), (0, 4, 7, 14)
CHORDS = [(0, MAJ7), (9, MIN7), (5, MAJ7), (7, ADD9),
          (0, MAJ7), (4, MIN7), (5, MAJ7), (7, SUS)]

# The melody of the second half: (semitones above the tonic's upper octave,
# beats); None rests.
MELODY = [(4, 3), (2, 1), (0, 2), (-5, 2),
          (-1, 3), (0, 1), (2, 4),
          (-3, 3), (0, 1), (4, 2), (2, 2),
          (2, 4), (0, 2), (None, 2)]

# Per skin: key (MIDI number of the tonic) and what the bells sound like.
SKINS = {
    "Lumen": dict(tonic=50, bell=((1, 1.0), (2, 0.28), (3, 0.08)), bell_decay=2.2),
    "LumenAurora": dict(tonic=53, bell=((1, 1.0), (2.76, 0.22), (5.4, 0.06)), bell_decay=2.8),
}


def frequency(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def envelope(count, attack, release_from, release, decay=0.0):
    """Linear attack, hold, linear release from `release_from` on; all in frames."""
    i = np.arange(count, dtype=np.float64)
    env = np.minimum(1.0, i / max(attack, 1))
    tail = np.clip(1.0 - (i - release_from) / max(release, 1), 0.0, 1.0)
    env = np.where(i < release_from, env, env * tail)
    if decay:
        env *= np.exp(-decay * i / RATE)
    return env


def tone(freq, seconds, partials, attack, release, decay=0.0, detune=0.0):
    """A note as a sum of partials (ratio, level), with its envelope."""
    hold = int(seconds * RATE)
    rel = int(release * RATE)
    count = hold + rel
    t = np.arange(count) / RATE
    f = freq * 2 ** (detune / 1200)
    wave_ = np.zeros(count)
    for ratio, level in partials:
        if f * ratio < RATE / 2.2:
            wave_ += level * np.sin(2 * np.pi * f * ratio * t)
    return wave_ * envelope(count, int(attack * RATE), hold, rel, decay)


def place(track, start, samples, gain_left, gain_right):
    """Adds a mono note to a stereo loop, wrapping past its end."""
    first = int(round(start * RATE)) % LENGTH
    index = (first + np.arange(len(samples))) % LENGTH
    np.add.at(track[0], index, samples * gain_left)
    np.add.at(track[1], index, samples * gain_right)


def voicing(tonic, root, intervals, low, high):
    """The chord's notes moved by octaves into [low, high)."""
    notes = []
    for interval in intervals:
        midi = tonic + root + interval
        while midi < low:
            midi += 12
        while midi >= high:
            midi -= 12
        notes.append(midi)
    return sorted(notes)


def comb_loop(signal, delay, feedback):
    """y[n] = x[n] + feedback * y[n - delay] on a loop, in its steady state."""
    out = signal.copy()
    for _ in range(3):  # three turns settle the wrap-around
        for start in range(0, LENGTH, delay):
            end = min(start + delay, LENGTH)
            src = (np.arange(start, end) - delay) % LENGTH
            out[start:end] = signal[start:end] + feedback * out[src]
    return out


def render(tonic, bell, bell_decay):
    pads = np.zeros((2, LENGTH))
    bass = np.zeros((2, LENGTH))
    bells = np.zeros((2, LENGTH))
    lead = np.zeros((2, LENGTH))
    pad_partials = [(n, 1.0 / n ** 1.6) for n in range(1, 9)]
    for index, (root, intervals) in enumerate(CHORDS):
        start = index * 2 * BAR
        # Pads: two slightly detuned voices per note, one to each side.
        for n, midi in enumerate(voicing(tonic, root, intervals, tonic + 5, tonic + 19)):
            for cents, left, right in ((-6, 0.75, 0.35), (6, 0.35, 0.75)):
                note = tone(frequency(midi), 2 * BAR, pad_partials, attack=1.2, release=1.6,
                            detune=cents + n)
                place(pads, start, note, left, right)
        # Bass: the root on beats one and three, round and soft.
        for half in range(4):
            midi = tonic - 12 + (root % 12)
            note = tone(frequency(midi), 2 * BEAT * 0.9, ((1, 1.0), (2, 0.25)), attack=0.04,
                        release=0.4, decay=0.6)
            place(bass, start + half * 2 * BEAT, note, 0.6, 0.6)
        # Bells: up and down the chord two octaves higher; quarters in the
        # first two bars of the piece, eighths everywhere else.
        notes = voicing(tonic, root, intervals, tonic + 24, tonic + 36)
        pattern = [0, 1, 2, 3, 2 if len(notes) > 2 else 0, 1, 0, 1]
        step = BEAT / 2
        for k in range(16):
            if index == 0 and k % 2:
                continue
            midi = notes[pattern[k % 8] % len(notes)] + (12 if k % 8 == 3 else 0)
            accent = 1.0 if k % 4 == 0 else 0.7
            note = tone(frequency(midi), 0.05, bell, attack=0.004, release=1.6,
                        decay=bell_decay) * accent
            pan = 0.35 + 0.3 * ((k * 5) % 8) / 7
            place(bells, start + k * step, note, 1 - pan, pan)
    # The melody over the second half, a soft flute-like voice.
    at = 8 * BAR
    for pitch, beats in MELODY:
        if pitch is not None:
            note = tone(frequency(tonic + 24 + pitch), beats * BEAT * 0.95,
                        ((1, 1.0), (2, 0.12), (3, 0.05)), attack=0.12, release=0.5)
            # A slow vibrato would need phase modulation; a gentle swell is enough.
            swell = 0.85 + 0.15 * np.sin(np.linspace(0, np.pi, len(note)))
            place(lead, at, note * swell, 0.55, 0.5)
        at += beats * BEAT

    # Echo of the bells: a dotted eighth, crossing sides.
    echo_delay = int(round(0.75 * BEAT * RATE))
    echo = np.zeros_like(bells)
    echo[0] = comb_loop(np.roll(bells[1], echo_delay), 2 * echo_delay, 0.35)
    echo[1] = comb_loop(np.roll(bells[0], 2 * echo_delay), 2 * echo_delay, 0.35)
    # A small room: four combs in parallel on the pads, melody and bells.
    send = 0.5 * pads.sum(axis=0) + 0.8 * bells.sum(axis=0) + 0.6 * lead.sum(axis=0)
    room = np.zeros_like(pads)
    for side, delays in enumerate(((1557, 1617, 1491, 1422), (1277, 1356, 1188, 1116))):
        for delay in delays:
            room[side] += comb_loop(send, delay * 2, 0.78)
    room /= 16.0

    mix = (0.22 * pads + 0.5 * bass + 0.16 * bells + 0.07 * echo + 0.22 * lead + 0.25 * room)
    mix -= mix.mean(axis=1, keepdims=True)
    peak = np.max(np.abs(mix)) or 1.0
    return mix * (0.7 / peak)


def write_wav(path, stereo):
    frames = np.round(stereo.T * 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames.tobytes())


def encode(wav, target):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav, "-c:a",
                    "libvorbis", "-q:a", "2", "-map_metadata", "-1", "-fflags", "+bitexact",
                    "-flags", "+bitexact", target], check=True)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    if not shutil.which("ffmpeg"):
        print("make_menu_music.py: ffmpeg is needed", file=sys.stderr)
        return 1
    skins = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        for folder, style in SKINS.items():
            wav = os.path.join(tmp, folder + ".wav")
            write_wav(wav, render(**style))
            os.makedirs(os.path.join(skins, folder), exist_ok=True)
            encode(wav, os.path.join(skins, folder, FILE_NAME))
    return 0


if __name__ == "__main__":
    sys.exit(main())
