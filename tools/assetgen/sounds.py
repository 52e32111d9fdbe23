"""Placeholder sounds, all Ogg Vorbis, mono, 22050 Hz.

- speech: espeak-ng's Indonesian voice reads the entry's spoken text; sox encodes it.
- tone: a short effect from sox's synthesiser. Every effect name has its own recipe
  (pitch, wave, number of notes, length), so each can be told apart by ear.
- music: a loop of 6 to 9 seconds, a plucked melody over a bass line, in a key and tempo of
  its own; the melody follows from the name, so the menu theme and the quiz themes differ.
Notes of a chord or an arpeggio are made in one sox call: one channel per note, each
channel delayed to its start, then mixed down.
"""
import hashlib
import random

RATE = "22050"
SYNTH_RATE = "44100"   # sox's pluck needs at least 44.1 kHz
QUALITY = "3"

# name (without folder and extension) -> recipe
TONES = {
    "touch": {"wave": "sine", "notes": [1200], "dur": 0.07},
    "pop": {"wave": "sine", "notes": ["500-1400"], "dur": 0.12},
    "star": {"wave": "triangle", "notes": [1568, 2093], "dur": 0.35, "step": 0.08},
    "right": {"wave": "sine", "notes": [784, 988, 1175], "dur": 0.18, "step": 0.12},
    "wrong": {"wave": "square", "notes": ["300-150"], "dur": 0.4, "gain": -12},
    "timetick": {"wave": "square", "notes": [2000], "dur": 0.03, "gain": -12},
    "timesover": {"wave": "square", "notes": [440, 440, 440], "dur": 0.15, "step": 0.25, "gain": -12},
    "stage_complete": {"wave": "triangle", "notes": [523, 659, 784, 1047], "dur": 0.3, "step": 0.15},
    "cheers": {"noise": "pinknoise", "dur": 1.4, "fx": ["band", "2500", "1500", "tremolo", "12", "50"]},
    "starhit1": {"wave": "sine", "notes": [1319, 2637], "dur": 0.25, "step": 0.03},
    "starhit2": {"wave": "sine", "notes": [1568, 3136], "dur": 0.25, "step": 0.03},
    "starhit3": {"wave": "sine", "notes": [1760, 3520], "dur": 0.25, "step": 0.03},
    "cring3": {"wave": "sine", "notes": [2093, 2637, 3136], "dur": 0.5, "step": 0.05,
               "fx": ["tremolo", "20", "40"]},
    "whoof": {"noise": "brownnoise", "dur": 0.45, "fx": ["band", "400", "300"]},
    "wind": {"noise": "pinknoise", "dur": 2.2, "fx": ["lowpass", "600", "tremolo", "0.7", "60"]},
    "crash": {"noise": "whitenoise", "dur": 0.7, "fx": ["lowpass", "3000"], "release": 0.65},
    "zorvan": {"wave": "pluck", "notes": [392, 523, 659, 784], "dur": 0.4, "step": 0.12},
    "cringLong": {"wave": "sine", "notes": [2637, 3520], "dur": 1.6, "step": 0.1, "fx": ["tremolo", "8", "50"]},
    "bye": {"wave": "pluck", "notes": [784, 659, 523], "dur": 0.35, "step": 0.2},
    "razuroverez": {"wave": "triangle", "notes": [587, 740, 880, 1175], "dur": 0.3, "step": 0.14},
    "splash/razuroverez": {"wave": "pluck", "notes": [294, 440, 587, 880, 1175], "dur": 0.5, "step": 0.16},
}

SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10], "dorian": [0, 2, 3, 5, 7, 9, 10]}
THEMES = {   # name -> (root in Hz, scale, seconds per note, number of notes)
    "theme": (261.63, "major", 0.25, 32),
    "gameplay1": (392.00, "major", 0.18, 40),
    "gameplay2": (220.00, "minor", 0.22, 36),
    "gameplay3": (349.23, "major", 0.16, 48),
    "gameplay4": (293.66, "dorian", 0.24, 32),
}


def tone_key(name):
    """The recipe key of a sound path: 'sfx/touch.ogg' -> 'touch', 'splash/sfx/x.ogg' -> 'splash/x'."""
    stem = name[:-4] if name.endswith(".ogg") else name
    parts = stem.split("/")
    key = parts[-1]
    if parts[0] == "splash":
        key = "splash/" + key
    return key


def tone_recipe(name):
    key = tone_key(name)
    if key in TONES:
        return TONES[key]
    # a name without a recipe still gets a tone of its own, from its hash
    h = int(hashlib.sha1(key.encode()).hexdigest()[:8], 16)
    return {"wave": "triangle", "notes": [400 + h % 1600, 400 + (h // 1600) % 1600], "dur": 0.2, "step": 0.1}


def _notes_args(wave, notes, dur, step):
    synth = ["synth", "%.3f" % dur]
    for f in notes:
        synth += [wave, str(f)]
    fx = ["fade", "q", "0.004", "%.3f" % dur, "%.3f" % min(0.08, dur * 0.5)]
    if len(notes) > 1:
        fx += ["delay"] + ["%.3f" % (i * step) for i in range(len(notes))] + ["remix", "-"]
    return synth + fx


def tone_command(sox, name, out_path):
    r = tone_recipe(name)
    if "noise" in r:
        dur = r["dur"]
        body = ["synth", "%.3f" % dur, r["noise"]] + r.get("fx", []) + \
            ["fade", "q", "0.01", "%.3f" % dur, "%.3f" % r.get("release", dur * 0.4)]
        channels = 1
    else:
        body = _notes_args(r["wave"], r["notes"], r["dur"], r.get("step", 0)) + r.get("fx", [])
        channels = len(r["notes"])
    return [sox, "-r", SYNTH_RATE, "-c", str(channels), "-n", "-r", RATE, "-c", "1", "-C", QUALITY, out_path] + \
        body + ["norm", str(r.get("gain", -3))]


def theme_notes(name):
    """(melody [(Hz)], bass [(Hz)], step, loop seconds) of a music loop."""
    key = tone_key(name)
    root, scale, step, count = THEMES.get(key, (330.0, "major", 0.2, 40))
    rnd = random.Random(hashlib.sha1(key.encode()).hexdigest())
    degrees = SCALES[scale]
    melody, d = [], 0
    for i in range(count):
        if i % 8 == 0:
            d = 0 if i % 16 == 0 else 4          # phrases start on the tonic or the fifth
        else:
            d = max(-3, min(9, d + rnd.choice([-2, -1, 1, 1, 2])))
        octave, deg = divmod(d, 7)
        melody.append(round(root * 2 ** (octave + degrees[deg] / 12.0), 2))
    bass = []
    for i in range(count // 4):
        deg = [0, 5, 3, 4][i % 4] % 7
        bass.append(round(root / 2 * 2 ** (degrees[deg] / 12.0), 2))
    return melody, bass, step, count * step


def music_commands(sox, name, out_path, tmp_prefix):
    """Three commands: melody, bass, then the mix into the loop."""
    melody, bass, step, length = theme_notes(name)
    mel, bas = tmp_prefix + "-melody.wav", tmp_prefix + "-bass.wav"
    c1 = [sox, "-r", SYNTH_RATE, "-c", str(len(melody)), "-n", "-t", "wav", mel] + \
        _notes_args("pluck", melody, step * 1.5, step) + ["rate", RATE]
    c2 = [sox, "-r", SYNTH_RATE, "-c", str(len(bass)), "-n", "-t", "wav", bas] + \
        _notes_args("triangle", bass, step * 4, step * 4) + ["gain", "-6", "rate", RATE]
    c3 = [sox, "-m", mel, bas, "-r", RATE, "-c", "1", "-C", QUALITY, out_path,
          "trim", "0", "%.3f" % length, "norm", "-3"]
    return [c1, c2, c3]


def speech_commands(espeak, sox, text, out_path):
    """espeak-ng writes a WAV to its standard output; sox reads it from its standard input."""
    return ([espeak, "-v", "id", "-s", "150", "-p", "55", "--stdout", text],
            [sox, "-t", "wav", "-", "-r", RATE, "-c", "1", "-C", QUALITY, out_path, "norm", "-3"])
