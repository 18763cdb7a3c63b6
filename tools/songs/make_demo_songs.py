#!/usr/bin/env python3
"""Writes the game's bundled demo songs: song text, audio, cover and background.

Everything here is made by this script: the melodies and lyrics are our own,
the audio is synthesised note by note (accompaniment plus a guide melody, or
for a duet one guide melody a part, each in its own timbre) and the pictures
are drawn procedurally. Only the Python standard library and the
ffmpeg command line (for mp3/ogg/jpeg encoding) are used. The output is the
same on every run.

Usage: make_demo_songs.py SONGS_FOLDER [COVERS_FOLDER]
       (normally data/Songs and data/Covers; the covers folder gets pictures
       for the categories of the demo songs: their genres and their edition)
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 32000
LEAD_IN = 0.5  # seconds of silence before the first bar
LINE_SIXTEENTHS = 32  # every lyric line fills two 4/4 bars

NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7,
              "G#": 8, "A": 9, "A#": 10, "B": 11}

CHORDS = {  # root name and intervals
    "C": ("C", (0, 4, 7)), "G": ("G", (0, 4, 7)), "F": ("F", (0, 4, 7)),
    "D": ("D", (0, 4, 7)), "E": ("E", (0, 4, 7)), "Am": ("A", (0, 3, 7)),
    "Em": ("E", (0, 3, 7)), "Dm": ("D", (0, 3, 7)),
    "A": ("A", (0, 4, 7)), "Bm": ("B", (0, 3, 7)),
}


def midi_of(name):
    """'F#4' -> 66."""
    pitch, octave = name[:-1], int(name[-1])
    return 12 * (octave + 1) + NOTE_INDEX[pitch]


def frequency(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


# ------------------------------------------------------------------ songs

class Line:
    """Two bars of the song: their chords and what each part sings over them.

    A solo song has one part; a duet's line holds a (lyric, melody) pair or
    None for each of its two parts."""

    def __init__(self, lyric, melody, chords):
        self.lyric = lyric
        self.melody = melody
        self.chords = chords
        self.voices = [(lyric, melody)]

    @staticmethod
    def duet(chords, one=None, two=None):
        line = Line(None, None, chords)
        line.voices = [one, two]
        return line


def syllables(lyric):
    """'Walk a-long *the ~oh' -> [(text, kind)], kind ':' '*' 'F' 'R' or 'G'.

    A space starts a new word (kept as a leading space, as the lyrics view
    expects); '-' splits a word into syllables; '*' marks a golden syllable,
    '~' a freestyle one, '^' a rap one ('^*' golden rap)."""
    out = []
    for w, word in enumerate(lyric.split(" ")):
        for s, part in enumerate(word.split("-")):
            kind = ":"
            rap = False
            while part and part[0] in "*~^":
                if part[0] == "^":
                    rap = True
                else:
                    kind = "*" if part[0] == "*" else "F"
                part = part[1:]
            if rap:
                kind = "G" if kind == "*" else "R"
            text = (" " if w > 0 and s == 0 else "") + part
            out.append((text, kind))
    return out


def melody_events(melody):
    """'r/4 E4/2 *G4/4' -> [(midi or None, sixteenths)]."""
    events = []
    for token in melody.split():
        name, length = token.split("/")
        events.append((None if name == "r" else midi_of(name), int(length)))
    return events


class Song:
    def __init__(self, folder, artist, title, tempo, genre, language, year, audio, lines,
                 chorus_line, palette, style, background=False, lead="voice", part_names=None,
                 second_lead="reed", audio_header="MP3"):
        self.folder = folder
        self.artist = artist
        self.title = title
        self.tempo = tempo
        self.genre = genre
        self.language = language
        self.year = year
        self.audio = audio
        self.lines = lines
        self.chorus_line = chorus_line
        self.palette = palette
        self.style = style
        self.background = background
        self.lead = lead
        self.part_names = part_names  # a duet's two part names, None for a solo song
        self.leads = [lead, second_lead]
        self.audio_header = audio_header

    @property
    def parts(self):
        return 2 if self.part_names else 1

    @property
    def sixteenth(self):
        return 60.0 / (self.tempo * 4)

    @property
    def gap_ms(self):
        """Beat 0 is the first sung line, after a lead-in and two bars of intro."""
        return round((LEAD_IN + 2 * 16 * self.sixteenth) * 1000)

    def notes(self, part=0):
        """[(line index, start beat, length, midi, text, kind)] of a part, in order."""
        out = []
        for index, line in enumerate(self.lines):
            if line.voices[part] is None:
                continue
            lyric, melody = line.voices[part]
            texts = syllables(lyric)
            beat = index * LINE_SIXTEENTHS
            sung = 0
            total = 0
            for midi, length in melody_events(melody):
                if midi is not None:
                    text, kind = texts[sung]
                    out.append((index, beat, length, midi, text, kind))
                    sung += 1
                beat += length
                total += length
            if sung != len(texts) or total > LINE_SIXTEENTHS:
                raise ValueError("%s: line %d has %d notes for %d syllables, %d sixteenths"
                                 % (self.title, index, sung, len(texts), total))
        return out


def verse_chorus(verse1, verse2, chorus, verse_melody, chorus_melody, verse_chords,
                 chorus_chords):
    lines = []
    for lyrics, melodies, chords in ((verse1, verse_melody, verse_chords),
                                     (chorus, chorus_melody, chorus_chords),
                                     (verse2, verse_melody, verse_chords),
                                     (chorus, chorus_melody, chorus_chords)):
        for lyric, melody, chord in zip(lyrics, melodies, chords):
            lines.append(Line(lyric, melody, chord))
    return lines


def two_lanterns_lines():
    """A duet: the verses pass lines between the parts, the chorus is sung by
    both (the second part a third below), the second part raps a bridge."""
    D = Line.duet
    chorus = [
        D(("D", "G"),
          ("Two lan-terns sing-ing side by side",
           "r/2 A4/4 B4/2 A4/2 F#4/2 E4/2 A4/2 B4/2 D5/8 r/6"),
          ("Two lan-terns sing-ing side by side",
           "r/2 F#4/4 G4/2 F#4/2 D4/2 C#4/2 F#4/2 G4/2 B4/8 r/6")),
        D(("Em", "G"),
          ("a lit-tle light is twice as bright",
           "r/2 B4/2 A4/2 B4/2 B4/2 D5/2 E5/2 D5/2 B4/8 r/8"),
          ("a lit-tle light is twice as bright",
           "r/2 G4/2 F#4/2 G4/2 G4/2 B4/2 C#5/2 B4/2 G4/8 r/8")),
        D(("Bm", "A"),
          ("~oh, ~oh, ~oh", "r/4 A4/4 B4/4 D5/8 r/12"),
          ("~oh, ~oh, ~oh", "r/4 F#4/4 G4/4 B4/8 r/12")),
        D(("A", "D"),
          ("*side *by *side *we *shine", "r/4 A4/4 B4/4 A4/4 E4/4 D4/8 r/4"),
          ("*side *by *side *we *shine", "r/4 F#4/4 G4/4 F#4/4 C#4/4 A3/8 r/4")),
    ]
    verse1 = [
        D(("D", "G"),
          one=("I light a lan-tern on the hill",
               "r/4 D4/2 F#4/4 A4/2 A4/4 B4/2 A4/2 F#4/2 A4/6 r/4")),
        D(("Bm", "A"),
          two=("I see it glow-ing from the mill",
               "r/4 A4/2 F#4/4 D4/2 E4/4 F#4/2 G4/2 F#4/2 E4/6 r/4")),
        D(("G", "D"),
          one=("the night is wide, the wind is kind",
               "r/4 D4/2 F#4/4 A4/2 B4/4 D5/2 B4/2 A4/2 B4/6 r/4")),
        D(("Em", "A"),
          two=("I wave my lan-tern *back in *time",
               "r/4 B4/2 A4/4 F#4/2 E4/4 D4/2 E4/2 F#4/2 E4/6 r/4")),
    ]
    verse2 = [
        D(("D", "G"),
          two=("You hum a tune a-cross the bay",
               "r/4 A3/2 D4/4 F#4/2 F#4/4 G4/2 F#4/2 D4/2 F#4/6 r/4")),
        D(("Bm", "A"),
          one=("I hum it back the o-ther way",
               "r/4 A4/2 F#4/4 D4/2 E4/4 F#4/2 G4/2 F#4/2 E4/6 r/4")),
        D(("G", "Em"),
          two=("the stars lean in to hear us play",
               "r/4 A3/2 D4/4 F#4/2 G4/4 B4/2 G4/2 F#4/2 G4/6 r/4")),
        D(("Em", "A"),
          one=("and *glow un-til the break of *day",
               "r/4 B4/2 A4/4 F#4/2 E4/4 D4/2 E4/2 F#4/2 E4/6 r/4")),
    ]
    rap = [
        D(("Bm", "G"),
          two=("^Click, ^clack, ^lan-^tern ^track,",
               "r/4 D4/2 D4/4 r/2 F#4/2 D4/2 E4/4 r/12")),
        D(("Em", "A"),
          two=("^pass ^the ^light ^and ^send ^it ^*back",
               "r/4 D4/2 D4/2 F#4/4 D4/2 D4/2 E4/2 A4/6 r/8")),
    ]
    return verse1 + chorus + verse2 + rap + chorus


SONGS = [
    Song(
        folder="The Vocalumen Players - Lantern Road",
        artist="The Vocalumen Players", title="Lantern Road", tempo=104, genre="Pop",
        language="English", year=2026, audio="Lantern Road.mp3",
        palette=((20, 24, 64), (250, 180, 60)), style="lanterns", background=True,
        chorus_line=4,
        lines=verse_chorus(
            ["Walk a-long the lan-tern road", "ev-ery light a sto-ry told",
             "hum-ming soft-ly through the night", "fol-low-ing the *gol-den *light"],
            ["Coats of blue and hats of red", "foot-steps where the ri-vers bend",
             "win-dows glow-ing one by one", "wait-ing for the *mor-ning *sun"],
            ["Sing it out, sing it loud", "lift your voice a-bove the crowd",
             "~oh, ~yeah, ~oh", "*shine *on, *shine *on"],
            ["r/4 E4/2 E4/2 G4/2 G4/2 A4/4 G4/2 E4/6 r/8",
             "r/4 D4/2 E4/2 F4/4 E4/2 D4/2 C4/2 D4/6 r/8",
             "r/4 E4/2 G4/2 C5/4 B4/2 A4/2 G4/2 A4/6 r/8",
             "r/4 A4/2 G4/2 E4/2 D4/2 E4/4 D4/2 C4/8 r/6"],
            ["r/2 G4/2 A4/2 C5/4 G4/2 A4/2 C5/6 r/12",
             "r/2 C5/2 D5/2 E5/4 D5/2 C5/2 A4/2 G4/8 r/8",
             "r/4 E5/4 D5/4 C5/8 r/12",
             "r/4 C5/4 A4/4 C5/4 G4/8 r/8"],
            [("C", "G"), ("Am", "F"), ("C", "G"), ("F", "C")],
            [("F", "G"), ("C", "Am"), ("F", "G"), ("C", "C")])),
    Song(
        folder="Harbour Kids - Paper Boats",
        artist="Harbour Kids", title="Paper Boats", tempo=126, genre="Folk",
        language="English", year=2026, audio="Paper Boats.ogg",
        palette=((120, 200, 230), (255, 255, 245)), style="waves", chorus_line=4,
        lead="flute",
        lines=verse_chorus(
            ["Fold a boat from yes-ter-day", "let it sail a-cross the bay",
             "where the lit-tle ri-pples go", "no-bo-dy will *ev-er *know"],
            ["Draw a star up-on the sail", "send it out be-yond the rail",
             "ev-ery wave will sing a-long", "hum-ming back our *lit-tle *song"],
            ["Sail a-way, sail a-way", "pa-per boats at break of day",
             "~la ~la ~la", "*home *to *stay"],
            ["r/4 B4/2 B4/2 D5/4 B4/2 A4/2 G4/2 A4/6 r/8",
             "r/4 G4/2 A4/2 B4/4 A4/2 G4/2 E4/2 D4/6 r/8",
             "r/4 D4/2 G4/2 B4/4 A4/2 B4/2 C5/2 B4/6 r/8",
             "r/4 A4/2 A4/2 G4/2 F#4/2 E4/4 F#4/2 G4/8 r/6"],
            ["r/2 D5/4 B4/2 G4/4 D5/4 B4/2 G4/6 r/8",
             "r/2 E5/2 D5/2 C5/4 B4/2 A4/2 B4/2 G4/8 r/8",
             "r/4 B4/4 A4/4 G4/8 r/12",
             "r/4 A4/4 B4/4 G4/12 r/8"],
            [("G", "D"), ("Em", "C"), ("G", "D"), ("C", "G")],
            [("C", "D"), ("G", "Em"), ("C", "D"), ("G", "G")])),
    Song(
        folder="Ch\u0153ur Lumi\u00e8re - \u00c9clair d'\u00e9t\u00e9",
        artist="Ch\u0153ur Lumi\u00e8re", title="\u00c9clair d'\u00e9t\u00e9", tempo=112,
        genre="Chanson", language="French", year=2026, audio="Eclair d'ete.mp3",
        palette=((250, 120, 80), (255, 230, 120)), style="sun", chorus_line=4,
        lines=verse_chorus(
            ["Sous le so-leil d'\u00e9-t\u00e9", "on chan-te sans ar-r\u00eat",
             "la bri-se sur la mer", "fait dan-ser la *lu-*mi\u00e8re"],
            ["Les en-fants dans la rue", "sui-vent l'oi-seau per-du",
             "un v\u00e9-lo, un ca-f\u00e9", "le temps s'est *ar-*r\u00ea-t\u00e9"],
            ["\u00d4 ma-gni-fi-que \u00e9-t\u00e9", "r\u00e9-chauf-fe nos c\u0153urs",
             "~la ~la ~la", "*\u00e0 *tout *ja-*mais"],
            ["r/4 E4/2 E4/2 A4/4 G4/2 E4/4 D4/6 r/8",
             "r/4 C4/2 D4/2 E4/4 D4/2 C4/4 A3/6 r/8",
             "r/4 E4/2 G4/2 A4/4 C5/2 B4/4 A4/6 r/8",
             "r/4 A4/2 G4/2 E4/4 D4/2 E4/4 A3/6 r/8"],
            ["r/2 A4/2 B4/2 C5/4 B4/2 A4/2 G4/2 A4/8 r/8",
             "r/2 C5/2 B4/2 A4/4 G4/4 E4/10 r/8",
             "r/4 E5/4 D5/4 C5/8 r/12",
             "r/4 C5/4 B4/4 A4/4 A4/8 r/8"],
            [("Am", "C"), ("F", "Am"), ("Am", "F"), ("Dm", "Am")],
            [("F", "G"), ("C", "Am"), ("F", "G"), ("Am", "Am")])),
    Song(
        folder="Pixel Parade - Midnight Arcade",
        artist="Pixel Parade", title="Midnight Arcade", tempo=92, genre="Electronic",
        language="English", year=2026, audio="Midnight Arcade.mp3",
        palette=((30, 0, 60), (0, 240, 200)), style="grid", chorus_line=4, lead="square",
        lines=verse_chorus(
            ["Coins are spin-ning in the dark", "ne-on stars a-bove the park",
             "high score blink-ing on the screen", "best night that we've *ev-er *seen"],
            ["Joy-sticks hum a hap-py tune", "un-der-neath a pla-stic moon",
             "ev-ery co-lour, ev-ery sound", "spin-ning, spin-ning *round and *round"],
            ["Press start, play a-gain", "one more round un-til the end",
             "~woah ~oh ~oh", "*mid-*night *ar-*cade"],
            ["r/4 A4/2 A4/2 C5/4 B4/2 A4/2 G4/2 A4/6 r/8",
             "r/4 E4/2 G4/2 A4/4 G4/2 E4/2 D4/2 E4/6 r/8",
             "r/4 C5/2 C5/2 D5/4 C5/2 B4/2 A4/2 B4/6 r/8",
             "r/4 A4/2 B4/2 C5/2 B4/2 A4/4 G4/2 A4/8 r/6"],
            ["r/2 E5/4 E5/4 D5/2 C5/2 D5/8 r/10",
             "r/2 C5/2 D5/2 E5/4 D5/2 C5/2 B4/2 A4/8 r/8",
             "r/4 E5/4 G5/4 E5/8 r/12",
             "r/4 A4/4 C5/4 B4/4 A4/8 r/8"],
            [("Am", "F"), ("C", "G"), ("Am", "F"), ("G", "Am")],
            [("C", "G"), ("Am", "F"), ("C", "G"), ("Am", "Am")])),
    Song(
        folder="The Vocalumen Players - Two Lanterns",
        artist="The Vocalumen Players", title="Two Lanterns", tempo=108, genre="Pop",
        language="English", year=2026, audio="Two Lanterns.ogg", audio_header="AUDIO",
        palette=((12, 48, 58), (255, 150, 120)), style="duo", chorus_line=4,
        part_names=("Hilltop", "Riverside"), lead="voice", second_lead="reed",
        lines=two_lanterns_lines()),
]


# ------------------------------------------------------------------ song text

def song_text(song, audio_name, cover, background):
    beat_seconds = song.sixteenth
    preview = song.gap_ms / 1000 + song.chorus_line * LINE_SIXTEENTHS * beat_seconds
    head = [
        ("TITLE", song.title), ("ARTIST", song.artist), (song.audio_header, audio_name),
        ("COVER", cover),
    ]
    if background:
        head.append(("BACKGROUND", background))
    head += [
        ("BPM", str(song.tempo)), ("GAP", str(song.gap_ms)), ("GENRE", song.genre),
        ("LANGUAGE", song.language), ("YEAR", str(song.year)),
        ("EDITION", "Vocalumen Demo Songs"), ("CREATOR", "Vocalumen"),
        ("PREVIEWSTART", "%.3f" % preview),
    ]
    if song.part_names:
        head += [("P1", song.part_names[0]), ("P2", song.part_names[1])]
    out = ["#%s:%s" % pair for pair in head]
    for part in range(song.parts):
        if song.parts > 1:
            out.append("P%d" % (part + 1))
        out += part_text(song, part)
    out.append("E")
    return "\n".join(out) + "\n"


def part_text(song, part):
    """A part's note lines, a sentence line where each of its lines ends.

    The break sits at the end of the part's previous line, so that in a duet
    a part's next line shows while the other part sings."""
    out = []
    notes = song.notes(part)
    previous_line = notes[0][0]
    for line_index, start, length, midi, text, kind in notes:
        if line_index != previous_line:
            out.append("- %d" % ((previous_line + 1) * LINE_SIXTEENTHS))
            previous_line = line_index
        out.append("%s %d %d %d %s" % (kind, start, length, midi - 60, text))
    return out


# ------------------------------------------------------------------ synthesis

def wavetable(harmonics, size=2048):
    table = [0.0] * size
    for number, amplitude in harmonics:
        for i in range(size):
            table[i] += amplitude * math.sin(2 * math.pi * number * i / size)
    peak = max(abs(v) for v in table) or 1.0
    return [v / peak for v in table]


TABLES = {
    "voice": wavetable([(1, 1.0), (2, 0.55), (3, 0.35), (4, 0.18), (5, 0.1), (6, 0.05)]),
    "flute": wavetable([(1, 1.0), (2, 0.2), (3, 0.08)]),
    "square": wavetable([(n, 1.0 / n) for n in range(1, 12, 2)]),
    "pad": wavetable([(1, 1.0), (2, 0.3), (3, 0.1)]),
    "bass": wavetable([(1, 1.0), (2, 0.45), (3, 0.15)]),
    "reed": wavetable([(1, 1.0), (3, 0.6), (5, 0.35), (7, 0.2), (9, 0.1)]),
}


def add_tone(mix, start, duration, freq, table, volume, attack, release, vibrato=0.0,
             decay=0.0):
    size = len(table)
    first = int(start * RATE)
    count = int(duration * RATE)
    release_count = max(1, int(release * RATE))
    attack_count = max(1, int(attack * RATE))
    phase = 0.0
    step = freq * size / RATE
    end = min(len(mix), first + count + release_count)
    for n in range(first, end):
        i = n - first
        if i < attack_count:
            env = i / attack_count
        elif i < count:
            env = 1.0
        else:
            env = max(0.0, 1.0 - (i - count) / release_count)
        if decay:
            env *= math.exp(-decay * i / RATE)
        wobble = 1.0
        if vibrato and i > RATE * 0.15:
            wobble = 1.0 + vibrato * math.sin(2 * math.pi * 5.5 * i / RATE)
        phase += step * wobble
        mix[n] += volume * env * table[int(phase) % size]


def add_kick(mix, start):
    first = int(start * RATE)
    phase = 0.0
    for i in range(int(0.25 * RATE)):
        if first + i >= len(mix):
            break
        t = i / RATE
        freq = 45 + 90 * math.exp(-t * 30)
        phase += 2 * math.pi * freq / RATE
        mix[first + i] += 0.55 * math.exp(-t * 14) * math.sin(phase)


def add_noise_hit(mix, start, noise, volume, decay, length, tone=0.0):
    first = int(start * RATE)
    previous = 0.0
    for i in range(int(length * RATE)):
        if first + i >= len(mix):
            break
        t = i / RATE
        white = noise.uniform(-1, 1)
        bright = white - previous  # a crude high-pass keeps it crisp
        previous = white
        value = bright * 0.5
        if tone:
            value += 0.6 * math.sin(2 * math.pi * tone * t)
        mix[first + i] += volume * math.exp(-t * decay) * value


def render(song):
    sixteenth = song.sixteenth
    bar = 16 * sixteenth
    total_bars = 2 + 2 * len(song.lines) + 2
    seconds = LEAD_IN + total_bars * bar + 2.0
    mix = [0.0] * int(seconds * RATE)
    noise = random.Random(20261213)

    # Chord per bar: the intro repeats the first line's chords, the outro ends on the tonic.
    bars = list(song.lines[0].chords)
    for line in song.lines:
        bars += list(line.chords)
    bars += [song.lines[-1].chords[-1]] * 2
    for index, chord in enumerate(bars):
        start = LEAD_IN + index * bar
        root, intervals = CHORDS[chord]
        base = 48 + NOTE_INDEX[root]
        last = index == len(bars) - 1
        length = bar * (2 if last else 1)
        for interval in intervals:
            add_tone(mix, start, length, frequency(base + interval + 12), TABLES["pad"], 0.07,
                     attack=0.12, release=0.25)
        for beat in range(4 if not last else 1):
            add_tone(mix, start + beat * 4 * sixteenth, 3 * sixteenth,
                     frequency(base - 12 + (7 if beat == 2 else 0)), TABLES["bass"], 0.22,
                     attack=0.005, release=0.05, decay=3.0)
        if last:
            continue
        for beat in range(4):
            at = start + beat * 4 * sixteenth
            if beat in (0, 2):
                add_kick(mix, at)
            else:
                add_noise_hit(mix, at, noise, 0.35, 22, 0.18, tone=190)
        for eighth in range(8):
            add_noise_hit(mix, start + eighth * 2 * sixteenth, noise, 0.12, 70, 0.05)

    # The guide melody of each part in its own timbre, a little louder on golden
    # notes; rap notes are short, plucked and without vibrato, like speech.
    origin = LEAD_IN + 2 * bar
    for part in range(song.parts):
        lead = song.leads[part]
        table = TABLES[lead]
        for _, beat, length, midi, _, kind in song.notes(part):
            volume = 0.34 if kind == "*" else 0.28
            if kind in "RG":
                add_tone(mix, origin + beat * sixteenth, length * sixteenth * 0.5,
                         frequency(midi), table, volume, attack=0.01, release=0.04,
                         decay=6.0)
                continue
            add_tone(mix, origin + beat * sixteenth, length * sixteenth * 0.92,
                     frequency(midi), table, volume, attack=0.03, release=0.08,
                     vibrato=0.0 if lead == "square" else 0.004)

    peak = max(abs(v) for v in mix) or 1.0
    scale = 0.89 / peak
    return [v * scale for v in mix]


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(v * 32767)) for v in samples))


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", *args], check=True)


def encode_audio(wav, target):
    common = ["-map_metadata", "-1", "-fflags", "+bitexact", "-flags", "+bitexact"]
    if target.endswith(".ogg"):
        ffmpeg("-i", wav, "-c:a", "libvorbis", "-q:a", "2", *common, target)
    else:
        ffmpeg("-i", wav, "-c:a", "libmp3lame", "-b:a", "64k", *common, "-id3v2_version", "0",
               target)


# ------------------------------------------------------------------ pictures

def mix_colour(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def draw_picture(width, height, palette, style, seed):
    dark, light = palette
    rng = random.Random(seed)
    pixels = bytearray(width * height * 3)
    spots = [(rng.uniform(0, width), rng.uniform(0, height), rng.uniform(6, width / 9))
             for _ in range(14)]
    for y in range(height):
        v = y / height
        for x in range(width):
            u = x / width
            t = 0.15 + 0.35 * v
            if style == "lanterns":
                for cx, cy, r in spots:
                    d = math.hypot(x - cx, y - cy)
                    t += 0.9 * math.exp(-(d / r) ** 2)
            elif style == "waves":
                t = 0.25 + 0.5 * v + 0.18 * math.sin(u * 14 + math.sin(v * 9) * 2 + v * 30)
            elif style == "sun":
                d = math.hypot(u - 0.5, v - 0.42)
                t = 1.1 - d * 1.6 + 0.1 * math.sin(math.atan2(v - 0.42, u - 0.5) * 16)
            elif style == "duo":
                # Two lanterns side by side, each with its halo, over a starry dusk.
                t = 0.1 + 0.3 * v
                for cx, cy in ((0.32, 0.42), (0.68, 0.56)):
                    body = math.hypot((u - cx) / 0.075, (v - cy) / 0.1)
                    halo = math.hypot(u - cx, v - cy)
                    t += 0.9 * math.exp(-body ** 4) + 0.25 * math.exp(-(halo / 0.25) ** 2)
                    if abs(u - cx) < 0.005 and v < cy - 0.09:
                        t = 0.02  # the string the lantern hangs from
                    elif abs(u - cx) < 0.04 and abs(v - (cy - 0.1)) < 0.012:
                        t = 0.1  # its cap
                for cx, cy, r in spots:
                    if cy < height * 0.3:
                        t += 0.8 * math.exp(-(math.hypot(x - cx, y - cy) / (r / 6)) ** 2)
            elif style == "grid":
                horizon = 0.45
                if v > horizon:
                    depth = (v - horizon) / (1 - horizon)
                    gx = (u - 0.5) / (depth + 0.05)
                    line = min(abs(gx * 4 - round(gx * 4)), abs(1 / (depth + 0.05) % 1 - 0.5))
                    t = 0.15 + (0.85 if line < 0.05 else 0.0)
                else:
                    d = math.hypot(u - 0.5, (v - horizon) * 2)
                    t = 0.9 - d * 1.4
            pixel = mix_colour(dark, light, t)
            offset = (y * width + x) * 3
            pixels[offset:offset + 3] = bytes(pixel)
    return pixels


def write_jpeg(path, width, height, pixels):
    with tempfile.TemporaryDirectory() as work:
        ppm = os.path.join(work, "picture.ppm")
        with open(ppm, "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % (width, height))
            out.write(pixels)
        ffmpeg("-i", ppm, "-q:v", "3", "-fflags", "+bitexact", "-flags", "+bitexact",
               "-pix_fmt", "yuvj444p", path)


# ------------------------------------------------------------------ main

def make_song(song, output):
    folder = os.path.join(output, song.folder)
    os.makedirs(folder, exist_ok=True)
    cover = "cover.jpg"
    background = "background.jpg" if song.background else ""
    with open(os.path.join(folder, "song.txt"), "w", encoding="utf-8", newline="\n") as out:
        out.write(song_text(song, song.audio, cover, background))
    seed = sum(ord(c) for c in song.title)
    write_jpeg(os.path.join(folder, cover), 256, 256,
               draw_picture(256, 256, song.palette, song.style, seed))
    if background:
        write_jpeg(os.path.join(folder, background), 640, 480,
                   draw_picture(640, 480, song.palette, song.style, seed + 1))
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "song.wav")
        write_wav(wav, render(song))
        encode_audio(wav, os.path.join(folder, song.audio))
    print("made", folder)


CATEGORY_PICTURES = [  # (kind, category name, palette, style)
    ("genre", "pop", ((60, 10, 80), (255, 120, 200)), "lanterns"),
    ("genre", "folk", ((30, 70, 40), (230, 220, 150)), "waves"),
    ("genre", "chanson", ((90, 20, 30), (250, 200, 120)), "sun"),
    ("genre", "electronic", ((10, 10, 40), (80, 200, 255)), "grid"),
    ("edition", "vocalumen demo songs", ((40, 30, 90), (255, 210, 90)), "sun"),
]


def make_category_covers(output):
    for kind, name, palette, style in CATEGORY_PICTURES:
        folder = os.path.join(output, kind)
        os.makedirs(folder, exist_ok=True)
        seed = sum(ord(c) for c in name)
        write_jpeg(os.path.join(folder, name + ".jpg"), 256, 256,
                   draw_picture(256, 256, palette, style, seed))
        print("made", os.path.join(folder, name + ".jpg"))


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    if not shutil.which("ffmpeg"):
        print("make_demo_songs.py: ffmpeg is needed", file=sys.stderr)
        return 1
    for song in SONGS:
        make_song(song, sys.argv[1])
    if len(sys.argv) == 3:
        make_category_covers(sys.argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main())
