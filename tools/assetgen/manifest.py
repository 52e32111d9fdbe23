"""Reading and validating assets/manifest.json, shared by the generator and the check.

The manifest lists every asset the game loads. Each entry has a name (a frame name for
texture-pack frames, otherwise a path relative to the asset root) and a kind; pictures
carry their size, which the scene layouts depend on.
"""
import json
import re

PICTURE_KINDS = ("frame", "file")
SOUND_KINDS = ("speech", "tone", "music")
KINDS = PICTURE_KINDS + ("font", "skeleton") + SOUND_KINDS
STATES = ("pressed", "disabled", "off")
SHAPES = ("panel", "fill", "sea", "circle", "rays", "star", "ring", "line", "blob")
LAYOUTS = ("center", "corner", "arabic-only", "none")
MAX_SHEET = 4096
SEA_TILE = 1295

_HEX = re.compile(r"^#[0-9a-fA-F]{6}$")
_ALLOWED_KEYS = {"name", "kind", "pack", "width", "height", "group", "label", "arabic", "speech", "state",
                 "shape", "layout", "animations", "source", "placeholder", "note"}


class ManifestError(Exception):
    pass


class Manifest:
    def __init__(self, data, raw):
        self.raw = raw                      # the file's bytes, for hashing
        self.groups = data["groups"]
        self.packs = [p["name"] for p in data["packs"]]
        self.assets = data["assets"]
        self.by_name = {a["name"]: a for a in self.assets}

    def of_kind(self, *kinds):
        return [a for a in self.assets if a["kind"] in kinds]

    def frames_of(self, pack):
        return [a for a in self.assets if a["kind"] == "frame" and a["pack"] == pack]


def load(path):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        data = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as e:
        raise ManifestError("%s: not valid JSON: %s" % (path, e))
    errors = validate(data)
    if errors:
        raise ManifestError("%s: %d problem(s):\n  %s" % (path, len(errors), "\n  ".join(errors[:40])))
    return Manifest(data, raw)


def _is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def validate(data):
    """All problems of a parsed manifest, as messages; empty when it is sound."""
    errs = []
    if not isinstance(data, dict):
        return ["the top level is not an object"]
    for key in ("groups", "packs", "assets"):
        if key not in data:
            errs.append("missing '%s'" % key)
    if errs:
        return errs
    groups = data["groups"]
    if not isinstance(groups, dict):
        return ["'groups' is not an object"]
    for g, c in groups.items():
        if not isinstance(c, str) or not _HEX.match(c):
            errs.append("group %r: colour %r is not #rrggbb" % (g, c))
    packs = [p.get("name") for p in data["packs"] if isinstance(p, dict)]
    if len(packs) != len(data["packs"]) or len(set(packs)) != len(packs):
        errs.append("'packs' must be objects with distinct names")
    seen = set()
    for i, a in enumerate(data["assets"]):
        where = "asset %d" % i
        if not isinstance(a, dict):
            errs.append(where + ": not an object")
            continue
        name = a.get("name")
        if not isinstance(name, str) or not name:
            errs.append(where + ": no name")
            continue
        where = "asset %r" % name
        if name in seen:
            errs.append(where + ": listed twice")
        seen.add(name)
        extra = set(a) - _ALLOWED_KEYS
        if extra:
            errs.append(where + ": unknown keys %s" % sorted(extra))
        kind = a.get("kind")
        if kind not in KINDS:
            errs.append(where + ": unknown kind %r" % kind)
            continue
        if name.startswith("/") or ".." in name.split("/") or "\\" in name:
            errs.append(where + ": the name must be a relative path without '..'")
        if not isinstance(a.get("placeholder", False), bool):
            errs.append(where + ": placeholder must be true or false")
        if kind in PICTURE_KINDS + ("skeleton",):
            w, h = a.get("width"), a.get("height")
            if not (_is_int(w) and _is_int(h) and w > 0 and h > 0):
                errs.append(where + ": width and height must be positive integers")
            elif w > MAX_SHEET or h > MAX_SHEET:
                errs.append(where + ": larger than %d" % MAX_SHEET)
            if a.get("group") not in groups:
                errs.append(where + ": unknown group %r" % a.get("group"))
            if not isinstance(a.get("label"), str):
                errs.append(where + ": label must be a text")
        if kind in PICTURE_KINDS:
            if not name.endswith(".png"):
                errs.append(where + ": a picture's name ends in .png")
            if a.get("state", None) not in (None,) + STATES:
                errs.append(where + ": unknown state %r" % a.get("state"))
            if a.get("shape", "panel") not in SHAPES:
                errs.append(where + ": unknown shape %r" % a.get("shape"))
            if a.get("layout", "center") not in LAYOUTS:
                errs.append(where + ": unknown layout %r" % a.get("layout"))
            if "arabic" in a and not (isinstance(a["arabic"], str) and a["arabic"]):
                errs.append(where + ": arabic must be a non-empty text")
        if kind == "frame":
            pack = a.get("pack")
            if pack not in packs:
                errs.append(where + ": unknown pack %r" % pack)
            if name.startswith("SceneMore/") != (pack == "SceneMore"):
                errs.append(where + ": frames named SceneMore/... and only those belong in the pack SceneMore")
        elif "pack" in a:
            errs.append(where + ": only frames have a pack")
        if kind == "file" and name.startswith("tpack/"):
            errs.append(where + ": tpack/ holds the texture packs only")
        if kind == "font":
            if not name.lower().endswith(".ttf"):
                errs.append(where + ": a font's name ends in .ttf")
            if not isinstance(a.get("source"), str) or not a["source"].endswith(".ttf"):
                errs.append(where + ": a font names its DejaVu source file")
        if kind == "skeleton":
            anims = a.get("animations")
            if not (isinstance(anims, list) and anims and all(isinstance(x, str) and x for x in anims)
                    and len(set(anims)) == len(anims)):
                errs.append(where + ": animations must be a list of distinct names")
            if name.endswith((".json", ".atlas", ".png")):
                errs.append(where + ": a skeleton is named without extension")
        if kind in SOUND_KINDS:
            if not name.endswith(".ogg"):
                errs.append(where + ": a sound's name ends in .ogg")
            if not isinstance(a.get("label"), str):
                errs.append(where + ": label must be a text")
        if kind == "speech":
            if not (isinstance(a.get("speech"), str) and a["speech"].strip()):
                errs.append(where + ": speech needs its spoken text")
        elif "speech" in a:
            errs.append(where + ": only speech has a spoken text")
    # the sea strip tiles at a fixed step
    sea = [a for a in data["assets"] if isinstance(a, dict) and a.get("shape") == "sea"]
    for a in sea:
        if a.get("width") != SEA_TILE:
            errs.append("asset %r: the sea strip must be %d wide to tile" % (a.get("name"), SEA_TILE))
    # files written by the generator must not collide
    outputs = {}
    for a in data["assets"]:
        if not isinstance(a, dict) or a.get("kind") not in KINDS or not isinstance(a.get("name"), str):
            continue
        for path in output_paths(a):
            if path in outputs:
                errs.append("asset %r: writes %s, as %r does" % (a["name"], path, outputs[path]))
            outputs[path] = a["name"]
    for p in packs:
        for ext in (".plist", ".png"):
            path = "tpack/%s%s" % (p, ext)
            if path in outputs:
                errs.append("asset %r collides with the pack file %s" % (outputs[path], path))
    return errs


def output_paths(a):
    """Files (relative to the asset root) that an entry other than a frame produces."""
    kind = a["kind"]
    if kind == "frame":
        return []
    if kind == "skeleton":
        return [a["name"] + ".json", a["name"] + ".atlas", a["name"] + ".png"]
    return [a["name"]]
